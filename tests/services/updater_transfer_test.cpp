// The updater's GET ends with its context: the shell waits for running calls
// at shutdown, so a server that never answers must not hold up the exit.
#include <chrono>

#include <gtest/gtest.h>

#include "tests/services/context_ending.h"
#include "tests/support/test_support.h"
#include "webshell/updater/transfer.h"

namespace webshell::updater {
namespace {

TEST(UpdaterTransfer, EndsWhenTheContextEnds) {
    const virelant::testing::SilentListener silent;
    const TransferOptions options{true, 0, std::chrono::seconds(20)};
    virelant::testing::expectEndedByItsContext(
        [&](const Context& app) {
            return fetch(app, silent.url("/feed.json"), options,
                         [](const char*, std::size_t) { return true; });
        },
        [](const std::optional<Error>& failed) {
            ASSERT_TRUE(failed.has_value());
            EXPECT_EQ(failed->message(), "updater: transfer cancelled");
            EXPECT_TRUE(failed->is(kCanceled));
        });
}

}  // namespace
}  // namespace webshell::updater
