/*
 * Checks the JSON bodies of the /__control routes and turns them into values the routes can use.
 * named_user(), named_tenant() and read_hold() hand back a Result whose error the caller can
 * answer with, while force_next() and set_seconds() build the whole reply and echo what they
 * stored. Both of these store only after their checks have passed, so a refused request leaves the
 * earlier setting in place.
 */
#include "devserver/controls/control_requests.h"

namespace devserver {

// `path` comes without the prefix and needs its own leading slash: "/x" is registered as
// "/__control/x".
void add_control(Router& router, const char* method, const std::string& path, Handler handler) {
    router.add(method, "/__control" + path, Access::Public, std::move(handler));
}

Reply force_next(ForcedAnswers& answers, const nlohmann::json& body) {
    const auto status = optional_integer(body, "status");
    if (!status || *status < 400 || *status > 599) {
        return Reply::error(ApiError::unprocessable("status debe estar entre 400 y 599", "status"));
    }
    // One request is forced when no count is read. A count of 0 is accepted and cancels what an
    // earlier call left, since ForcedAnswers::take() then returns nothing.
    const auto count = optional_integer(body, "count").value_or(1);
    if (count < 0 || count > 1000) {
        return Reply::error(ApiError::unprocessable("count no es válido", "count"));
    }
    answers.set(static_cast<int>(*status), static_cast<int>(count));
    return Reply::json({{"status", *status}, {"count", count}});
}

Reply set_seconds(std::atomic<std::int64_t>& target, const nlohmann::json& body) {
    const auto seconds = optional_integer(body, "seconds");
    // The bounds, both allowed, are one day below zero and 366 days above it.
    if (!seconds || *seconds < -86400 || *seconds > 366LL * 86400) {
        return Reply::error(ApiError::unprocessable("seconds debe ser un entero", "seconds"));
    }
    target.store(*seconds);
    return Reply::json({{"seconds", *seconds}});
}

Result<UserRecord, ApiError> named_user(Accounts& accounts, const nlohmann::json& body) {
    // userName wins when both are given: a name that matches nobody is an error, and userId is not
    // tried.
    if (const auto name = optional_string(body, "userName")) {
        if (auto user = accounts.find_by_name(*name)) {
            return *user;
        }
        return ApiError::not_found("Usuario no encontrado: " + *name);
    }
    if (const auto id = optional_string(body, "userId")) {
        if (auto user = accounts.find_by_id(*id)) {
            return *user;
        }
        return ApiError::not_found("Usuario no encontrado: " + *id);
    }
    return ApiError::unprocessable("Falta userName o userId", "userName");
}

Result<std::string, ApiError> named_tenant(Accounts& accounts, const nlohmann::json& body,
                                           const std::string& fallback,
                                           const std::optional<std::string>& user_name) {
    if (const auto tenant = optional_string(body, "tenantId")) {
        if (!accounts.tenant_exists(*tenant)) {
            return ApiError::not_found("Tenant no encontrado: " + *tenant);
        }
        return *tenant;
    }
    // Reached only without a tenantId. A `user_name` passed by the caller goes before the body's
    // userName, and `fallback` serves when there is neither.
    if (const auto name = user_name ? user_name : optional_string(body, "userName")) {
        const auto user = accounts.find_by_name(*name);
        if (!user) {
            return ApiError::not_found("Usuario no encontrado: " + *name);
        }
        return user->tenant_id;
    }
    return fallback;
}

Result<HoldRequest, ApiError> read_hold(const nlohmann::json& body) {
    // A missing holdMs passes the check and is handed on empty, not as 0.
    const auto hold = optional_integer(body, "holdMs");
    if (hold && (*hold < 0 || *hold > 600000)) {
        return ApiError::unprocessable("holdMs debe ser un entero entre 0 y 600000", "holdMs");
    }
    // Two layers: the outer one fails with an error to answer, the inner one is empty when no
    // value was given, which counts as false.
    const auto release = optional_boolean(body, "release");
    if (!release) {
        return release.error();
    }
    return HoldRequest{hold, release->value_or(false)};
}

// Without a "message" key the caller's `message` keeps its value; with one it is overwritten, even
// when optional_string() yields nothing.
void read_message(const nlohmann::json& body, std::optional<std::string>& message) {
    if (body.is_object() && body.contains("message")) {
        message = optional_string(body, "message");
    }
}

}  // namespace devserver
