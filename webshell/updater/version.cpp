/*
 * Parses version text into numbers and identifiers and orders the results. parseVersion() cuts the
 * text from the right, build metadata first and then the pre-release, leaving three numbers.
 * compareVersions() relies on what the parser enforces, above all that numeric identifiers have no
 * leading zeros.
 */
#include "webshell/updater/version.h"

#include <algorithm>
#include <charconv>

namespace webshell::updater {
namespace {

bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A lone "0" passes but "01" does not. A value above 64 bits, such as 18446744073709551616, makes
// from_chars() report out of range and gives none instead of wrapping.
std::optional<std::uint64_t> number(std::string_view s) {
    if (!isDigits(s) || (s.size() > 1 && s.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

// Empty parts are kept, so "1..3" gives "1", "" and "3", and an empty text gives one empty part;
// the callers reject those. The views point into the text behind s, which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

bool identifierOk(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Without leading zeros the longer number is the larger: "10" beats "9" by length, and equal
// lengths compare digit by digit, so nothing can overflow. Words compare by character code, which
// puts "Beta" before "alpha".
int compareIdentifiers(const std::string& a, const std::string& b) {
    const bool aNum = isDigits(a);
    const bool bNum = isDigits(b);
    if (aNum && bNum) {
        // Numeric identifiers compare as numbers of any length.
        if (a.size() != b.size()) {
            return a.size() < b.size() ? -1 : 1;
        }
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (aNum != bNum) {
        return aNum ? -1 : 1;  // numbers sort before words
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::optional<Version> parseVersion(std::string_view text) {
    if (text.starts_with('v')) {
        text.remove_prefix(1);
    }
    // Build metadata goes first because it may contain a hyphen: in "1.0.0+a-b" the search for '-'
    // would otherwise find a pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        const auto build = split(text.substr(plus + 1), '.');
        if (!std::all_of(build.begin(), build.end(), identifierOk)) {
            return std::nullopt;
        }
        text = text.substr(0, plus);
    }
    std::string_view pre;
    bool hasPre = false;
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        pre = text.substr(dash + 1);
        // Keeps "1.0.0-" apart from "1.0.0": the former has one empty identifier and is rejected
        // below.
        hasPre = true;
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3) {
        return std::nullopt;
    }
    const auto major = number(core[0]);
    const auto minor = number(core[1]);
    const auto patch = number(core[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    Version v{*major, *minor, *patch, {}};
    if (hasPre) {
        for (const auto id : split(pre, '.')) {
            if (!identifierOk(id) || (isDigits(id) && id.size() > 1 && id.front() == '0')) {
                return std::nullopt;
            }
            v.preRelease.emplace_back(id);
        }
    }
    return v;
}

int compareVersions(const Version& a, const Version& b) {
    for (const auto& [x, y] :
         {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}}) {
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.preRelease.empty() || b.preRelease.empty()) {
        if (a.preRelease.empty() == b.preRelease.empty()) {
            return 0;
        }
        return a.preRelease.empty() ? 1 : -1;
    }
    const auto n = std::min(a.preRelease.size(), b.preRelease.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (const int c = compareIdentifiers(a.preRelease[i], b.preRelease[i]); c != 0) {
            return c;
        }
    }
    // All shared identifiers are equal, so the shorter list is older: "1.0.0-beta" comes before
    // "1.0.0-beta.2".
    if (a.preRelease.size() == b.preRelease.size()) {
        return 0;
    }
    return a.preRelease.size() < b.preRelease.size() ? -1 : 1;
}

}  // namespace webshell::updater
