/*
 * Checks uploadFile against a local server that acts as the store. The fixture writes a large
 * random file, and the /bucket/object handler records what arrives, so a test can compare the
 * stored bytes and headers with what it sent. Other routes refuse or redirect the PUT. The
 * handlers run on server threads, so they add to received_ under mu_, and the tests read it
 * through received().
 */
#include "host/services/upload/file_upload.h"

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/services/context_ending.h"
#include "tests/support/test_support.h"

namespace virelant::services {
namespace {

using webshell::Context;

// What the store saw of one PUT.
struct Received {
    std::string method;
    std::string body;
    // A multimap that ignores the case of names, so a header sent twice shows up as a count of 2.
    httplib::Headers headers;
};

class FileUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server_.routes();
        r.Put("/bucket/object", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mu_);
                received_.push_back({req.method, req.body, req.headers});
            }
            res.set_content("", "text/plain");
        });
        // This route does not record, so a refused PUT leaves received_ as it was.
        r.Put("/refused", [](const httplib::Request&, httplib::Response& res) {
            res.status = 403;
            res.set_content("<Error>SignatureDoesNotMatch</Error>", "application/xml");
        });
        // A redirected PUT must send the whole body again to the new address.
        r.Put("/moved", [](const httplib::Request&, httplib::Response& res) {
            // Status 307 makes the client repeat the same method with the same body, where a 303
            // would turn the PUT into a GET.
            res.status = 307;
            res.set_header("Location", "/bucket/object");
        });
        server_.start();
        // Random bytes, several upload buffers long, so that a lost or
        // repeated chunk shows.
        std::mt19937 random(31);
        // That is 3,146,245 bytes. The odd 517 at the end make the last chunk a partial one, and
        // the fixed seed gives the same content on each run.
        content_.resize(3U * 1024U * 1024U + 517U);
        for (auto& c : content_) {
            c = static_cast<char>(random());
        }
        dir_.write("Ventas.xlsx", content_);
        path_ = (dir_.path() / "Ventas.xlsx").string();
    }

    // Returns a copy made under the lock, so the checks can read it without holding mu_.
    std::vector<Received> received() {
        std::lock_guard lock(mu_);
        return received_;
    }

    testing::TempDir dir_;
    testing::TestServer server_;
    std::string content_;
    std::string path_;
    std::mutex mu_;
    std::vector<Received> received_;
};

std::map<std::string, std::string> signedType() {
    return {{"Content-Type", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}};
}

TEST_F(FileUploadTest, SendsTheFilesBytesWithTheGivenHeadersOnly) {
    // The same checks hold for both paths, because the redirect ends at the recording route.
    for (const char* path : {"/bucket/object", "/moved"}) {
        SCOPED_TRACE(path);
        received_.clear();
        std::vector<std::pair<std::int64_t, std::int64_t>> progress;
        const auto answer =
            uploadFile(Context::background(), path_, server_.url(path), signedType(),
                       [&](std::int64_t sent, std::int64_t total) { progress.emplace_back(sent, total); });
        ASSERT_TRUE(answer.ok()) << answer.error().message();
        EXPECT_EQ(answer.value().status, 200);

        const auto got = received();
        // One record even for /moved, since only the final address stores what it gets.
        ASSERT_EQ(got.size(), 1U);
        EXPECT_EQ(got[0].method, "PUT");
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of binary data on a
        // mismatch. The size is printed instead.
        EXPECT_TRUE(got[0].body == content_) << "the store got " << got[0].body.size() << " bytes";
        EXPECT_EQ(got[0].headers.count("Content-Type"), 1U);
        EXPECT_EQ(got[0].headers.find("Content-Type")->second, signedType().at("Content-Type"));
        EXPECT_EQ(got[0].headers.find("Content-Length")->second, std::to_string(content_.size()));
        // The body must go out with a known length, neither chunked nor held back until the server
        // agrees to receive it.
        EXPECT_EQ(got[0].headers.count("Expect"), 0U);
        EXPECT_EQ(got[0].headers.count("Transfer-Encoding"), 0U);

        // Progress only grows, each report with the file's size, up to all of it.
        ASSERT_FALSE(progress.empty());
        // Strictly growing also for /moved, where the body may be sent a second time: the reports
        // must not fall back to 0 or repeat a value.
        for (std::size_t i = 1; i < progress.size(); ++i) {
            EXPECT_GT(progress[i].first, progress[i - 1].first);
        }
        for (const auto& [sent, total] : progress) {
            EXPECT_EQ(total, static_cast<std::int64_t>(content_.size()));
        }
        // Reading back() needs at least one report, which the ASSERT above ensures.
        EXPECT_EQ(progress.back().first, static_cast<std::int64_t>(content_.size()));
    }
}

