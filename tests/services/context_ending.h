// The check every transfer shares: closing the window must not wait for a
// server that never answers, because the end of the context ends the call.
#pragma once

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "webshell/context.h"

namespace virelant::testing {

// Runs `call(ctx)` on a thread of its own twice: with `ctx` cancelled before
// the call starts, and cancelled while the call waits (it must still be
// waiting 300 ms in). Each time the call must return within five seconds, far
// below its own limit, so only the context can have ended it; `check` judges
// what it returned.
template <typename Call, typename Check>
void expectEndedByItsContext(const Call& call, const Check& check) {
    struct Case {
        const char* name;
        bool cancelFirst;
    };
    for (const Case c : {Case{"while waiting for the answer", false}, Case{"before it starts", true}}) {
        SCOPED_TRACE(c.name);
        const webshell::Context app = webshell::Context::background().withCancel();
        const webshell::CancelOnExit release{app};
        if (c.cancelFirst) {
            app.cancel();
        }
        auto pending = std::async(std::launch::async, [&] { return call(app); });
        if (!c.cancelFirst) {
            EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
            app.cancel();
        }
        ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        check(pending.get());
    }
}

}  // namespace virelant::testing
