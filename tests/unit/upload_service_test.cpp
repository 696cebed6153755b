/*
 * Tests the upload service against a scripted shell and a local HTTP server. The fixture starts
 * the server, writes a 700 KiB file and starts the service with the shell. A test then sets the
 * chooser's answer, calls chooseFile for an id and passes that id to uploadFile. What arrived is
 * read from the server's stored body, and progress from the events the shell kept.
 */
#include "host/upload_service.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace virelant {
namespace {

using webshell::Json;

// A shell whose file chooser answers what the test says and that keeps the
// page events.
class ChoosingShell final : public webshell::Shell {
public:
    void emit(std::string name, Json data) override {
        // Shell allows emit from any thread, so the list is guarded here and where the test reads
        // it.
        std::lock_guard lock(mu);
        events.emplace_back(std::move(name), std::move(data));
    }
    webshell::Result<std::string> chooseFolder(const std::string& /*title*/) override {
        return webshell::kChooserCancelled;
    }
    webshell::Result<std::string> chooseFile(const std::string& /*title*/,
                                             const std::vector<std::string>& patterns) override {
        askedPatterns = patterns;
        return answer;
    }
    void quit() override {}

    // Cancelled until a test sets it; the refusal test relies on this for its first call.
    webshell::Result<std::string> answer = webshell::kChooserCancelled;
    std::vector<std::string> askedPatterns;
    std::mutex mu;
    std::vector<std::pair<std::string, Json>> events;
};

class UploadServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.routes().Put("/object", [this](const httplib::Request& req, httplib::Response& res) {
            stored_ = req.body;
            res.set_content("", "text/plain");
        });
        server_.start();
        dir_.write("Libro.xlsx", std::string(std::size_t{700} * 1024U, 'x'));
        service_.start(webshell::Context::background(), &shell_);
    }

    testing::TempDir dir_;
    testing::TestServer server_;
    ChoosingShell shell_;
    // Declared after shell_, so it is destroyed first, while the shell pointer given to start is
    // still valid.
    UploadService service_;
    std::string stored_;
};

TEST_F(UploadServiceTest, SendsAChosenFileAndTellsItsProgress) {
    shell_.answer = (dir_.path() / "Libro.xlsx").string();
    const auto chosen = service_.chooseFile("Elegir archivo", {"*.xlsx", "*.xls"});
    ASSERT_TRUE(chosen.ok()) << chosen.error().message();
    EXPECT_EQ(shell_.askedPatterns, (std::vector<std::string>{"*.xlsx", "*.xls"}));
    EXPECT_FALSE(chosen.value().Id.empty());
    EXPECT_EQ(chosen.value().Name, "Libro.xlsx");
    EXPECT_EQ(chosen.value().Size, 700 * 1024);
    EXPECT_EQ(chosen.value().Id.find('/'), std::string::npos);  // no path reaches the page

    const auto result =
        service_.uploadFile({chosen.value().Id, server_.url("/object"), {{"Content-Type", "x/y"}}});
    ASSERT_TRUE(result.ok()) << result.error().message();
    EXPECT_EQ(result.value().Status, 200);
    EXPECT_EQ(stored_.size(), 700U * 1024U);

    std::lock_guard lock(shell_.mu);
    ASSERT_FALSE(shell_.events.empty());
    // Starts below zero so that a first event reporting 0 bytes sent still passes the strict
    // comparison.
    std::int64_t last = -1;
    for (const auto& [name, data] : shell_.events) {
        EXPECT_EQ(name, "upload:progress");
        EXPECT_EQ(data.at("id"), chosen.value().Id);
        EXPECT_EQ(data.at("total"), 700 * 1024);
        EXPECT_GT(data.at("sent").get<std::int64_t>(), last);
        last = data.at("sent").get<std::int64_t>();
    }
    // The last event has to report the whole file, 716800 bytes.
    EXPECT_EQ(last, 700 * 1024);
    EXPECT_LE(shell_.events.size(), static_cast<std::size_t>(kProgressSteps) + 1);
}

TEST_F(UploadServiceTest, OnlyFilesTheUserChoseAreSent) {
    const auto cancelled = service_.chooseFile("Elegir archivo", {});
    // Cancelling is a success with an empty id, not an error.
    ASSERT_TRUE(cancelled.ok());
    EXPECT_TRUE(cancelled.value().Id.empty());

    // The last id is the path of a file that does exist, so its refusal cannot come from a missing
    // file.
    for (const std::string& id :
         std::vector<std::string>{"", "file-1", "/etc/passwd", (dir_.path() / "Libro.xlsx").string()}) {
        SCOPED_TRACE(id);
        const auto result = service_.uploadFile({id, server_.url("/object"), {}});
        ASSERT_FALSE(result.ok());
        // rfind from position 0 matches only a prefix, leaving the rest of the message free.
        EXPECT_EQ(result.error().message().rfind("upload: unknown file", 0), 0U) << result.error().message();
    }
    EXPECT_TRUE(stored_.empty());

    // Unlike a cancel, a chooser error fails the call, with "upload: " put before its message.
    shell_.answer = webshell::Error("webshell: the window is not open");
    const auto failed = service_.chooseFile("Elegir archivo", {});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "upload: webshell: the window is not open");
}

}  // namespace
}  // namespace virelant
