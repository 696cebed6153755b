/*
 * Converts the HTTP records to and from JSON, with headers as an object of name and text pairs.
 */
#include "host/dtos/http_request.h"

#include <nlohmann/json.hpp>

#include "host/dtos/json_fields.h"

namespace virelant::dtos {

void to_json(nlohmann::json& j, const HttpRequestConfig& c) {
    j = nlohmann::json{{"method", c.Method}, {"url", c.URL}, {"headers", c.Headers}, {"body", c.Body}};
}

void from_json(const nlohmann::json& j, HttpRequestConfig& c) {
    // Without this reset, keys the page omits would leave earlier values in a reused record.
    c = {};
    detail::readField(j, "method", c.Method);
    detail::readField(j, "url", c.URL);
    // A key of the wrong type is not skipped: a header whose value is a number makes get_to throw.
    detail::readField(j, "headers", c.Headers);
    detail::readField(j, "body", c.Body);
}

void to_json(nlohmann::json& j, const HttpResponseData& r) {
    j = nlohmann::json{{"status", r.Status}, {"headers", r.Headers}, {"body", r.Body}};
}

void from_json(const nlohmann::json& j, HttpResponseData& r) {
    r = {};
    detail::readField(j, "status", r.Status);
    detail::readField(j, "headers", r.Headers);
    detail::readField(j, "body", r.Body);
}

}  // namespace virelant::dtos
