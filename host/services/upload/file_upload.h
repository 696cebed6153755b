// Sending a file on disk to an upload URL (a presigned object-store PUT),
// streamed from the disk by libcurl: the bytes never pass through the page.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "webshell/context.h"
#include "webshell/error.h"

namespace virelant::services {

// The whole upload, connection and body included, must end within this (the
// page's own uploader gives up after the same five minutes).
inline constexpr std::chrono::minutes kUploadTimeLimit{5};

// What the store answered. Any status is a normal result; the body is kept up
// to kUploadAnswerLimit bytes (an error text, an XML error document).
struct UploadAnswer {
    int status = 0;
    std::string body;
};
inline constexpr std::size_t kUploadAnswerLimit = std::size_t{64} * 1024U;

// Told the bytes sent so far and the file's size; `sent` never goes down.
// Runs on the uploading thread, often: keep it short.
using UploadProgress = std::function<void(std::int64_t sent, std::int64_t total)>;

// PUTs the file at `path` to `url` with exactly `headers` (names as given,
// each once; no Content-Type of our own) and its size as Content-Length,
// reading it from the disk as the connection takes it. Redirects are followed
// (http and https only) and rewind the file. Fails with "upload: ..." errors:
// a file that cannot be read ("upload: cannot read <path>: <reason>"), a URL
// that is not http or https, or a failed transfer ("upload: request failed:
// <libcurl's text>"). When `ctx` ends first the connection is dropped at once
// and the error wraps the context's (is(err, webshell::kCanceled)).
[[nodiscard]] webshell::Result<UploadAnswer> uploadFile(const webshell::Context& ctx, const std::string& path,
                                                        const std::string& url,
                                                        const std::map<std::string, std::string>& headers,
                                                        const UploadProgress& onProgress,
                                                        std::chrono::milliseconds timeout = kUploadTimeLimit);

}  // namespace virelant::services
