/*
 * Takes a request from its path to a filled-in response. dispatch() looks for the route, checks
 * access, reads and parses the body if the route wants JSON, then runs the handler and writes its
 * reply. BodySource remembers across these steps whether the body was read to its end or given up,
 * and from that dispatch() tells its caller if the connection can carry another request. The
 * functions at the end check a body's nesting and take typed fields out of the parsed JSON.
 */
#include "devserver/http/routes.h"

#include <algorithm>
#include <exception>

#include "devserver/common/allocator.h"
#include "devserver/common/log.h"

namespace devserver {

// Compares whole names, with no wildcards; an empty list grants nothing.
bool AuthUser::has_permission(std::string_view permission) const {
    return std::find(permissions.begin(), permissions.end(), permission) != permissions.end();
}

// `status` counts on success only; a failure is built from its ApiError alone.
Reply reply_of(Result<nlohmann::json, ApiError> outcome, int status) {
    if (!outcome) {
        return Reply::error(outcome.error());
    }
    return Reply::json(std::move(*outcome), status);
}

// The check runs at each request, ahead of the wrapped handler. dispatch() fills in the user only
// on Access::User routes.
Handler requiring(std::string permission, std::string refusal, Handler handler) {
    return [permission = std::move(permission), refusal = std::move(refusal),
            handler = std::move(handler)](RequestContext& ctx) {
        if (!ctx.auth().has_permission(permission)) {
            return Reply::error(ApiError::forbidden(refusal));
        }
        return handler(ctx);
    };
}

// Tells an absent parameter from an empty one: "?q=" gives an empty string, not nullopt.
std::optional<std::string> RequestContext::query(const std::string& name) const {
    if (!req.has_param(name)) {
        return std::nullopt;
    }
    return req.get_param_value(name);
}

// Empty pieces are dropped, so "/a//b/" splits like "/a/b" and "/" gives no parts. After a
// trailing slash `start` equals the size, where find() reports npos and the loop ends.
std::vector<std::string> Router::split_path(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

void Router::add(std::string method, const std::string& pattern, Access access, Handler handler,
                 BodyFormat body) {
    Route route{std::move(method), {}, access, std::move(handler), body};
    for (auto& part : split_path(pattern)) {
        // "{id}" becomes a parameter called id; a bare "{}" is too short and stays literal text.
        if (part.size() > 2 && part.front() == '{' && part.back() == '}') {
            route.segments.push_back({part.substr(1, part.size() - 2), true});
        } else {
            route.segments.push_back({std::move(part), false});
        }
    }
    // Order counts: dispatch() takes the first route that fits, so "/a/new" has to be added before
    // "/a/{id}" for the same method, or it is never reached.
    routes_.push_back(std::move(route));
}

bool Router::match(const Route& route, const std::vector<std::string>& parts,
                   std::map<std::string, std::string>& params) {
    if (route.segments.size() != parts.size()) {
        return false;
    }
    // Collected aside so that `params` stays untouched when a later segment fails to match.
    std::map<std::string, std::string> found;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& segment = route.segments[i];
        if (segment.is_param) {
            found[segment.text] = parts[i];
        } else if (segment.text != parts[i]) {
            return false;
        }
    }
    params = std::move(found);
    return true;
}

void write_reply(httplib::Response& res, Reply reply) {
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        res.set_header(name, value);
    }
    if (reply.body) {
        // Serialised once, straight into the response (set_content would copy it), and
        // the tree let go before the answer is sent.
        res.body = reply.body->dump();
        reply.body.reset();
        note_answer_size(res.body.size());
        // httplib keeps headers in a multimap and set_header adds to it, so an earlier
        // Content-Type would otherwise be sent along with this one.
        const auto types = res.headers.equal_range("Content-Type");
        res.headers.erase(types.first, types.second);
        res.set_header("Content-Type", "application/json");
    }
}

bool BodySource::has_transfer_coding() const {
    return req_.has_header("Transfer-Encoding");
}

bool BodySource::announces_body() const {
    // Any transfer coding is read until it ends (httplib reads a chunked body by its
    // chunks, another one until the connection closes); without one, the length says.
    return reader_ != nullptr &&
           (has_transfer_coding() || req_.get_header_value<std::uint64_t>("Content-Length") > 0);
}

