#pragma once

#include <memory>
#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "devserver/app/options.h"
#include "devserver/app/server.h"

namespace devserver::testing {

// Options for an in-memory server on a free port with the test controls on. Passwords
// are hashed with few iterations: the hashing is not what these tests look at.
Options test_options();

// A stand-in running in this process; stopped and joined when destroyed.
class TestServer {
public:
    explicit TestServer(Options options = test_options());
    ~TestServer();

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    httplib::Client client() const;
    void stop() { server_->stop(); }
    std::optional<std::string> sample_path() const { return server_->sample_path(); }

    // A signed-in user's access token (through the test controls).
    std::string token_for(const std::string& user_name);
    nlohmann::json control(const std::string& method, const std::string& path,
                           const nlohmann::json& body = nlohmann::json::object());

private:
    std::unique_ptr<StandIn> server_;
    int port_ = 0;
};

nlohmann::json body_of(const httplib::Result& result);
httplib::Headers bearer(const std::string& token);

// A JSON call's answer: status 0 when none came, a null body when it was empty.
struct Answer {
    int status = 0;
    nlohmann::json body;
};

// A call with a user's bearer token; POST and PUT carry `body` as JSON.
Answer send(httplib::Client& http, const std::string& method, const std::string& path,
            const std::string& token, const nlohmann::json& body = nullptr);

}  // namespace devserver::testing
