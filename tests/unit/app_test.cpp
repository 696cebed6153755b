#include "host/app.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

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
