/*
 * Runs the reconnecting loop RunSseStream against a scripted loopback server and checks which
 * states, errors and pauses it reports. LoopRun puts a fixed random number, a manual clock and a
 * recording sleep in the loop's hooks, so a retry series adding up to 91 s runs without those
 * waits. The loop works on its own thread and its callbacks append to vectors under one mutex; the
 * tests read them after run() has returned. The cancellation test passes no hooks and synchronises
 * through a promise instead, and the last test calls the backoff calculation directly.
 */
#include "host/services/sse/sse_loop.h"

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/services/sse/sse_stream.h"
#include "tests/services/sse_server.h"
#include "webshell/context.h"

namespace virelant::services {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using webshell::Context;

// Runs the loop with recorded states and errors, a fixed random number, a
// clock that only moves when told, and pauses that are recorded instead of
// waited; after `attempts` pauses the loop is stopped.
class LoopRun {
public:
    // `attempts` counts pauses, not requests. A large value such as 100 keeps the sleep hook from
    // ending the loop, so a test can show that the loop stopped for a reason of its own.
    LoopRun(double random, int attempts) : random_(random), attempts_(attempts) {}

    // Blocks until the loop has ended. The recorded vectors and the clock are not reset, so one
    // object serves one run: a second would find the pause count already reached and stop at its
    // first pause.
    void run(const std::string& url, nanoseconds idle = nanoseconds(0)) {
        SseRunHooks hooks;
        hooks.random = [this] { return random_; };
        hooks.now = [this] {
            std::lock_guard lock(mu_);
            return now_;
        };
        hooks.sleep = [this](const Context&, nanoseconds delay) {
            std::lock_guard lock(mu_);
            delays.push_back(delay);
            // The pause is recorded before it is counted, and false ends the loop. With 7 attempts
            // the seventh delay is still stored, then the loop stops, giving seven requests and
            // seven delays.
            return static_cast<int>(delays.size()) < attempts_;
        };
        // The task uses `hooks`, `url` and `idle` by reference. That holds because the future of
        // std::async waits for the task in its destructor, and `pending` is destroyed before
        // `hooks`.
        auto pending = std::async(std::launch::async, [&] {
            RunSseStream(
                ctx_, url, "tok", nullptr,
                [this](std::string_view state) {
                    std::lock_guard lock(mu_);
                    states.emplace_back(state);
                    // The callback runs with mu_ held and the mutex is not recursive, so it must
                    // use advanceLocked() and must not take the lock again.
                    if (state == kSseConnected && onConnected) {
                        onConnected();
                    }
                },
                [this](const webshell::Error& e) {
                    std::lock_guard lock(mu_);
                    errors.push_back(e);
                },
                nanoseconds(0), nanoseconds(0), nanoseconds(0), idle, hooks);
        });
        // On a timeout the context has to be cancelled before the scope ends, or the destructor of
        // `pending` would wait for a loop that nobody stops.
        if (pending.wait_for(seconds(10)) != std::future_status::ready) {
            ctx_.cancel();
            ADD_FAILURE() << "the loop did not stop by itself";
        }
    }

    // Moves the clock on; called with the lock held (from onConnected).
    void advanceLocked(nanoseconds by) { now_ += by; }

