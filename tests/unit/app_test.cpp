#include "host/app.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "webshell/shell.h"

namespace {

// A shell whose folder chooser gives the answer the test sets.
class ChooserShell final : public webshell::Shell {
public:
    explicit ChooserShell(webshell::Result<std::string> answer) : answer_(std::move(answer)) {}
    void emit(std::string /*name*/, webshell::Json /*data*/) override {}
    webshell::Result<std::string> chooseFolder(const std::string& /*title*/) override { return answer_; }
    void quit() override {}

private:
    webshell::Result<std::string> answer_;
};

TEST(App, SelectDirectoryTurnsOnlyACancelledChooserIntoNoFolder) {
    using webshell::Error;
    struct Case {
        const char* name = nullptr;
        webshell::Result<std::string> answer;
        webshell::Result<std::string> expected;
    };
    const Case cases[] = {
        {"a folder", std::string("/datos"), std::string("/datos")},
        {"cancelled", webshell::kChooserCancelled, std::string()},
        {"cancelled, wrapped", Error::wrap("chooser: closed", webshell::kChooserCancelled), std::string()},
        {"another failure", Error("webshell: the window is not open"),
         Error("webshell: the window is not open")},
        // Only the chooser's own sentinel means "no folder", whatever a message says.
        {"a failure that mentions cancelling", Error("webshell: request cancelled by the display server"),
         Error("webshell: request cancelled by the display server")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChooserShell shell(c.answer);
        virelant::App app;
        app.ServiceStartup(webshell::Context::background(), &shell, "/nonexistent/.env");
        const auto got = app.SelectDirectory("Elegir carpeta");
        ASSERT_EQ(got.ok(), c.expected.ok());
        if (got.ok()) {
            EXPECT_EQ(got.value(), c.expected.value());
        } else {
            EXPECT_EQ(got.error().message(), c.expected.error().message());
        }
    }
}

TEST(App, GreetFormatsTheName) {
    virelant::App app;
    EXPECT_EQ(app.Greet("Ana"), "Hello Ana, It's show time!");
    // Reached by name through the bound operations, as the page does.
    auto ops = app.operations();
    auto answer = ops.at("Greet")(webshell::Json::array({"Luis"}));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), "Hello Luis, It's show time!");
}

// Start-up keeps the application context: once the application ends, the
// work the page starts belongs to an ended application and stops at once.
// (What loading ".env" means is the dotenv tests' business; here only that
// the file given is the one loaded.)
TEST(App, StartupKeepsTheApplicationContextAndLoadsTheGivenEnvFile) {
    const auto dir = std::filesystem::temp_directory_path() / "virelant-app-test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / ".env") << "VIRELANT_APP_TEST=1\n";
    ::unsetenv("VIRELANT_APP_TEST");

    virelant::App app;
    const auto appContext = webshell::Context::background().withCancel();
    app.ServiceStartup(appContext, nullptr, (dir / ".env").string());
    EXPECT_STREQ(std::getenv("VIRELANT_APP_TEST"), "1");

    appContext.cancel();
    // Port 9 refuses connections: with any other context these fail for
    // that reason instead.
    const auto http = app.HttpRequest({"GET", "http://127.0.0.1:9/", {}, ""});
    ASSERT_FALSE(http.ok());
    EXPECT_TRUE(is(http.error(), webshell::kCanceled)) << http.error().message();
    const auto download = app.DownloadFile({"http://127.0.0.1:9/informe.xlsx", dir.string(), "informe.xlsx"});
    ASSERT_FALSE(download.ok());
    EXPECT_TRUE(is(download.error(), webshell::kCanceled)) << download.error().message();

    app.ServiceShutdown();  // with no stream open: nothing to stop, no failure
    ::unsetenv("VIRELANT_APP_TEST");
    std::filesystem::remove_all(dir);
}

}  // namespace
