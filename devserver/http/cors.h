#pragma once

#include <string>
#include <vector>

#include <httplib.h>

namespace devserver {

// Cross-origin rules for the interface's origins: the host's "app://localhost" and the
// Vite development server, plus any added with --allow-origin.
class CorsPolicy {
public:
    explicit CorsPolicy(const std::vector<std::string>& extra_origins);

    bool allows(const std::string& origin) const;

    // Called before routing. Adds the CORS headers for an allowed origin and answers a
    // preflight by itself; true when the request is fully answered.
    bool handle(const httplib::Request& req, httplib::Response& res) const;

private:
    std::vector<std::string> origins_;
};

}  // namespace devserver
