// Choosing where a downloaded file goes: a safe name, a clean folder path and
// a name that does not collide with an existing file.
#pragma once

#include <string>
#include <string_view>

namespace virelant::services {

// The name used when nothing usable is left of the wished one.
inline constexpr std::string_view kDefaultFileName = "plantilla.xlsx";

// Keeps only the last element of `name` (both "/" and "\" separate, a drive
// prefix such as "C:" is dropped), removes the characters < > : " / \ | ? *
// and control characters, trims white space and trailing dots and spaces,
// and falls back to kDefaultFileName.
[[nodiscard]] std::string sanitizeFileName(std::string_view name);
// The same, with `fallback` when nothing usable is left.
[[nodiscard]] std::string sanitizeFileName(std::string_view name, std::string_view fallback);

// Lexical clean-up of a folder path: "." elements removed, ".." resolved,
// repeated and trailing "/" dropped; empty becomes ".".
[[nodiscard]] std::string cleanPath(std::string_view path);

// `folder` and `name` joined and cleaned.
[[nodiscard]] std::string joinPath(std::string_view folder, std::string_view name);

// `folder`/`name` when no such entry exists, else the first free
// "stem (n).ext" for n = 1, 2, ... Anything that exists counts as taken, a
// dangling symbolic link included, so the name is free for a create that
// must not replace.
[[nodiscard]] std::string uniquePath(std::string_view folder, std::string_view name);

}  // namespace virelant::services
