// The origin the packed interface is served from, and the test every part of
// the shell uses to tell our own pages from anything else.
#pragma once

#include <string_view>

namespace webshell {

inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";

// True for "app://localhost" and anything below "app://localhost/"; a look-alike
// such as "app://localhost.evil" is not ours.
[[nodiscard]] bool isAppUri(std::string_view uri);

}  // namespace webshell
