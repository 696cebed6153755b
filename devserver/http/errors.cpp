/*
 * Builds the error values that handlers return and turns them into JSON bodies. The named
 * factories go through with_status, which derives the title from the status, so the two agree;
 * those that accept a field fill it in afterwards.
 */
#include "devserver/http/errors.h"

#include <utility>

namespace devserver {

nlohmann::json ApiError::to_json() const {
    nlohmann::json body = {{"status", status}, {"title", title}, {"message", message}};
    // Clients see no "field" key at all, rather than an empty string, when no input is to blame.
    if (!field.empty()) {
        body["field"] = field;
    }
    return body;
}

std::string status_title(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            // Statuses without an entry are split by class: 507 gives "Server Error" and 418 gives
            // "Error".
            return status >= 500 ? "Server Error" : "Error";
    }
}

ApiError ApiError::with_status(int status, std::string message) {
    // The values follow the declaration order of ApiError's members. Title, message and field are
    // all strings, so reordering them there would still compile but mix them up here.
    return ApiError{status, status_title(status), std::move(message), {}};
}

ApiError ApiError::bad_request(std::string message, std::string field) {
    auto error = with_status(400, std::move(message));
    error.field = std::move(field);
    return error;
}

ApiError ApiError::unauthorized(std::string message) {
    return with_status(401, std::move(message));
}

ApiError ApiError::forbidden(std::string message) {
    return with_status(403, std::move(message));
}

ApiError ApiError::not_found(std::string message) {
    return with_status(404, std::move(message));
}

ApiError ApiError::conflict(std::string message, std::string field) {
    auto error = with_status(409, std::move(message));
    error.field = std::move(field);
    return error;
}

ApiError ApiError::unprocessable(std::string message, std::string field) {
    // A 422 is for input that was read but does not hold up, such as a missing event name.
    auto error = with_status(422, std::move(message));
    error.field = std::move(field);
    return error;
}

ApiError ApiError::internal(std::string message) {
    return with_status(500, std::move(message));
}

}  // namespace devserver