TEST_F(FileUploadTest, ARefusalIsAnAnswerWithTheStoresText) {
    // A 403 is still an answer, so the result is ok and the caller has to look at the status. The
    // store's text is kept for it, and no progress callback is needed.
    const auto answer = uploadFile(Context::background(), path_, server_.url("/refused"), signedType(), {});
    ASSERT_TRUE(answer.ok()) << answer.error().message();
    EXPECT_EQ(answer.value().status, 403);
    EXPECT_EQ(answer.value().body, "<Error>SignatureDoesNotMatch</Error>");
}

TEST_F(FileUploadTest, FailuresSayTheyAreTheUploads) {
    // A port that was free a moment ago refuses the connection.
    std::string closedUrl;
    {
        testing::TestServer closed;
        closed.start();
        // The address is copied out because the server object ends with this block.
        closedUrl = closed.url("/x");
    }
    struct Case {
        const char* name;
        std::string path;
        std::string url;
        std::map<std::string, std::string> headers;
        // Only the start is compared, because the rest may be the system's own wording, as with a
        // refused connection.
        std::string messageStart;
    };
    // Each row spoils one input and keeps the others usable. In the last one, the value written as
    // it stands would add a second header line, "X-Injected: 2", to the request, so the field is
    // refused by name.
    const std::vector<Case> cases = {
        {"missing file", path_ + ".gone", server_.url("/bucket/object"), signedType(),
         "upload: cannot read \"" + path_ + ".gone\": No such file"},
        {"a folder", dir_.str(), server_.url("/bucket/object"), signedType(),
         "upload: cannot read \"" + dir_.str() + "\": Is a directory"},
        {"not http", path_, "file:///etc/hostname", signedType(),
         "upload: request failed: unsupported protocol scheme \"file\""},
        {"refused connection", path_, closedUrl, signedType(), "upload: request failed: "},
        {"header with a line break",
         path_,
         server_.url("/bucket/object"),
         {{"X-A", "1\r\nX-Injected: 2"}},
         "upload: invalid header field \"X-A\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = uploadFile(Context::background(), c.path, c.url, c.headers, {});
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().message().rfind(c.messageStart, 0), 0U) << answer.error().message();
    }
    // Three rows name the recording route, so an empty list proves that they failed before any PUT
    // reached it.
    EXPECT_TRUE(received().empty());
}

TEST_F(FileUploadTest, TheEndOfItsContextEndsItAtOnce) {
    testing::SilentListener silent;
    // The callable runs twice, on another thread, and uses silent and path_ by reference; both
    // outlive the helper, which returns after the runs have ended.
    testing::expectEndedByItsContext(
        [&](const Context& ctx) {
            return uploadFile(ctx, path_, silent.url("/bucket/object"), signedType(), {});
        },
        [](const webshell::Result<UploadAnswer>& answer) {
            // A failing ASSERT leaves only this lambda, which is enough to keep error() from being
            // read on a successful result.
            ASSERT_FALSE(answer.ok());
            EXPECT_TRUE(is(answer.error(), webshell::kCanceled));
            EXPECT_EQ(answer.error().message().rfind("upload: ", 0), 0U) << answer.error().message();
        });
}

}  // namespace
}  // namespace virelant::services
