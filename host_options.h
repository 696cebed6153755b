// The fixed options the host hands the shell, and its command line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "webshell/application.h"
#include "webshell/data_path.h"

namespace virelant {

// The web view data folder kept by earlier Windows builds: %AppData% joined
// with "sarnovaAi-desktop.exe" (a folder, despite its name); empty when
// AppData is unset, so the shell takes its own default.
[[nodiscard]] std::string legacyWebviewDataPath(const webshell::EnvLookup& env = webshell::processEnv);

[[nodiscard]] webshell::WindowOptions mainWindowOptions(std::span<const unsigned char> iconPng);

struct Flags {
    bool automation = false;  // let WebKit's WebDriver drive the window
    bool inspector = false;   // allow the web inspector
    bool verbose = false;
    bool version = false;
    bool help = false;
    // Serve the interface from this folder instead of the packed files;
    // honoured only together with --automation (tests point it at a build
    // made for their own stand-in).
    std::string assetsDir;
};

// Parses the command line; an error text for an unknown argument.
[[nodiscard]] std::optional<Flags> parseFlags(const std::vector<std::string>& args, std::string& error);

[[nodiscard]] const char* usageText();

}  // namespace virelant