    std::function<void()> onConnected;
    std::vector<std::string> states;
    std::vector<webshell::Error> errors;
    std::vector<nanoseconds> delays;

private:
    Context ctx_ = Context::background().withCancel();
    double random_;
    int attempts_;
    std::mutex mu_;
    std::chrono::steady_clock::time_point now_{};
};

TEST(RunSseStream, RefusedTokenStopsWithoutRetry) {
    for (const int status : {401, 403}) {
        testing::SseServer server({status, ""});
        LoopRun loop(0.0, 100);
        loop.run(server.url());
        EXPECT_EQ(loop.states, (std::vector<std::string>{"connecting", "unauthorized"}));
        ASSERT_EQ(loop.errors.size(), 1U);
        EXPECT_TRUE(loop.errors[0].is(kSseUnauthorized));
        EXPECT_TRUE(loop.delays.empty());
        EXPECT_EQ(server.requests(), 1);
    }
}

TEST(RunSseStream, FailuresAreRetriedWithGrowingDelays) {
    struct Case {
        double random;
        std::vector<milliseconds> expected;
    };
    // The delay doubles from 1 s and is capped at 30 s before the jitter is added. With 0.5 the
    // extra share is 0.5 * 20 % = 10 %, so 16 s becomes 17.6 s and the capped 30 s becomes 33 s,
    // above the cap.
    const std::vector<Case> cases = {
        {0.0, {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16), seconds(30), seconds(30)}},
        // The jitter adds the random share of 20 %.
        {0.5,
         {milliseconds(1100), milliseconds(2200), milliseconds(4400), milliseconds(8800), milliseconds(17600),
          milliseconds(33000), milliseconds(33000)}},
    };
    for (const auto& c : cases) {
        testing::SseServer server({500, "boom"});
        LoopRun loop(c.random, 7);
        loop.run(server.url());
        EXPECT_EQ(loop.delays, std::vector<nanoseconds>(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(server.requests(), 7);
        ASSERT_EQ(loop.errors.size(), 7U);
        EXPECT_EQ(loop.errors[0].message(), "sse: unexpected status 500 from " + server.url());
        EXPECT_EQ(loop.states.front(), "connecting");
        // One "connecting" for the first try plus one "reconnecting" for each of the seven
        // failures.
        EXPECT_EQ(loop.states.size(), 8U);
        EXPECT_EQ(loop.states.back(), "reconnecting");
    }
}

TEST(RunSseStream, JitterStaysBelowTwentyPercent) {
    testing::SseServer server({500, ""});
    // A value just under 1 gives almost the full share: 1 s becomes 1.1999998 s, still below the
    // 1.2 s limit.
    LoopRun loop(0.999999, 3);
    loop.run(server.url());
    const std::vector<nanoseconds> base = {seconds(1), seconds(2), seconds(4)};
    ASSERT_EQ(loop.delays.size(), base.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        EXPECT_GT(loop.delays[i], base[i]);
        EXPECT_LT(loop.delays[i], base[i] * 12 / 10);
    }
}

TEST(RunSseStream, StableConnectionStartsTheSeriesAgain) {
    struct Case {
        const char* name;
        bool lastsLong;
        std::vector<nanoseconds> expected;
    };
    // Both cases pause 1 s and 2 s after the first two failures. When the connection counts as
    // stable, its end restarts the series at 1 s and the next failure gives 2 s; otherwise the
    // series goes on with 4 s and 8 s.
    const std::vector<Case> cases = {
        {"up for the stable time", true, {seconds(1), seconds(2), seconds(1), seconds(2)}},
        {"dropped at once", false, {seconds(1), seconds(2), seconds(4), seconds(8)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two failures, a connection the server ends at once, then failures again.
        testing::SseServer server({500, ""});
        server.script({{500, ""}, {500, ""}, {200, ""}});
        LoopRun loop(0.0, 4);
        if (c.lastsLong) {
            // The manual clock jumps 30 s inside the "connected" callback, so the connection looks
            // long-lived although the server ends it at once.
            loop.onConnected = [&] { loop.advanceLocked(seconds(30)); };
        }
        loop.run(server.url());
        EXPECT_EQ(loop.delays, c.expected);
        EXPECT_EQ(loop.states, (std::vector<std::string>{"connecting", "reconnecting", "reconnecting",
                                                         "connected", "reconnecting", "reconnecting"}));
        ASSERT_GE(loop.errors.size(), 3U);
        // The third error belongs to the 200 reply: the loop reports even an orderly end by the
        // server as an error and retries.
        EXPECT_EQ(loop.errors[2].message(), "sse: stream closed by the server");
    }
}

TEST(RunSseStream, SilenceIsReportedAsALostConnection) {
    testing::SseServer server({200, "", true});
    LoopRun loop(0.0, 1);
    // The 100 ms pass in real time. The manual clock stands still here, so noticing silence cannot
    // depend on it.
    loop.run(server.url(), milliseconds(100));
    ASSERT_EQ(loop.errors.size(), 1U);
    EXPECT_TRUE(loop.errors[0].is(kSseSilence));
    EXPECT_EQ(loop.states, (std::vector<std::string>{"connecting", "connected", "reconnecting"}));
}

TEST(RunSseStream, ReportsNothingOnceCancelled) {
    testing::SseServer server({200, "", true});
    const Context ctx = Context::background().withCancel();
    const webshell::CancelOnExit release{ctx};
    std::mutex mu;
    std::vector<std::string> states;
    std::vector<std::string> errors;
    std::promise<void> connected;
    auto pending = std::async(std::launch::async, [&] {
        RunSseStream(
            ctx, server.url(), "tok", nullptr,
            [&](std::string_view state) {
                std::lock_guard lock(mu);
                states.emplace_back(state);
                if (state == kSseConnected) {
                    // A promise can be set once; a second "connected" would throw, which fits a
                    // test that expects a single connection.
                    connected.set_value();
                }
            },
            [&](const webshell::Error& e) {
                std::lock_guard lock(mu);
                errors.push_back(e.message());
            },
            nanoseconds(0), nanoseconds(0), nanoseconds(0), nanoseconds(0));
    });
    // Cancelling only after the connection is up makes the test cover an open stream, not a
    // connection attempt.
    ASSERT_EQ(connected.get_future().wait_for(seconds(10)), std::future_status::ready);
    ctx.cancel();
    ASSERT_EQ(pending.wait_for(seconds(5)), std::future_status::ready);
    std::lock_guard lock(mu);
    // Cancellation adds neither a "reconnecting" state nor an error, unlike a stream ended by the
    // server.
    EXPECT_EQ(states, (std::vector<std::string>{"connecting", "connected"}));
    EXPECT_TRUE(errors.empty());
}

TEST(SseBackoff, DoublesUpToTheCap) {
    // Attempts count from zero: attempt 4 gives 16 s, and attempt 5 would give 32 s but is capped
    // at 30 s. Attempt 1000 shows that the doubling must not overflow the 64-bit nanosecond count.
    const std::vector<std::pair<int, nanoseconds>> cases = {
        {0, seconds(1)}, {1, seconds(2)}, {4, seconds(16)}, {5, seconds(30)}, {1000, seconds(30)},
    };
    for (const auto& [attempt, expected] : cases) {
        EXPECT_EQ(sseBackoff(attempt, seconds(1), seconds(30)), expected) << attempt;
    }
    // A first delay above the cap is cut as well: 50 s gives 30 s.
    EXPECT_EQ(sseBackoff(3, seconds(50), seconds(30)), seconds(30));
}

}  // namespace
}  // namespace virelant::services
