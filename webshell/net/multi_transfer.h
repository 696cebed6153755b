// One transfer driven through its own multi handle, so that another thread can
// wake the wait at once: cancelling a context then ends even a connection on
// which the server sends nothing (a progress callback would only notice about
// once a second).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "webshell/context.h"
#include "webshell/net/curl_handles.h"

namespace webshell::net {

// How long a wait lasts when nothing happens: every real event (data,
// cancellation) wakes it sooner.
inline constexpr std::chrono::milliseconds kIdleWait{1000};

class MultiTransfer {
public:
    // `easy` stays owned by the caller and must outlive this object.
    explicit MultiTransfer(CURL* easy);
    ~MultiTransfer();
    MultiTransfer(const MultiTransfer&) = delete;
    MultiTransfer& operator=(const MultiTransfer&) = delete;
    MultiTransfer(MultiTransfer&&) = delete;
    MultiTransfer& operator=(MultiTransfer&&) = delete;

    // False when the multi handle could not be made (out of memory).
    [[nodiscard]] bool valid() const noexcept { return multi_ != nullptr; }

    // Does whatever work is ready without blocking; false once the transfer
    // has finished (see result()).
    bool perform();
    // Waits until there is work, `timeout` passes or wake() is called.
    void wait(std::chrono::milliseconds timeout);
    [[nodiscard]] CURLcode result() const noexcept { return result_; }

    // Wakes a wait() in progress; callable from any thread, and harmless once
    // the transfer is gone, so it can sit in a context's cancel callback that
    // might still run while this object is being destroyed.
    [[nodiscard]] std::function<void()> waker() const;

    // Drives the transfer until it finishes or `ctx` ends, whichever comes
    // first; the end of `ctx` wakes the wait at once. True when it finished
    // (see result()): a transfer that completes in the same step as the
    // context ends counts as finished. Loops that must look at the transfer
    // between steps use perform() and wait() themselves.
    [[nodiscard]] bool run(const Context& ctx);

private:
    // The multi handle as a waker sees it: cleared before the handle goes,
    // so a late wake touches nothing.
    struct Wake {
        std::mutex mu;
        CURLM* multi = nullptr;
    };
    CURL* easy_;
    MultiPtr multi_;
    std::shared_ptr<Wake> wake_;
    bool added_ = false;
    bool done_ = false;
    CURLcode result_ = CURLE_OK;
};

}  // namespace webshell::net
