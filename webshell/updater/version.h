// Release versions in semantic-version order ("1.2.3", "1.3.0-beta.2"):
// the only order in which the updater will move a program forward.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell::updater {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // Dot-separated pre-release identifiers ("beta", "2"); empty for a release.
    std::vector<std::string> preRelease;
};

// "MAJOR.MINOR.PATCH[-PRE][+BUILD]" with an optional leading "v". Numbers have
// no leading zeros; build metadata is accepted and ignored. None otherwise.
[[nodiscard]] std::optional<Version> parseVersion(std::string_view text);

// Negative, zero or positive as `a` is older than, the same as or newer than
// `b`. A pre-release sorts before its release ("1.0.0-rc.1" < "1.0.0").
[[nodiscard]] int compareVersions(const Version& a, const Version& b);

}  // namespace webshell::updater
