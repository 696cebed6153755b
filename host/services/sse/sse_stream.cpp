/*
 * Holds one server-sent event connection open and turns its body into calls of onEvent. libcurl's
 * callbacks only gather headers and body bytes in a Reader while transfer.perform runs; the loop
 * in OpenSseStream then judges the status, cuts the bytes into lines, feeds them to the parser and
 * waits for more. The child context conn joins the two reasons to stop early, the caller's cancel
 * and the idle watchdog, and the code after the loop tells them apart. Nothing here reconnects;
 * that is left to the caller.
 */
#include "host/services/sse/sse_stream.h"

#include <array>

#include "host/services/http/easy_settings.h"
#include "host/services/http/http_url.h"
#include "host/services/http/response_headers.h"
#include "webshell/net/multi_transfer.h"

namespace virelant::services {
namespace {

using Clock = std::chrono::steady_clock;
using webshell::Error;
using webshell::net::appendHeader;

struct Reader {
    ResponseHeaders headers{true};
    std::string pending;  // body bytes not yet split into lines

    // Called from libcurl's C code, so no exception may leave it. Returning 0 for a block that is
    // not empty makes libcurl fail the transfer with a write error.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
        const std::size_t n = size * count;
        try {
            static_cast<Reader*>(self)->pending.append(data, n);
        } catch (...) {
            return 0;
        }
        return n;
    }
};

}  // namespace

std::optional<Error> OpenSseStream(const webshell::Context& ctx, const std::string& url,
                                   const std::string& token, const SseEventHandler& onEvent,
                                   const std::function<void()>& onConnected,
                                   std::chrono::nanoseconds idleTimeout) {
    // The connection's own context: the watchdog cancels it, and it is
    // cancelled on every way out.
    const webshell::Context conn = ctx.withCancel();
    const webshell::CancelOnExit endConnection{conn};

    // A URL that cannot be parsed is reported even after a cancel; any other problem with it gives
    // way to the cancel.
    if (auto problem = checkHttpUrl(url)) {
        if (!problem->unparsable && ctx.cancelled()) {
            return std::nullopt;
        }
        return problem->error;
    }
    // A line break would end the Authorization line early and turn the rest of the token into a
    // header of its own.
    if (token.find_first_of("\r\n") != std::string::npos) {
        return Error("invalid header field value for \"Authorization\"");
    }

    // Declared before the handle, and so destroyed after it, because libcurl keeps this pointer.
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    webshell::net::EasyPtr easy = newEasy(errorBuffer.data());
    webshell::net::SlistPtr headers;
    if (!easy || !appendHeader(headers, "Accept: text/event-stream") ||
        !appendHeader(headers, "Cache-Control: no-cache") ||
        !appendHeader(headers, "Connection: keep-alive") ||
        !appendHeader(headers, "Authorization: Bearer " + token)) {
        return Error("sse: out of memory");
    }
    Reader reader;
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ResponseHeaders::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &reader.headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Reader::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reader);

    webshell::net::MultiTransfer transfer(h);
    if (!transfer.valid()) {
        return Error("sse: out of memory");
    }
    // Ends transfer.wait early on a cancel, which would otherwise go unnoticed until the wait ran
    // out.
    const auto wakeOnCancel = conn.onCancel(transfer.waker());

    SseLineParser parser(onEvent);
    bool connected = false;
    bool watchdogFired = false;
    auto lastActivity = Clock::now();
    for (;;) {
        const bool running = transfer.perform();
        // Looked at before the status, so a 401 that arrives together with a cancel is not
        // returned as a refused token.
        if (conn.cancelled()) {
            break;
        }
        if (!connected && reader.headers.complete()) {
            const long status = reader.headers.status();
            if (status == 401 || status == 403) {
                return Error::wrap(kSseUnauthorized.message() + ": unexpected status " +
                                       std::to_string(status) + " from " + urlForLog(url),
                                   kSseUnauthorized);
            }
            if (status != 200) {
                return Error("sse: unexpected status " + std::to_string(status) + " from " + urlForLog(url));
            }
            connected = true;
            if (onConnected) {
                onConnected();
            }
            lastActivity = Clock::now();
        }
        if (connected) {
            // Every complete line counts as activity, comments included.
            bool active = false;
            std::size_t consumed = 0;
            // Feeds whole lines, each with its newline, and keeps the rest for the next round.
            // With "data: a\n\nda" pending, the parser gets 8 bytes, then 1, and "da" stays. The
            // cancel test lets a handler that cancels the stream stop it before the next line.
            for (auto nl = reader.pending.find('\n'); nl != std::string::npos && !conn.cancelled();
                 nl = reader.pending.find('\n', consumed)) {
                parser.feed(std::string_view(reader.pending).substr(consumed, nl + 1 - consumed));
                consumed = nl + 1;
                active = true;
            }
            // One erase after the loop, rather than one per line, moves the remaining bytes only
            // once.
            reader.pending.erase(0, consumed);
            // The clock is read after the handlers have run, so time spent in onEvent does not
            // count as silence. Half a line leaves it unchanged.
            if (active) {
                lastActivity = Clock::now();
            }
        }
        // Tested only after the lines are fed, so those that arrive together with the end of the
        // stream are still delivered.
        if (!running || conn.cancelled()) {
            break;
        }
        // Without a watchdog the loop only needs to look up now and then.
        std::chrono::milliseconds wait = webshell::net::kIdleWait;
        // The watchdog: a connection that delivers no line for idleTimeout is
        // dropped, and the caller reconnects.
        if (connected && idleTimeout.count() > 0) {
            const auto left = lastActivity + idleTimeout - Clock::now();
            if (left <= Clock::duration::zero()) {
                watchdogFired = true;
                conn.cancel();
                break;
            }
            // Rounded up: with 0.4 ms left, cutting to whole milliseconds would give a wait of 0
            // and a busy loop.
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(left));
        }
        transfer.wait(wait);
    }

    // The caller's cancel comes first, even if the watchdog fired too, so a deliberate stop is
    // never reported as a lost connection.
    if (ctx.cancelled()) {
        return std::nullopt;
    }
    if (watchdogFired) {
        return kSseSilence;
    }
    const CURLcode rc = transfer.result();
    if (rc != CURLE_OK) {
        return Error(curlErrorText(rc, errorBuffer.data()));
    }
    if (!connected) {
        return Error("sse: no answer from " + urlForLog(url));
    }
    return std::nullopt;  // the server ended the stream
}

}  // namespace virelant::services
