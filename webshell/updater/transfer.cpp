/*
 * Downloads one URL, passing the body to the caller's sink chunk by chunk. fetch() checks the
 * address, sets up an easy handle and blocks while MultiTransfer runs it; onBody() notes in the
 * shared Receiver why it stopped a transfer. The status is checked last, so the sink may already
 * hold partial data or an error page when fetch() fails.
 */
#include "webshell/updater/transfer.h"

#include <curl/curl.h>

#include "webshell/net/curl_handles.h"
#include "webshell/net/multi_transfer.h"
#include "webshell/updater/feed.h"

namespace webshell::updater {
namespace {

struct Receiver {
    const BodySink* sink = nullptr;
    std::uint64_t maxBytes = 0;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool sinkRefused = false;
};

// Returning a count other than n makes libcurl abort the transfer. Exceptions are caught because
// they must not unwind through its C frames.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* r = static_cast<Receiver*>(user);
    const std::size_t n = size * count;
    r->received += n;
    // Checked before the sink runs: with maxBytes 100 and 90 received, a chunk of 20 is dropped
    // whole. Zero means no limit.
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
    net::ensureCurlReady();
    net::EasyPtr easy(curl_easy_init());
    if (!easy) {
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
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeLimit.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &receiver);

    // Declared after easy and receiver, so it is destroyed first and detaches the handle while
    // both still exist.
    net::MultiTransfer transfer(h);
    if (!transfer.valid()) {
        return Error("updater: cannot start a transfer");
    }
    const bool done = transfer.run(ctx);
    const CURLcode result = transfer.result();

    // Must come first: a cancelled transfer still has the initial CURLE_OK as its result.
    if (!done) {
        return Error::wrap("updater: transfer cancelled", *ctx.err());
    }
    // Both receiver flags are read before the result, which would show either case as a mere write
    // error.
    if (receiver.tooLarge) {
        return Error("updater: the file is larger than announced");
    }
    if (receiver.sinkRefused) {
        return Error("updater: cannot write the download");
    }
    if (result != CURLE_OK) {
        return Error(std::string("updater: request failed: ") + curl_easy_strerror(result));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error such as 404 still ends with CURLE_OK, so the status needs its own test.
    if (status < 200 || status > 299) {
        return Error("updater: unexpected status " + std::to_string(status));
    }
    return std::nullopt;
}

}  // namespace webshell::updater
