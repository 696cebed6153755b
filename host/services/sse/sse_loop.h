// The event stream kept open: reconnects with exponential back-off and
// jitter until cancelled or refused.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "host/services/sse/sse_parser.h"
#include "webshell/context.h"
#include "webshell/error.h"

namespace virelant::services {

// Connection states reported to the page.
inline constexpr std::string_view kSseConnecting = "connecting";
inline constexpr std::string_view kSseConnected = "connected";
inline constexpr std::string_view kSseReconnecting = "reconnecting";
inline constexpr std::string_view kSseUnauthorizedState = "unauthorized";

using SseStatusHandler = std::function<void(std::string_view state)>;
using SseErrorHandler = std::function<void(const webshell::Error& error)>;

// Defaults of the timing parameters (a value of zero or less takes these).
inline constexpr std::chrono::seconds kSseInitialBackoff{1};
inline constexpr std::chrono::seconds kSseMaxBackoff{30};
inline constexpr std::chrono::seconds kSseStableAfter{30};
inline constexpr std::chrono::seconds kSseIdleTimeout{45};

// Seams for tests: the random source of the jitter, the pause between
// attempts and the clock that judges a connection stable. Empty members take
// the real ones.
struct SseRunHooks {
    // A uniform number in [0, 1).
    std::function<double()> random;
    // Waits for `delay` or until `ctx` ends; false when it ended.
    std::function<bool(const webshell::Context& ctx, std::chrono::nanoseconds delay)> sleep;
    std::function<std::chrono::steady_clock::time_point()> now;
};

// The reconnect delay before jitter: `initial` doubled once per failed
// attempt, capped at `max`.
[[nodiscard]] std::chrono::nanoseconds sseBackoff(int attempt, std::chrono::nanoseconds initial,
                                                  std::chrono::nanoseconds max);

// Keeps a stream to `url` until `ctx` is cancelled or the server refuses the
// token. Reports "connecting", then "connected" for each connection and
// "reconnecting" after each loss, and "unauthorized" before it stops on a
// refusal; `onError` hears why each connection ended ("sse: stream closed by
// the server" when the server ended it). Nothing is reported once `ctx` is
// cancelled. `onStatus` and `onError` may be empty.
void RunSseStream(const webshell::Context& ctx, const std::string& url, const std::string& token,
                  const SseEventHandler& onEvent, const SseStatusHandler& onStatus,
                  const SseErrorHandler& onError, std::chrono::nanoseconds initialBackoff,
                  std::chrono::nanoseconds maxBackoff, std::chrono::nanoseconds stableAfter,
                  std::chrono::nanoseconds idleTimeout, const SseRunHooks& hooks = {});

}  // namespace virelant::services
