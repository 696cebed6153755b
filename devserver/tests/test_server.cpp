/*
 * Runs a StandIn inside the test process and reaches it over real HTTP on the loopback address.
 * The constructor creates and starts the server, then keeps the port that clients are built with.
 * Control calls throw when they fail, while send returns the outcome as an Answer for the test to
 * check.
 */
#include "test_server.h"

#include <stdexcept>

namespace devserver::testing {

Options test_options() {
    Options options;
    // Port 0 lets the system pick a free port, so test servers can run side by side.
    options.port = 0;
    options.in_memory = true;
    options.test_controls = true;
    options.quiet = true;
    options.password_iterations = 1000;
    // Tests start from an empty tenant; the sample's own tests ask for it.
    options.sample = false;
    return options;
}

TestServer::TestServer(Options options) {
    auto created = StandIn::create(options);
    if (!created) {
        throw std::runtime_error(created.error());
    }
    server_ = std::move(*created);
    auto started = server_->start();
    if (!started) {
        throw std::runtime_error(started.error());
    }
    // The requested port may be 0, so clients need the one start reports.
    port_ = *started;
}

TestServer::~TestServer() = default;

httplib::Client TestServer::client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    return client;
}

nlohmann::json TestServer::control(const std::string& method, const std::string& path,
                                   const nlohmann::json& body) {
    auto http = client();
    const std::string full = "/__control" + path;
    auto result =
        method == "GET" ? http.Get(full.c_str()) : http.Post(full.c_str(), body.dump(), "application/json");
    // The result is false when no answer came; that and any status from 300 up both throw.
    if (!result || result->status >= 300) {
        throw std::runtime_error("control " + path + " failed" + (result ? ": " + result->body : ""));
    }
    return nlohmann::json::parse(result->body);
}

std::string TestServer::token_for(const std::string& user_name) {
    return control("POST", "/token", {{"userName", user_name}})["accessToken"].get<std::string>();
}

nlohmann::json body_of(const httplib::Result& result) {
    if (!result || result->body.empty()) {
        return nullptr;
    }
    // With exceptions off, malformed JSON gives a discarded value instead of throwing.
    return nlohmann::json::parse(result->body, nullptr, false);
}

httplib::Headers bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

Answer send(httplib::Client& http, const std::string& method, const std::string& path,
            const std::string& token, const nlohmann::json& body) {
    const auto headers = bearer(token);
    // A method other than POST, PUT or DELETE goes out as GET, and only POST and PUT send the
    // body.
    httplib::Result result =
        method == "POST"     ? http.Post(path.c_str(), headers, body.dump(), "application/json")
        : method == "PUT"    ? http.Put(path.c_str(), headers, body.dump(), "application/json")
        : method == "DELETE" ? http.Delete(path.c_str(), headers)
                             : http.Get(path.c_str(), headers);
    if (!result) {
        return {};
    }
    return {result->status, result->body.empty() ? nlohmann::json() : body_of(result)};
}

}  // namespace devserver::testing
