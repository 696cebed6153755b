/*
 * Checks that ending a Context reaches everything derived from it and nothing above or beside it,
 * whether it ends by cancel() or by a deadline. The reason is read through err(). The callback
 * tests cover the registration that onCancel() returns: its lifetime decides whether a callback
 * may still run.
 */
#include "webshell/context.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using webshell::Context;

TEST(Context, CancellingAParentEndsItsDescendantsOnly) {
    const Context root = Context::background();
    const Context app = root.withCancel();
    const Context stream = app.withCancel();
    const Context connection = stream.withCancel();
    // The tree is root, then app, then stream and sibling, with connection below stream.
    const Context sibling = app.withCancel();

    stream.cancel();
    EXPECT_TRUE(stream.cancelled());
    EXPECT_TRUE(connection.cancelled());
    EXPECT_FALSE(app.cancelled());
    EXPECT_FALSE(sibling.cancelled());
    EXPECT_TRUE(webshell::is(connection.err(), webshell::kCanceled));

    app.cancel();
    EXPECT_TRUE(sibling.cancelled());
    EXPECT_FALSE(root.cancelled());
    // A child made from an ended context is born ended.
    EXPECT_TRUE(app.withCancel().cancelled());
}

TEST(Context, DeadlineEndsTheChildWithDeadlineExceeded) {
    const Context app = Context::background().withCancel();
    const Context limited = app.withTimeout(20ms);
    // This child sets no timeout of its own, so its deadline and its reason can come only from
    // limited.
    const Context inner = limited.withCancel();
    ASSERT_TRUE(inner.deadline().has_value());
    // The 5 seconds are just an upper bound. The wait returns true once the 20 ms deadline has
    // passed.
    EXPECT_TRUE(inner.waitFor(5s));
    EXPECT_TRUE(webshell::is(limited.err(), webshell::kDeadlineExceeded));
    EXPECT_TRUE(webshell::is(inner.err(), webshell::kDeadlineExceeded));
    EXPECT_FALSE(app.cancelled());
}

TEST(Context, OnCancelRunsOnceAndNotAfterItsRegistrationEnds) {
    const Context ctx = Context::background().withCancel();
    std::atomic<int> kept{0};
    std::atomic<int> dropped{0};
    // The registration must be kept in a variable, since destroying it withdraws the callback.
    auto keep = ctx.onCancel([&] { ++kept; });
    {
        auto gone = ctx.onCancel([&] { ++dropped; });
    }
    std::thread other([&] { ctx.cancel(); });
    other.join();
    ctx.cancel();
    EXPECT_EQ(kept.load(), 1);
    EXPECT_EQ(dropped.load(), 0);

    // Registering on an ended context runs the callback at once.
    int late = 0;
    auto reg = ctx.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1);
}

}  // namespace

namespace {

TEST(Context, DroppingARegistrationWaitsForItsRunningCallback) {
    const webshell::Context ctx = webshell::Context::background().withCancel();
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    auto reg = std::make_unique<webshell::Context::Registration>(ctx.onCancel([&] {
        started = true;
        // Holds the callback open long enough that a reset which did not wait would return with
        // finished still false.
        std::this_thread::sleep_for(50ms);
        finished = true;
    }));
    std::thread canceller([&] { ctx.cancel(); });
    // Waits until the callback is running. An earlier reset could withdraw it before it started,
    // and finished would stay false.
    while (!started) {
        std::this_thread::yield();
    }
    reg.reset();  // must not return while the callback still runs
    EXPECT_TRUE(finished.load());
    canceller.join();
}

}  // namespace
