#include "host/services/files/download.h"

#include <array>
#include <optional>

#include "host/services/files/file_names.h"
#include "host/services/files/target_folder.h"
#include "host/services/files/temp_file.h"
#include "host/services/http/easy_settings.h"
#include "host/services/http/http_url.h"
#include "host/services/http/response_headers.h"
#include "host/services/text.h"
#include "webshell/net/multi_transfer.h"

namespace virelant::services {
namespace {

using webshell::Error;
using webshell::quote;

// Fewer, larger writes: a download is one long sequential stream.
constexpr long kBufferSize = 256L * 1024L;

Error wrapped(const std::string& prefix, const Error& cause) {
    return Error::wrap(prefix + cause.message(), cause);
}

// What libcurl's callbacks share with the loop: the answer's headers and,
// once a successful answer starts its body, the temporary file.
struct Sink {
    explicit Sink(std::string dir) : folder(std::move(dir)) {}

    std::string folder;
    ResponseHeaders headers{true};
    std::optional<TempFile> file;
    std::optional<Error> error;  // why the callback stopped the transfer
    std::int64_t bytes = 0;

    [[nodiscard]] bool successStatus() const { return headers.status() >= 200 && headers.status() <= 299; }

    // Starts the body once a 2xx answer is in; anything else stops the
    // transfer before a byte is written.
    bool open() {
        if (file) {
            return true;
        }
        if (!successStatus()) {
            return false;
        }
        auto created = TempFile::create(folder);
        if (!created) {
            error = wrapped("download: cannot write in " + quote(folder) + ": ", created.error());
            return false;
        }
        file.emplace(std::move(created).value());
        return true;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
        auto& sink = *static_cast<Sink*>(self);
        const std::size_t n = size * count;
        try {
            if (!sink.open()) {
                return 0;
            }
            if (!sink.file->write(data, n)) {
                sink.error = wrapped("download: ", Error(sink.file->error()));
                return 0;
            }
        } catch (...) {
            return 0;
        }
        sink.bytes += static_cast<std::int64_t>(n);
        return n;
    }
};

}  // namespace

webshell::Result<dtos::DownloadFileResult> DownloadFile(const webshell::Context& appCtx,
                                                        const std::string& url, const std::string& directory,
                                                        const std::string& fileName,
                                                        std::chrono::nanoseconds timeLimit) {
    if (trimSpace(url).empty()) {
        return Error("download: url is required");
    }

    auto checked = targetFolder("download: ", directory);
    if (!checked) {
        return checked.error();
    }
    const std::string folder = std::move(checked).value();
    const std::string name = sanitizeFileName(fileName);

    const webshell::Context ctx = appCtx.withTimeout(timeLimit);
    const webshell::CancelOnExit endTimer{ctx};

    if (auto problem = checkHttpUrl(url)) {
        if (problem->unparsable) {
            return problem->error;
        }
        return wrapped("download: request failed: ", problem->error);
    }

    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    webshell::net::EasyPtr easy = newEasy(errorBuffer.data());
    if (!easy) {
        return Error("download: request failed: out of memory");
    }
    Sink sink(folder);
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ResponseHeaders::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink.headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Sink::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    CURLcode result = CURLE_OK;
    bool finished = false;
    {
        webshell::net::MultiTransfer transfer(h);
        finished = transfer.run(ctx);
        result = transfer.result();
    }

    // The answer's status is judged as soon as it is known, whatever happened
    // to the body afterwards.
    if (sink.headers.complete() && !sink.successStatus()) {
        return Error("download: unexpected status " + std::to_string(sink.headers.status()));
    }
    const bool bodyStarted = sink.headers.complete();
    if (!finished) {
        // Only the end of the context stops the loop early; a body that was
        // read in full stays good even if the limit passes right after.
        const Error why = ctx.err().value_or(webshell::kCanceled);
        return wrapped(bodyStarted ? "download: " : "download: request failed: ", why);
    }
    if (sink.error) {
        return *sink.error;
    }
    if (result != CURLE_OK) {
        const Error cause(curlErrorText(result, errorBuffer.data()));
        return wrapped(bodyStarted ? "download: " : "download: request failed: ", cause);
    }
    if (!bodyStarted) {
        return Error("download: request failed: no response");
    }
    if (!sink.open()) {  // an empty body: the file is made now
        return sink.error.value_or(Error("download: request failed: no response"));
    }
    if (!sink.file->close()) {
        return wrapped("download: ", Error(sink.file->error()));
    }

    auto placed = placeUnique("download: ", *sink.file, folder, name);
    if (!placed) {
        return placed.error();
    }
    return dtos::DownloadFileResult{std::move(placed).value(), sink.bytes};
}

}  // namespace virelant::services
