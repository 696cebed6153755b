/*
 * Sends one file with a libcurl PUT, blocking until it is done, and hands back the status with the
 * start of the answer. uploadFile first refuses a bad URL, an ended context, malformed headers and
 * an unreadable file, and only then sets up the handle. From there a single Transfer on its stack
 * is the state the callbacks share: the body, the progress and the answer all pass through it.
 * Afterwards the outcome is judged in a fixed order: ended context, disk error, transfer error,
 * HTTP answer.
 */
#include "host/services/upload/file_upload.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <sys/stat.h>

#include "host/services/http/easy_settings.h"
#include "host/services/http/http_url.h"
#include "webshell/net/multi_transfer.h"

namespace virelant::services {
namespace {

using webshell::Error;
using webshell::quote;

// Larger reads and sends than libcurl's 64 KiB default: an upload is one long
// sequential stream, and fewer, larger writes keep it near the disk's and the
// socket's own speed.
constexpr long kUploadBufferSize = 1024L * 1024L;

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// What libcurl's callbacks share with the loop.
struct Transfer {
    // Borrowed: the FilePtr in uploadFile owns and closes it.
    std::FILE* file = nullptr;
    std::int64_t total = 0;
    // Starts below zero so that a first report of 0 bytes is passed on too.
    std::int64_t reported = -1;  // the last `sent` told, so it never goes down
    const UploadProgress* onProgress = nullptr;
    std::string answer;
    bool readFailed = false;
};

// A return of 0 means the end of the body to libcurl, so a failed read has to be told apart with
// ferror and abort the transfer. The flag lets uploadFile name the disk as the cause.
std::size_t readBody(char* buffer, std::size_t size, std::size_t count, void* data) noexcept {
    auto* t = static_cast<Transfer*>(data);
    const std::size_t n = std::fread(buffer, 1, size * count, t->file);
    if (n == 0 && std::ferror(t->file) != 0) {
        t->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return n;
}

// A redirect sends the body again from its start.
int seekBody(void* data, curl_off_t offset, int origin) noexcept {
    auto* t = static_cast<Transfer*>(data);
    return fseeko(t->file, static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

int onTransferInfo(void* data, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
                   curl_off_t ulnow) noexcept {
    auto* t = static_cast<Transfer*>(data);
    // A redirect starts the count again; the page only ever sees it grow.
    const auto sent = static_cast<std::int64_t>(ulnow);
    // If 5000 bytes were reported before a redirect, the second pass stays silent until it exceeds
    // 5000. Repeated calls with an unchanged count are dropped here as well.
    if (sent > t->reported && t->onProgress != nullptr && *t->onProgress) {
        t->reported = sent;
        try {
            (*t->onProgress)(sent, t->total);
        } catch (...) {
            // Any value other than 0 makes libcurl abort the transfer.
            return 1;  // no exception crosses libcurl
        }
    }
    return 0;
}

std::size_t collectAnswer(char* data, std::size_t size, std::size_t count, void* out) noexcept {
    auto* t = static_cast<Transfer*>(out);
    const std::size_t n = size * count;
    // Taking the smaller of the two sizes keeps this unsigned subtraction from wrapping. With
    // 60000 bytes held and 10000 arriving, room is 5536.
    const std::size_t room = kUploadAnswerLimit - std::min(kUploadAnswerLimit, t->answer.size());
    try {
        t->answer.append(data, std::min(n, room));
    } catch (...) {
        return 0;
    }
    // Claims the whole block even when part of it was dropped; a smaller number would make libcurl
    // fail the upload merely because the answer is long.
    return n;
}

// Keeps the cause wrapped, so callers can still test for it behind the longer text.
Error requestFailed(const Error& cause) {
    return Error::wrap("upload: request failed: " + cause.message(), cause);
}

}  // namespace

webshell::Result<UploadAnswer> uploadFile(const webshell::Context& ctx, const std::string& path,
                                          const std::string& url,
                                          const std::map<std::string, std::string>& headers,
                                          const UploadProgress& onProgress,
                                          std::chrono::milliseconds timeout) {
    // Checked before the context, so a bad URL is reported as such even when the upload is already
    // cancelled.
    if (auto problem = checkHttpUrl(url)) {
        return requestFailed(problem->error);
    }
    if (auto ended = ctx.err()) {
        return Error::wrap("upload: " + ended->message(), *ended);
    }
    webshell::net::SlistPtr headerList;
    // A colon in the name would shift the split: "A:B" with value "c" would go out as header "A"
    // with value "B: c".
    for (const auto& [name, value] : headers) {
        // A line break would smuggle further header lines into the request.
        if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos) {
            return Error("upload: invalid header field " + quote(name));
        }
        std::string line = name;
        line += value.empty() ? ";" : ": ";  // "Name;" is libcurl's way to send an empty value
        line += value;
        if (!webshell::net::appendHeader(headerList, line)) {
            return Error("upload: out of memory");
        }
    }
    // The page's PUT sends no "Expect: 100-continue"; neither do we (it
    // would cost a round trip before the body).
    if (!webshell::net::appendHeader(headerList, "Expect:")) {
        return Error("upload: out of memory");
    }

    // The "e" closes the descriptor in any program this process later executes. Size and type are
    // then read from the open file, not from the path, so they describe the very file that is
    // sent, even if the path is replaced meanwhile.
    FilePtr file(std::fopen(path.c_str(), "rbe"));
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int err = file ? (S_ISREG(info.st_mode) ? errno : EISDIR) : errno;
        return Error("upload: cannot read " + quote(path) + ": " +
                     std::error_code(err, std::generic_category()).message());
    }

    // Must outlive the handle, which writes its error text here, so it is declared first.
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    auto easy = newEasy(errorBuffer.data());
    if (!easy) {
        return Error("upload: out of memory");
    }
    CURL* h = easy.get();
    Transfer t;
    t.file = file.get();
    t.total = static_cast<std::int64_t>(info.st_size);
    t.onProgress = &onProgress;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);  // PUT
    // Fixes the announced length at the size seen on opening.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readBody);
    curl_easy_setopt(h, CURLOPT_READDATA, &t);
    curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &seekBody);
    curl_easy_setopt(h, CURLOPT_SEEKDATA, &t);
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onTransferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collectAnswer);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // A timeout of zero or less takes the default of five minutes, 300000 ms, since libcurl would
    // read 0 as no limit at all.
    const auto limit = timeout.count() > 0 ? timeout : std::chrono::milliseconds(kUploadTimeLimit);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));

    CURLcode rc = CURLE_OK;
    {
        webshell::net::MultiTransfer transfer(h);
        if (!transfer.valid()) {
            return Error("upload: out of memory");
        }
        // False is taken to mean that the context ended, so its error is read without a further
        // test.
        if (!transfer.run(ctx)) {
            const auto ended = *ctx.err();
            return Error::wrap("upload: " + ended.message(), ended);
        }
        rc = transfer.result();
    }
    // Must come before the test of rc: the aborted read also makes rc an error, whose text would
    // speak of a callback and not of the file. The reason given is the general text for EIO, as
    // the read's own errno was not kept.
    if (t.readFailed) {
        return Error("upload: cannot read " + quote(path) + ": " +
                     std::error_code(EIO, std::generic_category()).message());
    }
    if (rc != CURLE_OK) {
        return requestFailed(Error(curlErrorText(rc, errorBuffer.data())));
    }
    // An answer such as 403 is returned as a result, with its body; judging it is up to the
    // caller.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return UploadAnswer{static_cast<int>(status), std::move(t.answer)};
}

}  // namespace virelant::services
