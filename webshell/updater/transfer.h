// One GET for the updater (the feed, a release file), ended at once when its
// context is cancelled: the shell waits for running calls at shutdown, so a
// download must not outlive the window by more than a moment.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "webshell/context.h"
#include "webshell/error.h"

namespace webshell::updater {

struct TransferOptions {
    bool allowLoopbackHttp = false;
    // A body longer than this ends the transfer with an error.
    std::uint64_t maxBytes = 0;
    std::chrono::milliseconds timeLimit{std::chrono::seconds(30)};
};

// Receives the body in pieces; returning false stops the transfer.
using BodySink = std::function<bool(const char* data, std::size_t size)>;

// Fetches `url`; fails with "updater: ..." texts (transport, status, size).
[[nodiscard]] std::optional<Error> fetch(const Context& ctx, const std::string& url,
                                         const TransferOptions& options, const BodySink& sink);

}  // namespace webshell::updater
