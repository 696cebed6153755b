// Saving a file from a URL into a folder.
#pragma once

#include <chrono>
#include <string>

#include "host/dtos/download_file.h"
#include "webshell/context.h"
#include "webshell/error.h"

namespace virelant::services {

// The whole download, body included, must end within this time.
inline constexpr std::chrono::seconds kDownloadTimeLimit{120};

// Fetches `url` with GET and saves the body in `directory` under the cleaned
// `fileName`, numbered when the name is taken ("Ventas (1).xlsx"). The body
// goes to a temporary file in the folder first, which is deleted on any
// failure and otherwise moved into place without replacing anything: should
// the chosen name be taken meanwhile (two downloads of one name at once), the
// next free numbered name is used. The result names the file written.
//
// Only http and https URLs are fetched, redirects included; any other scheme
// fails with "download: request failed: unsupported protocol scheme ...".
// The time limit runs from a child of `appCtx`, so cancelling the
// application context aborts the download at once.
[[nodiscard]] webshell::Result<dtos::DownloadFileResult> DownloadFile(
    const webshell::Context& appCtx, const std::string& url, const std::string& directory,
    const std::string& fileName, std::chrono::nanoseconds timeLimit = kDownloadTimeLimit);

}  // namespace virelant::services
