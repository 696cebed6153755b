#include "devserver/server.h"

#include <csignal>
#include <filesystem>

#include "devserver/crypto.h"
#include "devserver/log.h"
#include "devserver/peer_socket.h"
#include "devserver/services.h"

namespace devserver {

namespace {

// Set by the pre-routing hook and read by the logger; both run on the connection's
// thread for the same request.
thread_local std::chrono::steady_clock::time_point request_started;

}  // namespace

DevServer::DevServer(Options options) : options_(std::move(options)) {}

DevServer::~DevServer() {
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

Result<std::unique_ptr<DevServer>> DevServer::create(const Options& options) {
    std::unique_ptr<DevServer> server(new DevServer(options));
    if (auto opened = server->open(); !opened) {
        return Failure{opened.error()};
    }
    return server;
}

Status DevServer::open() {
    set_quiet(options_.quiet);
    // httplib writes with plain send(): a client that left must give an error, not a
    // process-ending SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    services_ = std::make_unique<Services>();
    auto& s = *services_;
    s.options = options_;
    s.cors = CorsPolicy(options_.extra_origins);
    s.controls.token_lifetime_s.store(options_.token_lifetime_s);

    std::string db_path = ":memory:";
    std::string data_dir;
    if (!options_.in_memory) {
        data_dir = options_.data_dir.value_or(default_data_dir());
        std::error_code ec;
        if (std::filesystem::create_directories(data_dir, ec)) {
            // It holds password hashes and the signing key: owner only.
            std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
        }
        if (ec) {
            return Failure{"cannot create the data folder " + data_dir + ": " + ec.message()};
        }
        db_path = (std::filesystem::path(data_dir) / "devserver.sqlite3").string();
    }
    auto store = Store::open(db_path);
    if (!store) {
        return Failure{store.error()};
    }
    s.store = std::move(*store);

    std::string key;
    if (options_.signing_key) {
        key = *options_.signing_key;
    } else if (options_.in_memory) {
        key = crypto::random_bytes(32);
    } else {
        auto loaded = load_or_create_signing_key(data_dir);
        if (!loaded) {
            return Failure{loaded.error()};
        }
        key = *loaded;
    }
    s.tokens = std::make_unique<TokenSigner>(key);
    s.accounts = std::make_unique<Accounts>(*s.store, options_.password_iterations);
    s.sessions = std::make_unique<Sessions>(*s.store);
    s.notifications = std::make_unique<Notifications>(*s.store);
    // The bucket's signing secret is derived from the token key: stable per data folder
    // and never the same bytes as the token signature's.
    s.objects = std::make_unique<ObjectStore>(
        crypto::hmac_sha256(key, "virelant object store"),
        data_dir.empty() ? std::string() : (std::filesystem::path(data_dir) / "objects").string());
    s.datasets = std::make_unique<Datasets>(*s.store);
    s.link_suggestions = std::make_unique<LinkSuggestions>(*s.store, *s.datasets);
    s.ingestion = std::make_unique<Ingestion>(*s.store, *s.notifications, s.hub, *s.datasets,
                                              *s.link_suggestions, *s.objects, options_.job_delay);

    auto tenant = s.accounts->ensure_demo(options_.demo_password);
    if (!tenant) {
        return Failure{tenant.error()};
    }
    s.demo_tenant_id = *tenant;
    if (!options_.in_memory) {
        log().info("data folder {}", data_dir);
    }

    install_routes();
    s.ingestion->recover();
    return success();
}

void DevServer::install_routes() {
    auto& s = *services_;
    s.router.set_authenticator([&s](const httplib::Request& req) { return authenticate_bearer(s, req); });
    s.router.add("GET", "/healthz", Access::Public, [](RequestContext&) {
        return Reply::json({{"status", "ok"}});
    });
    add_auth_routes(s);
    add_event_routes(s);
    add_notification_routes(s);
    add_docengine_routes(s);
    add_object_routes(s);
    if (options_.test_controls) {
        add_control_routes(s);
        add_ingestion_control_routes(s);
    }

    http_ = std::make_unique<httplib::Server>();
    auto& http = *http_;
    // Every connection holds a pool thread for its life, an open event stream included.
    http.new_task_queue = [threads = static_cast<std::size_t>(options_.threads)] {
        return new httplib::ThreadPool(threads);
    };
    // Workbooks are capped at tens of megabytes by the tenant limits; anything far
    // beyond is refused before it is held in memory.
    http.set_payload_max_length(256ULL * 1024 * 1024);
    // Event frames are small writes that must leave at once, not wait for an ACK.
    http.set_tcp_nodelay(true);
    http.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
        request_started = std::chrono::steady_clock::now();
        return s.cors.handle(req, res) ? httplib::Server::HandlerResponse::Handled
                                       : httplib::Server::HandlerResponse::Unhandled;
    });
    const auto dispatch = [&s](const httplib::Request& req, httplib::Response& res) {
        s.router.dispatch(req, res);
    };
    http.Get(".*", dispatch);
    http.Post(".*", dispatch);
    http.Put(".*", dispatch);
    http.Patch(".*", dispatch);
    http.Delete(".*", dispatch);
    http.Options(".*", dispatch);
    // httplib's own refusals (bad request line, oversized header) get the usual body.
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty() || res.content_length_ > 0) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            write_reply(res, Reply::error(ApiError::with_status(res.status, status_title(res.status))));
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        write_reply(res, Reply::error(ApiError::internal("Error interno del servidor")));
    });
    // The path only: queries may carry signatures, and headers carry tokens.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - request_started)
                            .count();
        log().info("{} {} {} {}ms", req.method, req.path, res.status, ms);
    });
}

Result<int> DevServer::bind() {
    int port = options_.port;
    if (port == 0) {
        port = http_->bind_to_any_port(options_.host);
    } else if (!http_->bind_to_port(options_.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        return Failure{"cannot listen on " + options_.host + ":" + std::to_string(options_.port)};
    }
    port_ = port;
    return port;
}

void DevServer::run() {
    http_->listen_after_bind();
}

Result<int> DevServer::start() {
    auto bound = bind();
    if (!bound) {
        return bound;
    }
    thread_ = std::thread([this] { run(); });
    return bound;
}

void DevServer::stop() {
    if (!services_ || !http_) {
        return;
    }
    // Jobs first (no live event after this), then streams: their threads must leave
    // their waits before the pool is joined.
    services_->ingestion->shut_down();
    services_->hub.shut_down();
    http_->stop();
    if (port_ > 0) {
        shut_down_connections(port_);
    }
}

}  // namespace devserver