// Runs the reader over the body, appending to `body` (null drops everything) while the total is
// within `keep`; a body of exactly `keep` bytes still fits. The piece that crosses the limit is
// dropped whole, so `body` is a mere fragment once `exceeded` is set.
bool BodySource::pass(std::size_t keep, std::string* body, bool& exceeded) {
    std::size_t seen = 0;
    const bool complete = (*reader_)([&](const char* data, std::size_t size) {
        seen += size;
        if (seen > keep) {
            exceeded = true;
            // Past the limit, bytes are only counted. Up to kDiscardLimit of them are read so the
            // connection can be kept; beyond that, false stops the reader and the pass ends
            // incomplete.
            return seen - keep <= kDiscardLimit;
        }
        if (body != nullptr) {
            body->append(data, size);
        }
        return true;
    });
    // One of the two flags is set after a pass: consumed_ means nothing is left to read, broken_
    // that the body cannot be resumed.
    consumed_ = complete;
    broken_ = !complete;
    return complete;
}

// True when the connection holds nothing more of this body. A false answer makes configure_http
// close it, as the leftover bytes would be taken for the next request.
bool BodySource::finish() {
    if (consumed_ || !announces_body()) {
        return true;
    }
    if (broken_ ||
        (!has_transfer_coding() && req_.get_header_value<std::uint64_t>("Content-Length") > kDiscardLimit)) {
        return false;
    }
    bool exceeded = false;
    // With nothing to keep, any byte sets `exceeded`, which is ignored here: only reaching the end
    // counts.
    return pass(0, nullptr, exceeded);
}

Result<std::string, ApiError> BodySource::read(std::size_t limit) {
    const auto too_large = [limit] {
        return ApiError::with_status(
            413, "El cuerpo de la petición supera el máximo de " + std::to_string(limit) + " bytes");
    };
    // A second read after a complete one gives an empty string, not an error.
    if (consumed_ || !announces_body()) {
        return std::string();
    }
    // A declared length far past the limit is not worth reading at all.
    if (!has_transfer_coding() &&
        req_.get_header_value<std::uint64_t>("Content-Length") > std::uint64_t{limit} + kDiscardLimit) {
        // Nothing was read, but the body counts as given up, so finish() answers false.
        broken_ = true;
        return too_large();
    }
    std::string body;
    bool exceeded = false;
    const bool complete = pass(limit, &body, exceeded);
    // Tested before `complete`: a pass stopped for size is incomplete too, and has to answer 413
    // rather than 400.
    if (exceeded) {
        return too_large();
    }
    if (!complete) {
        return ApiError::bad_request("El cuerpo de la petición llegó incompleto");
    }
    return body;
}

