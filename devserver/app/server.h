#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "devserver/app/options.h"
#include "devserver/common/result.h"

namespace devserver {

// The whole stand-in: storage, routes and the HTTP server. main() runs one; the tests
// start their own on a free port.
class StandIn {
public:
    static Result<std::unique_ptr<StandIn>> create(const Options& options);
    ~StandIn();

    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // Binds the listening socket; answers the port (the chosen one for port 0).
    Result<int> bind();
    // Serves until stop(); call after bind().
    void run();
    // bind() and run() on a thread of the server's own (for tests).
    Result<int> start();
    // Safe from any thread and from a signal-watching thread; wakes the event streams
    // so their connections end and the request threads can be joined.
    void stop();

    int port() const { return port_; }
    const Options& options() const { return options_; }
    // The demo tenant's sample workbook in the data folder; none with --memory or
    // --no-sample. It may still be being written just after start-up.
    std::optional<std::string> sample_path() const;

private:
    // The infrastructure and every area, built once in dependency order (server.cpp).
    struct Parts;

    explicit StandIn(Options options);
    Status open();

    Options options_;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace devserver
