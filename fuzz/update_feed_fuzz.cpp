// Any text as a release feed: refused whole or parsed into releases whose versions parse.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "webshell/updater/feed.h"
#include "webshell/updater/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const webshell::updater::FeedRules rules{"stable", "linux-x86_64", true};
    const auto releases = webshell::updater::parseFeed(text, rules);
    if (releases) {
        for (const auto& release : releases.value()) {
            if (!webshell::updater::parseVersion(release.version)) {
                __builtin_trap();
            }
        }
        (void)webshell::updater::newestUpdate(releases.value(), webshell::updater::Version{});
    }
    return 0;
}
