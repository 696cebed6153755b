// The records of an HTTP request sent on the page's behalf.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace virelant::dtos {

struct HttpRequestConfig {
    std::string Method;                          // empty means GET
    std::string URL;                             // absolute URL
    std::map<std::string, std::string> Headers;  // request headers
    std::string Body;                            // empty for no body
};

struct HttpResponseData {
    int Status = 0;
    std::map<std::string, std::string> Headers;  // one text per canonical name
    std::string Body;
};

void to_json(nlohmann::json& j, const HttpRequestConfig& c);
void from_json(const nlohmann::json& j, HttpRequestConfig& c);
void to_json(nlohmann::json& j, const HttpResponseData& r);
void from_json(const nlohmann::json& j, HttpResponseData& r);

}  // namespace virelant::dtos
