// The folder a file is saved into and the final step of saving: shared by the
// download from a URL and the saving of bytes the page produced.
#pragma once

#include <string>
#include <string_view>

#include "host/services/files/temp_file.h"
#include "webshell/error.h"

namespace virelant::services {

// `directory` trimmed and cleaned, once it names an existing folder. Errors
// begin with `area` ("download: directory \"/x\" is not accessible: ...").
[[nodiscard]] webshell::Result<std::string> targetFolder(std::string_view area, std::string_view directory);

// Gives the closed `file` the free name `folder`/`name` (numbered when
// taken), never replacing a file: when the name chosen first is taken by the
// time of the rename, the next free one is used. The path written, or an
// error beginning with `area`.
[[nodiscard]] webshell::Result<std::string> placeUnique(std::string_view area, TempFile& file,
                                                        const std::string& folder, const std::string& name);

}  // namespace virelant::services