// Returns whether the body is fully off the connection, not whether the request succeeded: a 404
// with its body drained is true.
bool Router::dispatch(const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader* reader) const {
    BodySource source(req, reader);
    // A refusal that did not read the body drops what is left of it (the reader
    // reports its own failures as 400 in the response, hence the status kept aside).
    const auto finish_body = [&] {
        const int status = res.status;
        const bool finished = source.finish();
        res.status = status;
        return finished;
    };
    const auto answer = [&](Reply reply) {
        write_reply(res, std::move(reply));
        return finish_body();
    };
    const auto parts = split_path(req.path);
    // HEAD runs the GET route; httplib sends the headers without the body.
    const std::string method = req.method == "HEAD" ? "GET" : req.method;

    const Route* found = nullptr;
    std::map<std::string, std::string> params;
    bool path_known = false;
    for (const auto& route : routes_) {
        std::map<std::string, std::string> candidate;
        if (!match(route, parts, candidate)) {
            continue;
        }
        // The search goes on after a path that fits with another method, since a later route may
        // have the right one. If none does, this makes the answer 405 instead of 404.
        path_known = true;
        if (route.method == method) {
            found = &route;
            params = std::move(candidate);
            break;
        }
    }
    // Refusals come before the body is read: an unknown path, a missing token or a
    // body too large is never held, only read past and dropped (see BodySource).
    if (found == nullptr) {
        return answer(Reply::error(path_known
                                       ? ApiError::with_status(405, "Método no permitido para esta ruta")
                                       : ApiError::not_found("Recurso no encontrado")));
    }
    if (req.get_header_value("Content-Type").starts_with("multipart/")) {
        return answer(Reply::error(ApiError::with_status(415, "Tipo de contenido no admitido")));
    }

    RequestContext ctx{req, res, std::move(params), std::nullopt, nullptr, &source};
    if (found->access == Access::User) {
        // With no authenticator set, user routes refuse everyone rather than let everyone in.
        if (!authenticate_) {
            return answer(Reply::error(ApiError::unauthorized("Token de acceso inválido")));
        }
        auto outcome = authenticate_(req);
        if (!outcome) {
            return answer(Reply::error(outcome.error()));
        }
        ctx.user = std::move(*outcome);
    }
    // Any other format leaves the body unread in `source`, which the handler's context points to.
    if (found->body == BodyFormat::Json) {
        auto text = source.read(kJsonBodyLimit);
        if (!text) {
            return answer(Reply::error(text.error()));
        }
        // An empty body is no error at this point: ctx.body stays as constructed, and what to make
        // of that is up to the handler.
        if (const auto& raw = *text; !raw.empty()) {
            auto parsed = parse_json_body(raw);
            if (!parsed) {
                return answer(Reply::error(parsed.error()));
            }
            ctx.body = std::move(*parsed);
        }
    }

    // Handlers report failures as replies; anything thrown is a bug, answered as a 500
    // in the usual shape rather than httplib's bare one.
    try {
        Reply reply = found->handler(ctx);
        // When the handler has filled `res` itself, writing the reply would overwrite its status.
        if (!reply.written_by_handler) {
            // Inside the try because dump() throws on a string that is not valid UTF-8; that too
            // is logged and answered as a 500.
            write_reply(res, std::move(reply));
        }
    } catch (const std::exception& e) {
        log().error("handler of {} {} failed: {}", req.method, req.path, e.what());
        write_reply(res, Reply::error(ApiError::internal("Error interno del servidor")));
    }
    return finish_body();
}

Result<nlohmann::json, ApiError> parse_json_body(std::string_view text, int max_depth) {
    // Counted on the text, before nlohmann builds anything: brackets inside strings do
    // not nest, and an escaped quote does not end a string.
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Both kinds of bracket share the count: with max_depth 2, [[1]] passes and [[[1]]] is
            // refused at its third bracket.
            if (++depth > max_depth) {
                return ApiError::bad_request("El cuerpo de la petición anida demasiados niveles");
            }
        } else if (c == ']' || c == '}') {
            // Unmatched closers can take this below zero, but the parser then fails at the first
            // of them, before any nesting that follows.
            --depth;
        }
    }
    // The false turns exceptions off: a malformed text comes back as a discarded value.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        return ApiError::bad_request("El cuerpo de la petición no es JSON válido");
    }
    return parsed;
}

// Missing, of another type and empty all get the same 422, blaming `field`. A text of spaces
// passes.
Result<std::string, ApiError> required_string(const nlohmann::json& body, const char* field,
                                              const std::string& message) {
    // contains() has to come before the lookup: operator[] on a const object requires the key to
    // exist.
    if (!body.is_object() || !body.contains(field) || !body[field].is_string()) {
        return ApiError::unprocessable(message, field);
    }
    auto value = body[field].get<std::string>();
    if (value.empty()) {
        return ApiError::unprocessable(message, field);
    }
    return value;
}

// A value of another type counts as absent, while an empty string is returned as it is.
std::optional<std::string> optional_string(const nlohmann::json& body, const char* field) {
    if (!body.is_object() || !body.contains(field) || !body[field].is_string()) {
        return std::nullopt;
    }
    return body[field].get<std::string>();
}

// nlohmann stores 1.0 as a float, so it gives nullopt just as a text or null does.
std::optional<std::int64_t> optional_integer(const nlohmann::json& body, const char* field) {
    if (body.is_object() && body.contains(field) && body[field].is_number_integer()) {
        return body[field].get<std::int64_t>();
    }
    return std::nullopt;
}

// Stricter than its neighbours: only a missing field is nullopt, and a value of another type, null
// included, is a 422.
Result<std::optional<bool>, ApiError> optional_boolean(const nlohmann::json& body, const char* field) {
    if (!body.is_object() || !body.contains(field)) {
        return std::optional<bool>();
    }
    if (!body[field].is_boolean()) {
        return ApiError::unprocessable(std::string(field) + " debe ser true o false", field);
    }
    return std::optional<bool>(body[field].get<bool>());
}

}  // namespace devserver
