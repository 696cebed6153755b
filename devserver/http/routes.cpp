#include "devserver/http/routes.h"

#include <exception>

#include "devserver/common/log.h"

namespace devserver {

std::optional<std::string> RequestContext::query(const std::string& name) const {
    if (!req.has_param(name.c_str())) {
        return std::nullopt;
    }
    return req.get_param_value(name.c_str());
}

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
        if (part.size() > 2 && part.front() == '{' && part.back() == '}') {
            route.segments.push_back({part.substr(1, part.size() - 2), true});
        } else {
            route.segments.push_back({std::move(part), false});
        }
    }
    routes_.push_back(std::move(route));
}

bool Router::match(const Route& route, const std::vector<std::string>& parts,
                   std::map<std::string, std::string>& params) {
    if (route.segments.size() != parts.size()) {
        return false;
    }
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

void write_reply(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        res.set_header(name.c_str(), value);
    }
    if (reply.body) {
        res.set_content(reply.body->dump(), "application/json");
    }
}

void Router::dispatch(const httplib::Request& req, httplib::Response& res) const {
    const auto parts = split_path(req.path);
    const std::string method = req.method == "HEAD" ? "GET" : req.method;

    const Route* found = nullptr;
    std::map<std::string, std::string> params;
    bool path_known = false;
    for (const auto& route : routes_) {
        std::map<std::string, std::string> candidate;
        if (!match(route, parts, candidate)) {
            continue;
        }
        path_known = true;
        if (route.method == method) {
            found = &route;
            params = std::move(candidate);
            break;
        }
    }
    if (found == nullptr) {
        if (path_known) {
            write_reply(res, Reply::error(ApiError::with_status(405, "Método no permitido para esta ruta")));
        } else {
            write_reply(res, Reply::error(ApiError::not_found("Recurso no encontrado")));
        }
        return;
    }

    RequestContext ctx{req, res, std::move(params), std::nullopt, nullptr};
    if (!req.body.empty() && found->body == BodyFormat::Json) {
        ctx.body = nlohmann::json::parse(req.body, nullptr, false);
        if (ctx.body.is_discarded()) {
            write_reply(res,
                        Reply::error(ApiError::bad_request("El cuerpo de la petición no es JSON válido")));
            return;
        }
    }
    if (found->access == Access::User) {
        if (!authenticate_) {
            write_reply(res, Reply::error(ApiError::unauthorized("Token de acceso inválido")));
            return;
        }
        auto outcome = authenticate_(req);
        if (auto* error = std::get_if<ApiError>(&outcome)) {
            write_reply(res, Reply::error(*error));
            return;
        }
        ctx.user = std::move(std::get<AuthUser>(outcome));
    }

    // Handlers report failures as replies; anything thrown is a bug, answered as a 500
    // in the usual shape rather than httplib's bare one.
    try {
        const Reply reply = found->handler(ctx);
        if (!reply.written_by_handler) {
            write_reply(res, reply);
        }
    } catch (const std::exception& e) {
        log().error("handler of {} {} failed: {}", req.method, req.path, e.what());
        write_reply(res, Reply::error(ApiError::internal("Error interno del servidor")));
    }
}

std::variant<std::string, ApiError> required_string(const nlohmann::json& body, const char* field,
                                                    const std::string& message) {
    if (!body.is_object() || !body.contains(field) || !body[field].is_string()) {
        return ApiError::unprocessable(message, field);
    }
    auto value = body[field].get<std::string>();
    if (value.empty()) {
        return ApiError::unprocessable(message, field);
    }
    return value;
}

std::optional<std::string> optional_string(const nlohmann::json& body, const char* field) {
    if (!body.is_object() || !body.contains(field) || !body[field].is_string()) {
        return std::nullopt;
    }
    return body[field].get<std::string>();
}

std::optional<std::int64_t> optional_integer(const nlohmann::json& body, const char* field) {
    if (body.is_object() && body.contains(field) && body[field].is_number_integer()) {
        return body[field].get<std::int64_t>();
    }
    return std::nullopt;
}

}  // namespace devserver
