/*
 * Drives one easy handle through a private multi handle: run() alternates perform(), which
 * advances the transfer and stores its outcome, with wait(), which sleeps in curl_multi_poll.
 * Wakers share the Wake record with the object, and its mutex guards the pointer they wake
 * through.
 */
#include "webshell/net/multi_transfer.h"

#include <algorithm>

namespace webshell::net {

MultiTransfer::MultiTransfer(CURL* easy) : easy_(easy), wake_(std::make_shared<Wake>()) {
    ensureCurlReady();
    multi_.reset(curl_multi_init());
    if (!multi_) {
        return;
    }
    if (curl_multi_add_handle(multi_.get(), easy_) != CURLM_OK) {
        multi_.reset();
        return;
    }
    added_ = true;
    std::lock_guard lock(wake_->mu);
    wake_->multi = multi_.get();
}

MultiTransfer::~MultiTransfer() {
    {
        // After this no waker touches the multi handle any more.
        std::lock_guard lock(wake_->mu);
        wake_->multi = nullptr;
    }
    // Detached here because multi_ is cleaned up only after this body, and the easy handle stays
    // with its owner.
    if (added_) {
        curl_multi_remove_handle(multi_.get(), easy_);
    }
}

bool MultiTransfer::perform() {
    if (done_) {
        return false;
    }
    // A failed constructor surfaces as a finished transfer, so run() returns true and result()
    // holds the error.
    if (!multi_) {
        done_ = true;
        result_ = CURLE_OUT_OF_MEMORY;
        return false;
    }
    int running = 0;
    const CURLMcode mc = curl_multi_perform(multi_.get(), &running);
    if (mc != CURLM_OK) {
        done_ = true;
        result_ = mc == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
        return false;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_) {
            done_ = true;
            result_ = msg->data.result;  // NOLINT(cppcoreguidelines-pro-type-union-access): libcurl's API
        }
    }
    return !done_;
}

void MultiTransfer::wait(std::chrono::milliseconds timeout) {
    if (!multi_ || done_) {
        return;
    }
    // Keeps the value within curl's int: -5 becomes 0 and 90000 becomes 60000.
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 60'000);
    curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(ms), nullptr);
}

std::function<void()> MultiTransfer::waker() const {
    return [wake = wake_] {
        std::lock_guard lock(wake->mu);
        if (wake->multi != nullptr) {
            curl_multi_wakeup(wake->multi);
        }
    };
}

bool MultiTransfer::run(const Context& ctx) {
    // Registered before the first step; a wakeup sent between the cancelled() check and the poll
    // is remembered by libcurl and ends that poll at once.
    const auto wakeOnCancel = ctx.onCancel(waker());
    for (;;) {
        if (!perform()) {
            return true;
        }
        if (ctx.cancelled()) {
            return false;
        }
        wait(kIdleWait);
    }
}

}  // namespace webshell::net
