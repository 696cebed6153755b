#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// One stream of a compound file (the container of legacy Office documents), found by name
// without regard to ASCII case: its bytes, or none when the file is no compound file, has
// no such stream, or its sector chains do not hold together. The stream can be no larger
// than the file, so reading it takes no limit of its own.
std::optional<std::string> compound_stream(std::string_view file, std::string_view name);

}  // namespace devserver
