/*
 * Turns the argument list into a Flags value in one pass, then checks the one rule that spans two
 * flags. Failure is an empty optional plus a message in error, which stays untouched on success. A
 * repeated option simply overwrites the earlier one, so the last wins.
 */
#include "host/flags.h"

namespace virelant {

std::optional<Flags> parseFlags(const std::vector<std::string>& args, std::string& error) {
    Flags flags;
    for (const auto& arg : args) {
        if (arg == "--automation") {
            flags.automation = true;
        } else if (arg == "--inspector") {
            flags.inspector = true;
        } else if (arg == "--verbose" || arg == "-v") {
            flags.verbose = true;
        } else if (arg == "--version") {
            flags.version = true;
        } else if (arg.rfind("--assets-dir=", 0) == 0) {
            // rfind with position 0 can match only at the start, which makes it a prefix test;
            // "--assets-dir=/tmp/ui" leaves "/tmp/ui".
            flags.assetsDir = arg.substr(std::string("--assets-dir=").size());
        } else if (arg.rfind("--compositing=", 0) == 0) {
            const auto choice = webshell::compositingNamed(arg.substr(std::string("--compositing=").size()));
            if (!choice) {
                error = "--compositing takes auto, gpu or software";
                return std::nullopt;
            }
            flags.compositing = *choice;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after help, so "--help --bogus" is still an error.
            flags.help = true;
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    // Checked after the loop so that the two flags may come in either order.
    if (!flags.assetsDir.empty() && !flags.automation) {
        error = "--assets-dir needs --automation";
        return std::nullopt;
    }
    return flags;
}

const char* usageText() {
    return "usage: virelant [--inspector] [--automation] [--compositing=auto|gpu|software] [--verbose]\n"
           "                [--version] [--help]\n"
           "  --inspector   allow the web inspector (right click, Inspect Element)\n"
           "  --automation  let WebKit's WebDriver drive the window (tests only)\n"
           "  --compositing=auto|gpu|software\n"
           "                how the page is composited: on the GPU (WebKit's default) or on the\n"
           "                processor; auto (the default) uses the GPU only when the machine has\n"
           "                one that renders (a DRM render node, no software renderer forced)\n"
           "  --verbose     log debug lines\n";
}

}  // namespace virelant
