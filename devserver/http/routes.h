#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

    // The one permission check of every route ("READ", "CREATE", ...).
    bool has_permission(std::string_view permission) const;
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

// A request's body as it streams in. httplib hands bodies over through a reader, so a
// body is held only up to its limit; beyond, it is read and dropped up to
// kDiscardLimit more bytes (so the refusal reaches the client on a healthy
// connection), and past that the connection is ended instead of read further.
inline constexpr std::size_t kDiscardLimit = 16 * 1024 * 1024;

class BodySource {
public:
    // `reader` is none for methods without a body (GET, HEAD, OPTIONS).
    BodySource(const httplib::Request& req, const httplib::ContentReader* reader)
        : req_(req), reader_(reader) {}

    // The whole body when it is at most `limit` bytes; 413 otherwise. A request with
    // neither Content-Length nor Transfer-Encoding has an empty body, as HTTP says.
    Result<std::string, ApiError> read(std::size_t limit);

    // Reads and drops a body nobody read (a refusal before reading), up to
    // kDiscardLimit bytes. False when part of the body is still on the connection: it
    // cannot carry another request and must be closed.
    bool finish();

private:
    bool announces_body() const;
    bool has_transfer_coding() const;
    // Passes the body through: the first `keep` bytes into `body` (when given), up to
    // kDiscardLimit more dropped, with `exceeded` set; false when it stopped early.
    bool pass(std::size_t keep, std::string* body, bool& exceeded);

    const httplib::Request& req_;
    const httplib::ContentReader* reader_;
    bool consumed_ = false;
    bool broken_ = false;  // reading stopped in the middle of the body
};

struct RequestContext {
    const httplib::Request& req;
    httplib::Response& res;
    std::map<std::string, std::string> params;  // the {name} segments of the route
    std::optional<AuthUser> user;               // set on routes that need a bearer token
    nlohmann::json body;                        // null when the request had none
    BodySource* source = nullptr;               // for BodyFormat::Raw routes, which read their own

    // Raw routes: the body, refused with 413 beyond `limit` bytes.
    Result<std::string, ApiError> read_body(std::size_t limit) const { return source->read(limit); }

    const std::string& param(const std::string& name) const { return params.at(name); }
    std::optional<std::string> query(const std::string& name) const;
    const AuthUser& auth() const { return *user; }
};

enum class Access {
    Public,  // no token needed
    User,    // a valid bearer token
};

// How the router treats a request body: JSON of at most kJsonBodyLimit bytes and
// kJsonDepthLimit levels parsed into RequestContext::body (413 when larger, 400 when it
// is not JSON or nests deeper), or left to the handler to read with its own limit
// (the object store's PUT).
inline constexpr std::size_t kJsonBodyLimit = 1024 * 1024;
inline constexpr int kJsonDepthLimit = 64;

enum class BodyFormat {
    Json,
    Raw,
};

using Handler = std::function<Reply(RequestContext&)>;
using Authenticator = std::function<Result<AuthUser, ApiError>(const httplib::Request&)>;

// Method + path pattern ("/notifications/{id}/read") to handler. httplib 0.11 has no
// path parameters, so every request goes through one catch-all and is matched here.
class Router {
public:
    void set_authenticator(Authenticator authenticate) { authenticate_ = std::move(authenticate); }
    void add(std::string method, const std::string& pattern, Access access, Handler handler,
             BodyFormat body = BodyFormat::Json);

    // `reader` is httplib's body reader of the request, none for methods without a body.
    // Answers false when part of the body is still on the connection (see
    // BodySource::finish), so the connection must close after the answer.
    bool dispatch(const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader* reader = nullptr) const;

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

void write_reply(httplib::Response& res, Reply reply);

// A JSON outcome as the reply: the value with `status`, or the error.
Reply reply_of(Result<nlohmann::json, ApiError> outcome, int status = 200);

// `handler` for users holding `permission`; anyone else gets 403 with `refusal`.
Handler requiring(std::string permission, std::string refusal, Handler handler);

// Small readers for JSON bodies that answer a field-blaming error instead of throwing.
Result<std::string, ApiError> required_string(const nlohmann::json& body, const char* field,
                                              const std::string& message);
std::optional<std::string> optional_string(const nlohmann::json& body, const char* field);
std::optional<std::int64_t> optional_integer(const nlohmann::json& body, const char* field);
// A boolean field: none when absent, 422 naming the field when present but not a boolean.
Result<std::optional<bool>, ApiError> optional_boolean(const nlohmann::json& body, const char* field);

// Parses a JSON body, refusing (400) text that is not JSON or nests deeper than
// `max_depth` arrays and objects: deep values would exhaust the stack wherever they
// are walked recursively (printing, comparing).
Result<nlohmann::json, ApiError> parse_json_body(std::string_view text, int max_depth = kJsonDepthLimit);

}  // namespace devserver
