#include "host/services/sse/sse_loop.h"

#include <mutex>
#include <optional>
#include <random>

#include "host/services/sse/sse_stream.h"

namespace virelant::services {
namespace {

using std::chrono::nanoseconds;

nanoseconds orDefault(nanoseconds value, nanoseconds fallback) {
    return value.count() > 0 ? value : fallback;
}

double realRandom() {
    static std::mutex mu;
    static std::mt19937_64 engine{std::random_device{}()};
    static std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::lock_guard lock(mu);
    return unit(engine);
}

bool realSleep(const webshell::Context& ctx, nanoseconds delay) {
    return !ctx.waitFor(delay);
}

}  // namespace

nanoseconds sseBackoff(int attempt, nanoseconds initial, nanoseconds max) {
    nanoseconds delay = initial;
    for (int i = 0; i < attempt && delay < max; ++i) {
        // Doubling past `max` ends at `max` anyway; this form cannot overflow.
        delay = delay >= max - delay ? max : delay * 2;
    }
    return std::min(delay, max);
}

void RunSseStream(const webshell::Context& ctx, const std::string& url, const std::string& token,
                  const SseEventHandler& onEvent, const SseStatusHandler& onStatus,
                  const SseErrorHandler& onError, nanoseconds initialBackoff, nanoseconds maxBackoff,
                  nanoseconds stableAfter, nanoseconds idleTimeout, const SseRunHooks& hooks) {
    initialBackoff = orDefault(initialBackoff, kSseInitialBackoff);
    maxBackoff = orDefault(maxBackoff, kSseMaxBackoff);
    stableAfter = orDefault(stableAfter, kSseStableAfter);
    idleTimeout = orDefault(idleTimeout, kSseIdleTimeout);
    using Sleep = std::function<bool(const webshell::Context&, nanoseconds)>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    const std::function<double()> random = hooks.random ? hooks.random : realRandom;
    const Sleep sleep = hooks.sleep ? hooks.sleep : Sleep(realSleep);
    const Now now = hooks.now ? hooks.now : Now([] { return std::chrono::steady_clock::now(); });

    const auto report = [&](std::string_view state) {
        if (onStatus && !ctx.cancelled()) {
            onStatus(state);
        }
    };

    report(kSseConnecting);
    int attempt = 0;
    while (!ctx.cancelled()) {
        std::optional<std::chrono::steady_clock::time_point> connectedAt;
        const auto err = OpenSseStream(
            ctx, url, token, onEvent,
            [&] {
                connectedAt = now();
                report(kSseConnected);
            },
            idleTimeout);
        if (ctx.cancelled()) {
            return;
        }
        if (err && err->is(kSseUnauthorized)) {
            if (onError) {
                onError(*err);
            }
            report(kSseUnauthorizedState);
            return;
        }
        if (onError) {
            onError(err.value_or(webshell::Error("sse: stream closed by the server")));
        }
        if (connectedAt && now() - *connectedAt >= stableAfter) {
            attempt = 0;
        }
        report(kSseReconnecting);

        nanoseconds delay = sseBackoff(attempt, initialBackoff, maxBackoff);
        delay +=
            nanoseconds(static_cast<nanoseconds::rep>(static_cast<double>(delay.count()) * 0.2 * random()));
        if (!sleep(ctx, delay)) {
            return;
        }
        ++attempt;
    }
}

}  // namespace virelant::services
