#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "devserver/http/errors.h"

namespace devserver {

// The signed-in user behind a request's bearer token.
struct AuthUser {
    std::string id;
    std::string tenant_id;
    std::string user_name;
    std::string role;
    std::vector<std::string> permissions;
};

// What a handler answers. A handler that wrote the response itself (an event stream)
// answers streamed().
struct Reply {
    int status = 200;
    std::optional<nlohmann::json> body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool written_by_handler = false;

    static Reply json(nlohmann::json body, int status = 200) {
        return Reply{status, std::move(body), {}, false};
    }
    static Reply no_content() { return Reply{204, std::nullopt, {}, false}; }
    static Reply error(const ApiError& e) { return Reply{e.status, e.to_json(), {}, false}; }
    static Reply streamed() { return Reply{200, std::nullopt, {}, true}; }
    Reply& header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

struct RequestContext {
    const httplib::Request& req;
    httplib::Response& res;
    std::map<std::string, std::string> params;  // the {name} segments of the route
    std::optional<AuthUser> user;               // set on routes that need a bearer token
    nlohmann::json body;                        // null when the request had none

    const std::string& param(const std::string& name) const { return params.at(name); }
    std::optional<std::string> query(const std::string& name) const;
    const AuthUser& auth() const { return *user; }
};

enum class Access {
    Public,  // no token needed
    User,    // a valid bearer token
};

// How the router treats a request body: JSON parsed into RequestContext::body (400 when
// it is not JSON), or left to the handler as it came (the object store's PUT).
enum class BodyFormat {
    Json,
    Raw,
};

using Handler = std::function<Reply(RequestContext&)>;
using Authenticator = std::function<std::variant<AuthUser, ApiError>(const httplib::Request&)>;

// Method + path pattern ("/notifications/{id}/read") to handler. httplib 0.11 has no
// path parameters, so every request goes through one catch-all and is matched here.
class Router {
public:
    void set_authenticator(Authenticator authenticate) { authenticate_ = std::move(authenticate); }
    void add(std::string method, const std::string& pattern, Access access, Handler handler,
             BodyFormat body = BodyFormat::Json);

    void dispatch(const httplib::Request& req, httplib::Response& res) const;

private:
    struct Segment {
        std::string text;
        bool is_param = false;
    };
    struct Route {
        std::string method;
        std::vector<Segment> segments;
        Access access;
        Handler handler;
        BodyFormat body;
    };

    static std::vector<std::string> split_path(const std::string& path);
    static bool match(const Route& route, const std::vector<std::string>& parts,
                      std::map<std::string, std::string>& params);

    std::vector<Route> routes_;
    Authenticator authenticate_;
};

void write_reply(httplib::Response& res, const Reply& reply);

// Small readers for JSON bodies that answer a field-blaming error instead of throwing.
std::variant<std::string, ApiError> required_string(const nlohmann::json& body, const char* field,
                                                    const std::string& message);
std::optional<std::string> optional_string(const nlohmann::json& body, const char* field);
std::optional<std::int64_t> optional_integer(const nlohmann::json& body, const char* field);

}  // namespace devserver
