#pragma once

#include <string>

namespace virelant::services {

// True when `path` can be examined and is not a folder.
[[nodiscard]] bool FileExists(const std::string& path);

}  // namespace virelant::services
