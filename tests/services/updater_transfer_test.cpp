// The updater's GET ends with its context: the shell waits for running calls
// at shutdown, so a server that never answers must not hold up the exit.
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "webshell/updater/transfer.h"

namespace webshell::updater {
namespace {

TEST(UpdaterTransfer, EndsWhenTheContextEnds) {
    const virelant::testing::SilentListener silent;
    struct Case {
        const char* name;
        bool cancelFirst;
    };
    for (const Case c : {Case{"while waiting for the answer", false}, Case{"before it starts", true}}) {
        SCOPED_TRACE(c.name);
        const Context app = Context::background().withCancel();
        const CancelOnExit release{app};
        if (c.cancelFirst) {
            app.cancel();
        }
        const TransferOptions options{true, 0, std::chrono::seconds(20)};
        auto pending = std::async(std::launch::async, [&] {
            return fetch(app, silent.url("/feed.json"), options, [](const char*, std::size_t) { return true; });
        });
        if (!c.cancelFirst) {
            EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
            app.cancel();
        }
        // Far below the transfer's own limit: only the context can end it this soon.
        ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const auto failed = pending.get();
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->message(), "updater: transfer cancelled");
        EXPECT_TRUE(failed->is(kCanceled));
    }
}

}  // namespace
}  // namespace webshell::updater
