#pragma once

#include <atomic>
#include <cstdint>

namespace devserver {

// What the auth test controls change while the stand-in runs, and what they count.
struct AuthControls {
    std::atomic<std::int64_t> token_lifetime_s{900};
    std::atomic<std::int64_t> refresh_requests{0};
    std::atomic<bool> refuse_next_refresh{false};
};

}  // namespace devserver
