#pragma once

#include <cstdint>
#include <variant>

#include <nlohmann/json.hpp>

#include "devserver/errors.h"

namespace devserver {

// What the controls that force the next answers of a route take: an error status and how
// many requests it applies to.
struct ForcedStatus {
    std::int64_t status = 0;
    std::int64_t count = 1;
};

// Reads {status, count?} (status 400 to 599, count 0 to 1000, default 1).
std::variant<ForcedStatus, ApiError> forced_status(const nlohmann::json& body);

}  // namespace devserver
