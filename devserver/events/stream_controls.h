#pragma once

#include <atomic>
#include <cstdint>

#include "devserver/common/forced_answers.h"

namespace devserver {

// What the event-stream test controls change while the stand-in runs, and what they count.
struct StreamControls {
    std::atomic<std::int64_t> requests{0};
    ForcedAnswers forced;  // stream requests answered with an error status instead
};

}  // namespace devserver
