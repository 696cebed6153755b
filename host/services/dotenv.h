// ".env" files: KEY=VALUE lines loaded into the process environment.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace virelant::services {

// Parses the text of a ".env" file. Understood: blank lines, "#" comments,
// an optional "export " prefix, KEY=VALUE or KEY: VALUE, values in single
// quotes (taken literally), in double quotes (with the escapes n, r, t, a
// double quote and a backslash), or bare (a " #" starts a comment;
// surrounding spaces dropped).
// Lines that are not assignments are skipped.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> parseDotenv(std::string_view text);

// Loads `path` into the environment without replacing variables that are
// already set. A missing or unreadable file is ignored; answers how many
// variables were set.
std::size_t loadDotenv(const std::string& path);

}  // namespace virelant::services
