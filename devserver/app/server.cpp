/*
 * Builds and runs the whole server as one object: open() fills a shared Services with storage,
 * accounts, background jobs and routes, bind() takes the port, and run() or start() serves. The
 * order matters, because later services are handed references to earlier ones and the public URL
 * is settled only once the port is bound. A failure while opening comes back as a message instead
 * of a server. stop() is called again by the destructor, so it must bear repeated calls.
 */
#include "devserver/app/server.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "devserver/app/areas.h"
#include "devserver/app/services.h"
#include "devserver/auth/bearer.h"
#include "devserver/common/crypto.h"
#include "devserver/common/log.h"
#include "devserver/http/http_server.h"
#include "devserver/http/peer_socket.h"

namespace devserver {

StandIn::StandIn(Options options) : options_(std::move(options)) {}

// stop() must come before the join: run() keeps thread_ busy until the HTTP server stops. The
// thread is joinable only after start().
StandIn::~StandIn() {
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

// The constructor is private, hence plain new. When open() fails, the unique_ptr destroys the
// object, and stop() returns early if http_ was not made yet.
Result<std::unique_ptr<StandIn>> StandIn::create(const Options& options) {
    std::unique_ptr<StandIn> server(new StandIn(options));
    if (auto opened = server->open(); !opened) {
        return Failure{opened.error()};
    }
    return server;
}

Status StandIn::open() {
    set_quiet(options_.quiet);
    // httplib writes with plain send(): a client that left must give an error, not a
    // process-ending SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    services_ = std::make_unique<Services>();
    auto& s = *services_;
    s.options = options_;
    s.cors = CorsPolicy(options_.extra_origins);
    s.auth_controls.token_lifetime_s.store(options_.token_lifetime_s);
    // Holds back a quarter of the threads, but at least two, from the hub's second limit: 64
    // threads leave 48, and 4 leave 2.
    const auto threads = static_cast<std::size_t>(options_.threads);
    s.hub.set_limits(static_cast<std::size_t>(options_.streams_per_user),
                     threads - std::max<std::size_t>(2, threads / 4));

    std::string db_path = ":memory:";
    std::string data_dir;
    if (!options_.in_memory) {
        data_dir = options_.data_dir.value_or(default_data_dir());
        std::error_code ec;
        // True only when the folder is newly made, so an existing one keeps its permissions and is
        // no error. ec is set when creating or restricting fails.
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
        // Random for this run only, so tokens signed by one in-memory run do not verify in the
        // next.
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
    if (options_.sample) {
        s.sample = std::make_unique<DemoSample>(*s.store, *s.accounts, *s.datasets, *s.ingestion);
        if (const auto path = s.sample->start(s.demo_tenant_id, data_dir, current_month())) {
            s.sample_path = path->string();
        }
    }
    return success();
}

void StandIn::install_routes() {
    auto& s = *services_;
    s.router.set_authenticator(
        [&s](const httplib::Request& req) { return authenticate_bearer(*s.tokens, *s.accounts, req); });
    s.router.add("GET", "/healthz", Access::Public, [](RequestContext&) {
        return Reply::json({{"status", "ok"}});
    });
    // An area may lack either hook. Without test_controls the control routes are not registered at
    // all.
    for (const auto& area : areas()) {
        if (area.add_routes != nullptr) {
            area.add_routes(s);
        }
        if (options_.test_controls && area.add_controls != nullptr) {
            area.add_controls(s);
        }
    }
    if (options_.test_controls) {
        log().warn("test controls are enabled under /__control");
    }
    // http_ is null until here, which is how stop() recognises a server that did not finish
    // opening.
    http_ = std::make_unique<httplib::Server>();
    configure_http(*http_, s.router, s.cors, static_cast<std::size_t>(options_.threads));
}

std::optional<std::string> StandIn::sample_path() const {
    return services_ ? services_->sample_path : std::nullopt;
}

Result<int> StandIn::bind() {
    int port = options_.port;
    // Both ways of binding end in one check: bind_to_any_port answers a negative port on failure,
    // and a refused fixed port is turned into -1.
    if (port == 0) {
        port = http_->bind_to_any_port(options_.host);
    } else if (!http_->bind_to_port(options_.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        return Failure{"cannot listen on " + options_.host + ":" + std::to_string(options_.port)};
    }
    port_ = port;
    // A colon in the host marks an IPv6 literal, whose own colons would run into the port's, so it
    // goes in brackets. The URL carries the port actually bound, not the 0 that asked for any.
    const bool v6 = options_.host.find(':') != std::string::npos;
    services_->public_url = options_.public_url.value_or(
        "http://" + (v6 ? "[" + options_.host + "]" : options_.host) + ":" + std::to_string(port));
    return port;
}

void StandIn::run() {
    http_->listen_after_bind();
}

// Binds on the caller's thread, so a failure is returned before the serving thread exists and the
// port is known on return.
Result<int> StandIn::start() {
    auto bound = bind();
    if (!bound) {
        return bound;
    }
    thread_ = std::thread([this] { run(); });
    return bound;
}

void StandIn::stop() {
    if (!services_ || !http_) {
        return;
    }
    // Jobs first (no live event after this), then streams: their threads must leave
    // their waits before the pool is joined.
    if (services_->sample) {
        services_->sample->shut_down();
    }
    services_->ingestion->shut_down();
    // The areas' routes create templates and chart jobs, so either may be null here.
    if (services_->templates) {
        services_->templates->shut_down();
    }
    if (services_->chart_jobs) {
        services_->chart_jobs->shut_down();
    }
    services_->hub.shut_down();
    http_->stop();
    if (port_ > 0) {
        shut_down_connections(port_);
    }
}

}  // namespace devserver
