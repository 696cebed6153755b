// The page's event stream: what App::SseHandler and App::ServiceShutdown do
// with the App's `sseMu` and `sseCancel`.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "host/services/sse/sse_loop.h"
#include "webshell/context.h"

namespace virelant::services {

// Raises a page event with one text as its data.
using PageEventEmitter = std::function<void(const std::string& name, const std::string& data)>;

// Timings of the stream (zero takes the defaults, as SseHandler does) and the
// loop's test seams.
struct SseSessionOptions {
    std::chrono::nanoseconds initialBackoff{0};
    std::chrono::nanoseconds maxBackoff{0};
    std::chrono::nanoseconds stableAfter{0};
    std::chrono::nanoseconds idleTimeout{0};
    SseRunHooks hooks;
};

// Replaces the running stream, if any, with a new one to
// backendURL(baseUrl) + "/events/sse" with `accessToken`, and returns at
// once; the stream runs on a thread of its own under a child of `appCtx`.
// Under `sseMu` the previous stream's cancel function runs and the new one is
// stored in `sseCancel`. The stream logs and raises "sse:" + name for each
// event, "sse:status" for each state and "sse:unauthorized" (empty text) when
// the token is refused. A replaced or stopped stream raises and logs nothing
// more: its cancel function returns only after any report under way is done,
// and it also waits for the stream's thread to end (promptly: the connection
// is closed at once), so `emit` must never wait for the thread that replaces
// or stops the stream. Log lines carry neither the token nor a URL query.
void StartSseSession(const webshell::Context& appCtx, std::mutex& sseMu, std::function<void()>& sseCancel,
                     const std::string& accessToken, const std::string& baseUrl, PageEventEmitter emit,
                     const SseSessionOptions& options = {});

// Stops the running stream, if any, and clears `sseCancel` (ServiceShutdown).
void StopSseSession(std::mutex& sseMu, std::function<void()>& sseCancel);

}  // namespace virelant::services
