// The program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "webshell/compositing.h"

namespace virelant {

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
    // --compositing=auto|gpu|software: how the web view composites; auto
    // decides from the machine's GPU.
    webshell::Compositing compositing = webshell::Compositing::Auto;
};

// Parses the command line; an error text for an unknown argument.
[[nodiscard]] std::optional<Flags> parseFlags(const std::vector<std::string>& args, std::string& error);

[[nodiscard]] const char* usageText();

}  // namespace virelant
