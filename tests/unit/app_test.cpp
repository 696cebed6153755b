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
        const char* name;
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

TEST(App, StartupKeepsTheContextAndLoadsDotenvWithoutReplacing) {
    const auto dir = std::filesystem::temp_directory_path() / "virelant-app-test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / ".env") << "BACKEND_URL=http://from-file\nVIRELANT_APP_TEST=1\n";
    ::setenv("BACKEND_URL", "http://from-env", 1);
    ::unsetenv("VIRELANT_APP_TEST");

    virelant::App app;
    const auto appContext = webshell::Context::background().withCancel();
    app.ServiceStartup(appContext, nullptr, (dir / ".env").string());
    EXPECT_STREQ(std::getenv("BACKEND_URL"), "http://from-env");
    EXPECT_STREQ(std::getenv("VIRELANT_APP_TEST"), "1");
    app.ServiceShutdown();  // with no stream open: nothing to stop, no failure
    ::unsetenv("BACKEND_URL");
    std::filesystem::remove_all(dir);
}

}  // namespace
