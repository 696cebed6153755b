/*
 * Runs one libcurl transfer on the calling thread and hands the body to the caller's sink as it
 * arrives. fetch() drives a multi handle in a loop, because its poll can be woken from another
 * thread when the context is cancelled. onBody() records in Receiver why it stopped a transfer,
 * and fetch() reads those flags afterwards to choose the error.
 */
#include "webshell/updater/transfer.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "webshell/updater/feed.h"

namespace webshell::updater {
namespace {

struct EasyDeleter {
    void operator()(CURL* h) const noexcept { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const noexcept { curl_multi_cleanup(h); }
};

// The multi handle as the cancel callback sees it: cleared before the
// handle goes, so a late callback wakes nothing.
struct Wake {
    std::mutex mu;
    CURLM* multi = nullptr;
};

struct Receiver {
    const BodySink* sink = nullptr;
    std::uint64_t maxBytes = 0;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool sinkRefused = false;
};

// Returning anything but n makes libcurl end the transfer with a write error, which alone would
// not tell an oversized body from a refusing sink; the flags do. Exceptions are caught here since
// they must not pass through libcurl's C code.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* r = static_cast<Receiver*>(user);
    const std::size_t n = size * count;
    r->received += n;
    // The total is tested before the sink sees the piece: with a limit of 1000, pieces of 900 and
    // 200 leave the sink with 900. A limit of 0 means none.
    if (r->maxBytes > 0 && r->received > r->maxBytes) {
        r->tooLarge = true;
        return 0;
    }
    try {
        if (!(*r->sink)(data, n)) {
            r->sinkRefused = true;
            return 0;
        }
    } catch (...) {
        r->sinkRefused = true;
        return 0;
    }
    return n;
}

}  // namespace

std::optional<Error> fetch(const Context& ctx, const std::string& url, const TransferOptions& options,
                           const BodySink& sink) {
    if (!urlAllowed(url, options.allowLoopbackHttp)) {
        return Error("updater: refusing a non-https address");
    }
    static const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, EasyDeleter> easy(kCurlReady ? curl_easy_init() : nullptr);
    std::unique_ptr<CURLM, MultiDeleter> multi(kCurlReady ? curl_multi_init() : nullptr);
    if (!easy || !multi) {
        return Error("updater: cannot start a transfer");
    }
    Receiver receiver{&sink, options.maxBytes};
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, options.allowLoopbackHttp ? "http,https" : "https");
    // Redirects may only lead to https, whatever the first address was.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals, which do not suit a program with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeLimit.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &receiver);

    auto wake = std::make_shared<Wake>();
    wake->multi = multi.get();
    // The callback shares ownership of Wake, so the struct is still there if it runs late. A
    // wakeup sent before the poll starts is kept by libcurl and ends the next poll at once.
    auto registration = ctx.onCancel([wake] {
        std::lock_guard lock(wake->mu);
        if (wake->multi != nullptr) {
            curl_multi_wakeup(wake->multi);
        }
    });
    curl_multi_add_handle(multi.get(), h);
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done && !ctx.cancelled()) {
        int running = 0;
        curl_multi_perform(multi.get(), &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;  // NOLINT(cppcoreguidelines-pro-type-union-access): libcurl's API
                done = true;
            }
        }
        if (!done) {
            curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        }
    }
    {
        std::lock_guard lock(wake->mu);
        wake->multi = nullptr;
    }
    curl_multi_remove_handle(multi.get(), h);

    if (!done) {
        return Error::wrap("updater: transfer cancelled", *ctx.err());
    }
    // The flags are read before the result, which would be the same generic write error in both
    // cases.
    if (receiver.tooLarge) {
        return Error("updater: the file is larger than announced");
    }
    if (receiver.sinkRefused) {
        return Error("updater: cannot write the download");
    }
    if (result != CURLE_OK) {
        return Error(std::string("updater: request failed: ") + curl_easy_strerror(result));
    }
    // libcurl counts a 404 as a success here, so the status is checked separately; by now the sink
    // has already received that answer's body.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        return Error("updater: unexpected status " + std::to_string(status));
    }
    return std::nullopt;
}

}  // namespace webshell::updater
