// Any text as a version: a parsed version compares equal to itself, and the order of
// two versions (the input split at its first NUL) is antisymmetric.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "webshell/updater/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto split = text.find('\0');
    const auto first = webshell::updater::parseVersion(text.substr(0, split));
    if (first && webshell::updater::compareVersions(*first, *first) != 0) {
        __builtin_trap();
    }
    if (split == std::string_view::npos) {
        return 0;
    }
    const auto second = webshell::updater::parseVersion(text.substr(split + 1));
    if (first && second) {
        const int ab = webshell::updater::compareVersions(*first, *second);
        const int ba = webshell::updater::compareVersions(*second, *first);
        if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
