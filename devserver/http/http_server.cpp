#include "devserver/http/http_server.h"

#include <chrono>
#include <limits>

#include "devserver/common/allocator.h"
#include "devserver/common/log.h"
#include "devserver/http/peer_socket.h"

namespace devserver {

namespace {

// Set by the pre-routing hook and read by the logger; both run on the connection's
// thread for the same request.
thread_local std::chrono::steady_clock::time_point request_started;  // NOLINT(cert-err58-cpp): cannot throw

}  // namespace

void configure_http(httplib::Server& http, const Router& router, const CorsPolicy& cors,
                    std::size_t threads) {
    // Every connection holds a pool thread for its life, an open event stream included.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Event frames are small writes that must leave at once, not wait for an ACK.
    http.set_tcp_nodelay(true);
    http.set_pre_routing_handler([&cors](const httplib::Request& req, httplib::Response& res) {
        request_started = std::chrono::steady_clock::now();
        return cors.handle(req, res) ? httplib::Server::HandlerResponse::Handled
                                     : httplib::Server::HandlerResponse::Unhandled;
    });
    // Methods with a body hand its reader to the router, which reads it only once the
    // route, the token and the size allow (httplib's own reading has no limit on
    // chunked bodies and waits for the end of a body without a length).
    http.set_payload_max_length(std::numeric_limits<std::size_t>::max());
    const auto without_body = [&router](const httplib::Request& req, httplib::Response& res) {
        router.dispatch(req, res);
    };
    const auto with_body = [&router](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
        if (!router.dispatch(req, res, &reader)) {
            // The rest of the body is still on the connection: answer, then end it.
            res.set_header("Connection", "close");
            stop_reading(req.local_port, req.remote_port);
        }
    };
    http.Get(".*", without_body);
    http.Options(".*", without_body);
    http.Post(".*", with_body);
    http.Put(".*", with_body);
    http.Patch(".*", with_body);
    http.Delete(".*", with_body);
    // httplib's own refusals (bad request line, oversized header) get the usual body.
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty() || res.content_length_ > 0) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            write_reply(res, Reply::error(ApiError::with_status(res.status, status_title(res.status))));
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
            write_reply(res, Reply::error(ApiError::internal("Error interno del servidor")));
        });
    // The path only: queries may carry signatures, and headers carry tokens.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - request_started)
                            .count();
        log().info("{} {} {} {}ms", req.method, req.path, res.status, ms);
        // Called once the answer is written: what building a large one took is free now.
        answer_written();
    });
}

}  // namespace devserver
