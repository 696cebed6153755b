/*
 * Picks the data folder by precedence: a configured path wins, then XDG_DATA_HOME, then HOME, and
 * an empty string means none was found. Variables are read through the EnvLookup argument, so a
 * caller can supply its own.
 */
#include "webshell/data_path.h"

#include <cstdlib>
#include <filesystem>

namespace webshell {

std::optional<std::string> processEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());  // NOLINT(concurrency-mt-unsafe): read-only use
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string defaultDataFolder(const std::string& appId, const EnvLookup& env) {
    namespace fs = std::filesystem;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) {
        return (fs::path(*xdg) / appId).string();
    }
    // An empty HOME counts as unset; HOME=/home/ana with the id notes gives
    // /home/ana/.local/share/notes.
    if (auto home = env("HOME"); home && !home->empty()) {
        return (fs::path(*home) / ".local" / "share" / appId).string();
    }
    return {};
}

std::string resolveDataFolder(const std::string& configured, const std::string& appId, const EnvLookup& env) {
    if (!configured.empty()) {
        return configured;
    }
    return defaultDataFolder(appId, env);
}

}  // namespace webshell
