// Where the host's web view keeps its data.
#pragma once

#include <string>

#include "webshell/data_path.h"

namespace virelant {

// The web view data folder kept by earlier Windows builds: %AppData% joined
// with "sarnovaAi-desktop.exe" (a folder, despite its name); empty when
// AppData is unset, so the shell takes its own default.
[[nodiscard]] std::string legacyWebviewDataPath(const webshell::EnvLookup& env = webshell::processEnv);

}  // namespace virelant
