/*
 * Runs DownloadFile against a local HTTP server and checks the saved name, the bytes, the error
 * text and what is left in the folder. The fixture's routes play the parts of a server: plain
 * answers, redirects, a body that stalls and a pair of requests that wait for each other. The
 * stalling routes block server threads on cv_, with mu_ guarding the state they wait for, so
 * TearDown has to wake them before it stops the server.
 */
#include "host/services/files/download.h"

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/test_support.h"
#include "webshell/context.h"

namespace virelant::services {
namespace {

using webshell::Context;

constexpr const char* kContent = "contenido del archivo";

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server_.routes();
        r.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kContent, "application/octet-stream");
        });
        // A 200 answer without a body is a valid download and must give a file of zero bytes.
        r.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no existe", "text/plain");
        });
        r.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file"); });
        // Starts as an ordinary http request, so the scheme can only be refused once the redirect
        // is followed.
        r.Get("/to-file-scheme", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // Sends a first part, then nothing until the test ends.
        r.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](std::size_t offset, httplib::DataSink& sink) {
                                                 // The offset is the number of body bytes sent so
                                                 // far. The first call has offset 0 and sends the 13
                                                 // bytes of the text; the next one has offset 13 and
                                                 // goes on to the wait.
                                                 if (offset == 0) {
                                                     return sink.write("primera parte", 13);
                                                 }
                                                 std::unique_lock lock(mu_);
                                                 cv_.wait(lock, [this] { return stopping_; });
                                                 // Returning false ends the body as failed, so the
                                                 // handler can finish once the test is over.
                                                 return false;
                                             });
        });
        // Answers only once two requests are in, so that both downloads have
        // chosen their target name before either is saved.
        r.Get("/gate", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mu_);
            ++arrived_;
            cv_.notify_all();
            // The ten seconds bound the wait if the second request never comes. The first request
            // sees arrived_ at 1 and sleeps; the second raises it to 2, and both go on.
            cv_.wait_for(lock, std::chrono::seconds(10), [this] { return arrived_ >= 2 || stopping_; });
            res.set_content("descarga " + req.get_param_value("id"), "application/octet-stream");
        });
        server_.start();
    }

    void TearDown() override {
        {
            // The flag changes under the mutex, so a handler that has just tested it and is about
            // to sleep cannot miss the wake-up that follows. Were the server stopped first, /slow
            // would still be waiting for a flag that nobody had set.
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        cv_.notify_all();
        server_.stop();
    }

    testing::TestServer server_;
    testing::TempDir dir_;
    // Guards arrived_ and stopping_, which server threads and the test thread share.
    std::mutex mu_;
    std::condition_variable cv_;
    int arrived_ = 0;
    bool stopping_ = false;
};

