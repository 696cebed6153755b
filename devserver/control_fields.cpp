/*
 * Turns a control request's JSON body into a checked status and count, or an error naming the bad
 * field.
 */
#include "devserver/control_fields.h"

#include "devserver/routes.h"

namespace devserver {

std::variant<ForcedStatus, ApiError> forced_status(const nlohmann::json& body) {
    const auto status = optional_integer(body, "status");
    if (!status || *status < 400 || *status > 599) {
        return ApiError::unprocessable("status debe estar entre 400 y 599", "status");
    }
    // Without a count the status applies once; zero is valid too.
    const auto count = optional_integer(body, "count").value_or(1);
    if (count < 0 || count > 1000) {
        return ApiError::unprocessable("count no es válido", "count");
    }
    return ForcedStatus{*status, count};
}

}  // namespace devserver
