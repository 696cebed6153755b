// Small text helpers shared by the services.
#pragma once

#include <string_view>

namespace virelant::services {

// ASCII white space, the kind that surrounds fields in names, headers and
// event-stream lines.
inline constexpr std::string_view kSpaces = " \t\n\v\f\r";

[[nodiscard]] inline std::string_view trimRight(std::string_view s, std::string_view chars) {
    const auto end = s.find_last_not_of(chars);
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

[[nodiscard]] inline std::string_view trimLeft(std::string_view s, std::string_view chars) {
    const auto begin = s.find_first_not_of(chars);
    return begin == std::string_view::npos ? std::string_view() : s.substr(begin);
}

[[nodiscard]] inline std::string_view trimSpace(std::string_view s) {
    return trimLeft(trimRight(s, kSpaces), kSpaces);
}

}  // namespace virelant::services