TEST_F(DownloadTest, SavesUnderAFreeCleanName) {
    struct Case {
        std::string path;
        std::string fileName;
        std::vector<std::string> existing;
        std::string saved;
        std::string content;
    };
    // Row one has the plain name and number 1 taken, so number 2 is used. Row two follows a
    // redirect, treats the backslash as a separator and drops the question mark. Row three has no
    // name and gets the default one.
    const std::vector<Case> cases = {
        {"/file", "Ventas.xlsx", {"Ventas.xlsx", "Ventas (1).xlsx"}, "Ventas (2).xlsx", kContent},
        {"/redirect", "..\\informe?.xlsx", {}, "informe.xlsx", kContent},
        {"/empty", "", {}, "plantilla.xlsx", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new folder for each row, so a file saved by one row cannot make a name taken for the
        // next.
        const testing::TempDir dir;
        for (const auto& name : c.existing) {
            dir.write(name, "anterior");
        }
        const auto result = DownloadFile(Context::background(), server_.url(c.path), dir.str(), c.fileName);
        ASSERT_TRUE(result.ok()) << result.error().message();
        EXPECT_EQ(result.value().Path, (dir.path() / c.saved).string());
        EXPECT_EQ(result.value().Bytes, static_cast<std::int64_t>(c.content.size()));
        EXPECT_EQ(dir.read(c.saved), c.content);
        for (const auto& name : c.existing) {
            EXPECT_EQ(dir.read(name), "anterior");
        }
        // The saved file and the earlier ones, no temporary file.
        EXPECT_EQ(dir.entries().size(), c.existing.size() + 1);
    }
}

TEST_F(DownloadTest, FailuresLeaveNothingBehind) {
    struct Case {
        std::string url;
        std::string message;
    };
    // A URL of blanks counts as missing. The other rows fail on the status or the scheme, and the
    // last one shows that the scheme of a redirect target is checked as well as that of the first
    // URL.
    const std::vector<Case> cases = {
        {server_.url("/missing"), "download: unexpected status 404"},
        {"  ", "download: url is required"},
        {"file:///etc/hostname", "download: request failed: unsupported protocol scheme \"file\""},
        {"ftp://127.0.0.1/x", "download: request failed: unsupported protocol scheme \"ftp\""},
        {server_.url("/to-file-scheme"), "download: request failed: unsupported protocol scheme \"file\""},
    };
    for (const auto& c : cases) {
        const auto result = DownloadFile(Context::background(), c.url, dir_.str(), "Ventas.xlsx");
        ASSERT_FALSE(result.ok()) << c.url;
        EXPECT_EQ(result.error().message(), c.message);
        // The rows share dir_, so it has to be empty after each of them, with neither a target
        // file nor a temporary one.
        EXPECT_TRUE(dir_.entries().empty()) << c.url;
    }
}

TEST_F(DownloadTest, FolderMustBeAnAccessibleFolder) {
    dir_.write("archivo", "x");
    const auto notFolder =
        DownloadFile(Context::background(), server_.url("/file"), dir_.str() + "/archivo", "a");
    ASSERT_FALSE(notFolder.ok());
    EXPECT_EQ(notFolder.error().message(), "download: \"" + dir_.str() + "/archivo\" is not a directory");

    const auto missing =
        DownloadFile(Context::background(), server_.url("/file"), dir_.str() + "/falta/", "a");
    ASSERT_FALSE(missing.ok());
    // The folder was given as "/falta/" but is reported without the last slash, so the path is
    // cleaned before it is examined.
    EXPECT_EQ(missing.error().message(), "download: directory \"" + dir_.str() +
                                             "/falta\" is not accessible: stat " + dir_.str() +
                                             "/falta: no such file or directory");
}

TEST_F(DownloadTest, EmptyFolderSavesIntoTheCurrentFolder) {
    const auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is put back before the first ASSERT,
    // since a failing ASSERT leaves the test at once and later tests would run in the wrong
    // folder.
    std::filesystem::current_path(dir_.path());
    const auto result = DownloadFile(Context::background(), server_.url("/file"), " ", "informe.xlsx");
    std::filesystem::current_path(previous);

    ASSERT_TRUE(result.ok()) << result.error().message();
    // With no folder given, the reported path is the bare file name, not an absolute path.
    EXPECT_EQ(result.value().Path, "informe.xlsx");
    EXPECT_EQ(dir_.read("informe.xlsx"), kContent);
}

TEST_F(DownloadTest, EndingTheContextAbortsAndLeavesNothing) {
    struct Case {
        const char* name;
        bool cancel;
        std::chrono::milliseconds limit;
        const webshell::Error& why;
    };
    // The first row's two minutes lie far above the ten-second wait below, so only the cancel can
    // end that download in time. The second row never cancels and relies on its 500 ms limit.
    const std::vector<Case> cases = {
        {"application context cancelled", true, std::chrono::minutes(2), webshell::kCanceled},
        {"time limit reached", false, std::chrono::milliseconds(500), webshell::kDeadlineExceeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::TempDir dir;
        const Context app = Context::background().withCancel();
        // The task uses app, dir and c by reference. All three are declared before the future,
        // whose destructor waits for the task, so they outlive it.
        auto pending = std::async(std::launch::async, [&] {
            return DownloadFile(app, server_.url("/slow"), dir.str(), "lento.xlsx", c.limit);
        });
        // Must stay below pending: locals are destroyed in reverse order, so the cancel comes
        // before the future's destructor, which blocks until the task has ended.
        const webshell::CancelOnExit release{app};  // a failed check must not leave the download waiting
        if (c.cancel) {
            // The body has begun: the temporary file exists and must go.
            ASSERT_TRUE(testing::eventually([&] { return !dir.entries().empty(); }));
            // Searching backwards from position 0 can only match at the start, so a result of 0
            // means the name begins with this prefix.
            EXPECT_EQ(dir.entries().front().rfind(".virelant-download-", 0), 0U);
            app.cancel();
        }
        ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const auto result = pending.get();
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().is(c.why)) << result.error().message();
        // The cause follows the area prefix directly, without the "request failed" used for other
        // transfer errors.
        EXPECT_EQ(result.error().message(), "download: " + c.why.message());
        EXPECT_TRUE(dir.entries().empty());
    }
}

TEST_F(DownloadTest, ConcurrentDownloadsOfOneNameBothSurvive) {
    const auto download = [&](const std::string& id) {
        // The id comes back in the body, which lets the checks below tell the two downloads apart.
        return DownloadFile(Context::background(), server_.url("/gate?id=" + id), dir_.str(), "Ventas.xlsx");
    };
    // Both have to run at the same time, because /gate holds the first answer until the second
    // request is in.
    auto first = std::async(std::launch::async, download, "1");
    auto second = std::async(std::launch::async, download, "2");
    const auto a = first.get();
    const auto b = second.get();
    ASSERT_TRUE(a.ok()) << a.error().message();
    ASSERT_TRUE(b.ok()) << b.error().message();

    // Either download may win the plain name, so the paths are compared as a set.
    const std::set<std::string> paths = {a.value().Path, b.value().Path};
    const std::set<std::string> expected = {(dir_.path() / "Ventas.xlsx").string(),
                                            (dir_.path() / "Ventas (1).xlsx").string()};
    EXPECT_EQ(paths, expected);
    // Each caller was told where its own body went.
    EXPECT_EQ(dir_.read(std::filesystem::path(a.value().Path).filename()), "descarga 1");
    EXPECT_EQ(dir_.read(std::filesystem::path(b.value().Path).filename()), "descarga 2");
    // Two entries mean that neither download left its temporary file.
    EXPECT_EQ(dir_.entries().size(), 2U);
}

}  // namespace
}  // namespace virelant::services
