/*
 * Checks the order in which backendURL chooses an address: the given base first, then BACKEND_URL,
 * then a fixed localhost address. For each table row a BackendUrlEnv puts the variable into the
 * row's state, and its destructor undoes that before the next row starts.
 */
#include "host/services/sse/backend_url.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace virelant::services {
namespace {

// Sets or clears BACKEND_URL for one case and puts the old value back.
class BackendUrlEnv {
public:
    explicit BackendUrlEnv(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("BACKEND_URL")) {
            // Copied into a string, because a later setenv or unsetenv may invalidate the pointer
            // that getenv returned.
            old_ = old;
        }
        if (value) {
            ::setenv("BACKEND_URL", value->c_str(), 1);
        } else {
            ::unsetenv("BACKEND_URL");
        }
    }
    ~BackendUrlEnv() {
        // An empty old_ means the variable was not set at all, which differs from set to "", so it
        // is removed again.
        if (old_) {
            ::setenv("BACKEND_URL", old_->c_str(), 1);
        } else {
            ::unsetenv("BACKEND_URL");
        }
    }
    BackendUrlEnv(const BackendUrlEnv&) = delete;
    BackendUrlEnv& operator=(const BackendUrlEnv&) = delete;
    BackendUrlEnv(BackendUrlEnv&&) = delete;
    BackendUrlEnv& operator=(BackendUrlEnv&&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(BackendUrl, PageBaseThenEnvironmentThenLocalStandIn) {
    struct Case {
        std::string base;
        std::optional<std::string> env;
        std::string expected;
    };
    // The base loses outer blanks and trailing slashes, so " /// " shrinks to nothing and the
    // environment takes over. An empty variable counts the same as a missing one.
    const std::vector<Case> cases = {
        {"  https://api.example.com//  ", "http://env:1", "https://api.example.com"},
        {"http://h:3000/api", std::nullopt, "http://h:3000/api"},
        {"", "http://env:1/ ", "http://env:1/ "},  // the variable is used as it is
        {" /// ", "http://env:1", "http://env:1"},
        {"", "", "http://localhost:3000"},
        {"", std::nullopt, "http://localhost:3000"},
    };
    for (const auto& c : cases) {
        const BackendUrlEnv env(c.env);
        EXPECT_EQ(backendURL(c.base), c.expected) << "base: \"" << c.base << "\"";
    }
}

}  // namespace
}  // namespace virelant::services
