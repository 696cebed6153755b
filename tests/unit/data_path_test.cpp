/*
 * Checks how the data folder is derived from a chosen path or from environment variables, and how
 * the legacy path is built. A map stands in for the environment, so results do not depend on the
 * machine.
 */
#include "webshell/data_path.h"

#include <map>

#include <gtest/gtest.h>

#include "host/data_folder.h"

namespace {

webshell::EnvLookup fakeEnv(std::map<std::string, std::string> vars) {
    // The map moves into the lambda, so the lookup owns its data. A missing name gives nullopt,
    // which differs from a variable set to empty text.
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        if (auto it = vars.find(name); it != vars.end()) {
            return it->second;
        }
        return std::nullopt;
    };
}

TEST(DataFolder, DefaultFollowsXdgThenHome) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset and HOME takes over. With neither, the
    // result is empty.
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/ana"}}, "/x/data/virelant"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/ana"}}, "/home/ana/.local/share/virelant"},
        {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/ana"}}, "/home/ana/.local/share/virelant"},
        {{{"HOME", "/home/ana"}}, "/home/ana/.local/share/virelant"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webshell::defaultDataFolder("virelant", fakeEnv(c.env)), c.expected);
    }
    // A chosen folder is used as given, without the application name appended.
    EXPECT_EQ(webshell::resolveDataFolder("/chosen", "virelant", fakeEnv({{"HOME", "/h"}})), "/chosen");
    EXPECT_EQ(webshell::resolveDataFolder("", "virelant", fakeEnv({{"HOME", "/h"}})),
              "/h/.local/share/virelant");
}

TEST(DataFolder, LegacyPathJoinsAppData) {
    EXPECT_EQ(virelant::legacyWebviewDataPath(fakeEnv({{"AppData", "/f"}})), "/f/sarnovaAi-desktop.exe");
    EXPECT_EQ(virelant::legacyWebviewDataPath(fakeEnv({{"AppData", ""}})), "");
    EXPECT_EQ(virelant::legacyWebviewDataPath(fakeEnv({})), "");
}

}  // namespace
