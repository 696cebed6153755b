// Saving a file the page produced (a chart's image, a table of its data, a
// dashboard's document) into the folder the user chose.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/dtos/download_file.h"
#include "webshell/error.h"

namespace virelant::services {

// The most a saved file may hold: a whole dashboard drawn at twice the
// screen's scale stays well below it.
inline constexpr std::int64_t kExportMaxBytes = 64LL * 1024 * 1024;

// What may be saved; anything else could be run or read by another program
// from that folder ("informe.desktop", ".bashrc").
inline constexpr std::array<std::string_view, 5> kExportExtensions = {"png", "svg", "pdf", "csv", "xlsx"};

// The file name `wished` is reduced to: its last element, cleaned as a
// download's, without leading dots; "exportacion.<ext>" when only an
// extension is left. Fails with "export: ..." when nothing is left or the
// extension is not one of kExportExtensions.
[[nodiscard]] webshell::Result<std::string> exportFileName(std::string_view wished);

// Decodes `base64` (standard alphabet, padded) and saves it in `directory`
// under exportFileName(`fileName`), numbered when the name is taken, never
// replacing a file. The folder must be an absolute path to an existing
// folder; the bytes go to a temporary file there first, deleted on failure.
// Errors begin with "export: ".
[[nodiscard]] webshell::Result<dtos::DownloadFileResult> SaveExport(const std::string& directory,
                                                                    const std::string& fileName,
                                                                    std::string_view base64,
                                                                    std::int64_t maxBytes = kExportMaxBytes);

}  // namespace virelant::services
