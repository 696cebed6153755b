// One connection to a server-sent event stream.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "host/services/sse/sse_parser.h"
#include "webshell/context.h"
#include "webshell/error.h"

namespace virelant::services {

// The server refused the token (401 or 403); recognised through any wrapping.
// NOLINTNEXTLINE(cert-err58-cpp)
inline const webshell::Error kSseUnauthorized = webshell::Error::sentinel("sse: unauthorized");
// The connection delivered no line for the idle time and was dropped.
// NOLINTNEXTLINE(cert-err58-cpp)
inline const webshell::Error kSseSilence =
    webshell::Error::sentinel("sse: no data received, connection considered lost");

// Opens `url` with the bearer `token` and delivers its events until the
// stream ends. Returns none when `ctx` was cancelled or the server ended the
// stream; kSseUnauthorized (wrapped with the status and URL) on 401 or 403;
// kSseSilence when `idleTimeout` (> 0) passed without a complete line after
// the connection was made; otherwise the failure. `onConnected` runs once the
// server answered 200. Cancelling `ctx` ends the connection at once, even
// while the server sends nothing. Only http and https are spoken. URLs in the
// returned errors carry no query, since these errors are logged.
[[nodiscard]] std::optional<webshell::Error> OpenSseStream(const webshell::Context& ctx,
                                                           const std::string& url, const std::string& token,
                                                           const SseEventHandler& onEvent,
                                                           const std::function<void()>& onConnected,
                                                           std::chrono::nanoseconds idleTimeout);

}  // namespace virelant::services
