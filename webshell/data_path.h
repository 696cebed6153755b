// Where the web view keeps local storage, IndexedDB and its cache.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace webshell {

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// The process environment, as an EnvLookup.
[[nodiscard]] std::optional<std::string> processEnv(const std::string& name);

// The shell's default data folder for an application: $XDG_DATA_HOME/<app>,
// else $HOME/.local/share/<app>; empty when neither variable is set.
[[nodiscard]] std::string defaultDataFolder(const std::string& appId, const EnvLookup& env = processEnv);

// The folder actually used: the configured one when given, else the default.
[[nodiscard]] std::string resolveDataFolder(const std::string& configured, const std::string& appId,
                                            const EnvLookup& env = processEnv);

}  // namespace webshell
