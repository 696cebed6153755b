/*
 * Joins the looked-up AppData value with a fixed folder name, treating an empty value like an
 * unset one.
 */
#include "host/data_folder.h"

#include <filesystem>

namespace virelant {

std::string legacyWebviewDataPath(const webshell::EnvLookup& env) {
    const auto appData = env("AppData");
    if (!appData || appData->empty()) {
        return {};
    }
    return (std::filesystem::path(*appData) / "sarnovaAi-desktop.exe").string();
}

}  // namespace virelant
