#include "devserver/app/server.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "devserver/auth/auth_area.h"
#include "devserver/charts/charts_area.h"
#include "devserver/common/crypto.h"
#include "devserver/common/log.h"
#include "devserver/dashboards/dashboards_area.h"
#include "devserver/datasets/datasets_area.h"
#include "devserver/events/events_area.h"
#include "devserver/http/cors.h"
#include "devserver/http/http_server.h"
#include "devserver/http/peer_socket.h"
#include "devserver/ingestion/ingestion_area.h"
#include "devserver/notifications/notifications_area.h"
#include "devserver/sample/demo_sample.h"
#include "devserver/schemas/schemas_area.h"
#include "devserver/shared/shared.h"
#include "devserver/templates/templates_area.h"

namespace devserver {

// The only place that knows every area. Members are built in this order and destroyed
// in the reverse one: each area after what it uses, the sample (whose thread hands its
// workbook to ingestion) last.
struct StandIn::Parts {
    explicit Parts(std::unique_ptr<Store> opened, const Options& options, const std::string& signing_key,
                   const std::string& objects_dir)
        : store(std::move(opened)),
          notifications(*store),
          // The bucket's signing secret is derived from the token key: stable per data
          // folder and never the same bytes as the token signature's.
          objects(crypto::hmac_sha256(signing_key, "virelant object store"), objects_dir),
          cors(options.extra_origins),
          shared{options, *store, hub, notifications, objects, router, public_url},
          auth(shared, signing_key) {}

    std::string public_url;  // set once the port is bound
    std::unique_ptr<Store> store;
    SseHub hub;
    Notifications notifications;
    ObjectStore objects;
    CorsPolicy cors;
    Router router;
    Shared shared;
    AuthArea auth;
    std::string demo_tenant_id;
    std::unique_ptr<EventsArea> events;
    std::unique_ptr<NotificationsArea> notification_feed;
    std::unique_ptr<DatasetsArea> datasets;
    std::unique_ptr<IngestionArea> ingestion;
    std::unique_ptr<SchemasArea> schemas;
    std::unique_ptr<TemplatesArea> templates;
    std::unique_ptr<ChartsArea> charts;
    std::unique_ptr<DashboardsArea> dashboards;
    std::unique_ptr<DemoSample> sample;
    std::optional<std::string> sample_path;  // the sample workbook kept in the data folder
};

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
    parts_ = std::make_unique<Parts>(
        std::move(*store), options_, key,
        data_dir.empty() ? std::string() : (std::filesystem::path(data_dir) / "objects").string());
    auto& p = *parts_;
    const auto threads = static_cast<std::size_t>(options_.threads);
    p.hub.set_limits(static_cast<std::size_t>(options_.streams_per_user),
                     threads - std::max<std::size_t>(2, threads / 4));
    auto tenant = p.auth.accounts().ensure_demo(options_.demo_password);
    if (!tenant) {
        return Failure{tenant.error()};
    }
    p.demo_tenant_id = *tenant;
    if (!options_.in_memory) {
        log().info("data folder {}", data_dir);
    }

    // The areas add their routes (and test controls) as they are built: sign-in's with
    // the infrastructure, then the others in this order, each after what it takes.
    auto& accounts = p.auth.accounts();
    p.router.set_authenticator([&p](const httplib::Request& req) { return p.auth.authenticate(req); });
    p.router.add("GET", "/healthz", Access::Public, [](RequestContext&) {
        return Reply::json({{"status", "ok"}});
    });
    p.events = std::make_unique<EventsArea>(
        p.shared, accounts, [&p](const httplib::Request& req) { return p.auth.authenticate(req); });
    p.notification_feed = std::make_unique<NotificationsArea>(p.shared, accounts);
    p.datasets = std::make_unique<DatasetsArea>(p.shared, accounts, p.demo_tenant_id);
    auto& datasets = p.datasets->datasets();
    p.ingestion = std::make_unique<IngestionArea>(p.shared, accounts, p.demo_tenant_id, datasets);
    p.schemas = std::make_unique<SchemasArea>(p.shared, accounts, p.demo_tenant_id, datasets);
    p.templates = std::make_unique<TemplatesArea>(p.shared);
    p.charts = std::make_unique<ChartsArea>(p.shared, datasets);
    p.dashboards = std::make_unique<DashboardsArea>(p.shared, datasets);
    if (options_.test_controls) {
        log().warn("test controls are enabled under /__control");
    }
    http_ = std::make_unique<httplib::Server>();
    configure_http(*http_, p.router, p.cors, threads);

    p.ingestion->recover();
    if (options_.sample) {
        p.sample = std::make_unique<DemoSample>(p.shared.store, accounts, datasets, p.ingestion->ingestion());
        if (const auto path = p.sample->start(p.demo_tenant_id, data_dir, current_month())) {
            p.sample_path = path->string();
        }
    }
    return success();
}

std::optional<std::string> StandIn::sample_path() const {
    return parts_ ? parts_->sample_path : std::nullopt;
}

Result<int> StandIn::bind() {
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
    const bool v6 = options_.host.find(':') != std::string::npos;
    parts_->public_url = options_.public_url.value_or(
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
    if (!parts_ || !http_) {
        return;
    }
    // Jobs first (no live event after this), then streams: their threads must leave
    // their waits before the pool is joined.
    if (parts_->sample) {
        parts_->sample->shut_down();
    }
    parts_->ingestion->shut_down();
    parts_->templates->shut_down();
    parts_->charts->shut_down();
    parts_->hub.shut_down();
    http_->stop();
    if (port_ > 0) {
        shut_down_connections(port_);
    }
}

}  // namespace devserver
