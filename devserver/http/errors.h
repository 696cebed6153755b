#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "devserver/common/result.h"

namespace devserver {

// A failed answer in the shape every client reads: {status, title, message, field}.
struct ApiError {
    int status = 500;
    std::string title;
    std::string message;
    std::string field;  // the input the failure blames; left out of the body when empty

    nlohmann::json to_json() const;

    static ApiError bad_request(std::string message, std::string field = {});
    static ApiError unauthorized(std::string message);
    static ApiError forbidden(std::string message);
    static ApiError not_found(std::string message);
    static ApiError conflict(std::string message, std::string field = {});
    static ApiError unprocessable(std::string message, std::string field = {});
    static ApiError internal(std::string message);
    static ApiError with_status(int status, std::string message);
};

// The standard reason phrase, used as the error title.
std::string status_title(int status);

}  // namespace devserver
