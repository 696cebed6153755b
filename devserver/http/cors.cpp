#include "devserver/http/cors.h"

#include <algorithm>

#include "devserver/http/errors.h"
#include "devserver/http/routes.h"

namespace devserver {

namespace {

// The session headers travel in answers too; the page may only read them when exposed.
constexpr const char* kExposedHeaders = "Authorization, X-Refresh-Token, X-Refresh-Code";
constexpr const char* kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr const char* kAllowedHeaders =
    "Content-Type, Authorization, X-Refresh-Token, X-Refresh-Code, Accept, Cache-Control";

}  // namespace

CorsPolicy::CorsPolicy(const std::vector<std::string>& extra_origins)
    : origins_{"app://localhost", "http://localhost:5173", "http://127.0.0.1:5173"} {
    for (const auto& origin : extra_origins) {
        std::string trimmed = origin;
        while (!trimmed.empty() && trimmed.back() == '/') {
            trimmed.pop_back();
        }
        if (!trimmed.empty() && !allows(trimmed)) {
            origins_.push_back(trimmed);
        }
    }
}

bool CorsPolicy::allows(const std::string& origin) const {
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

bool CorsPolicy::handle(const httplib::Request& req, httplib::Response& res) const {
    if (!req.has_header("Origin")) {
        return false;
    }
    const std::string origin = req.get_header_value("Origin");
    const bool preflight = req.method == "OPTIONS" && req.has_header("Access-Control-Request-Method");
    if (!allows(origin)) {
        if (preflight) {
            // No Access-Control-Allow-Origin: the browser refuses the real request.
            write_reply(res, Reply::error(ApiError::forbidden("Origen no permitido")));
            return true;
        }
        return false;
    }
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
    if (preflight) {
        res.set_header("Access-Control-Allow-Methods", kAllowedMethods);
        // Echo what the page asked for (the object store's PUT sends its own
        // Content-Type), falling back to the headers the client always sends.
        const std::string requested = req.get_header_value("Access-Control-Request-Headers");
        res.set_header("Access-Control-Allow-Headers", requested.empty() ? kAllowedHeaders : requested);
        res.set_header("Access-Control-Max-Age", "600");
        res.status = 204;
        return true;
    }
    res.set_header("Access-Control-Expose-Headers", kExposedHeaders);
    return false;
}

}  // namespace devserver
