#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devserver/accounts.h"
#include "devserver/cors.h"
#include "devserver/datasets.h"
#include "devserver/ingestion.h"
#include "devserver/link_suggestions.h"
#include "devserver/notifications.h"
#include "devserver/object_store.h"
#include "devserver/options.h"
#include "devserver/routes.h"
#include "devserver/sessions.h"
#include "devserver/sse_hub.h"
#include "devserver/store.h"
#include "devserver/tokens.h"

namespace devserver {

// Settings that tests may change while the server runs, and what they count.
struct RuntimeControls {
    std::atomic<std::int64_t> token_lifetime_s{900};
    std::atomic<std::int64_t> refresh_requests{0};
    std::atomic<bool> refuse_next_refresh{false};
    std::atomic<std::int64_t> stream_requests{0};

    // The next `forced_stream_count` stream requests are answered with this status.
    std::mutex stream_mutex;
    int forced_stream_status = 0;
    int forced_stream_count = 0;

    // Takes one forced status, if any is left.
    std::optional<int> take_forced_stream_status();

    // The next `forced_object_count` object-store PUTs are refused with this status.
    std::mutex object_mutex;
    int forced_object_status = 0;
    int forced_object_count = 0;
    std::optional<int> take_forced_object_status();
};

// What the route files share. Built once by DevServer; outlives every request.
struct Services {
    Options options;
    std::unique_ptr<Store> store;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<Sessions> sessions;
    std::unique_ptr<TokenSigner> tokens;
    std::unique_ptr<Notifications> notifications;
    std::string demo_tenant_id;
    SseHub hub;
    RuntimeControls controls;
    CorsPolicy cors{{}};
    Router router;
    std::unique_ptr<ObjectStore> objects;
    std::unique_ptr<Datasets> datasets;
    std::unique_ptr<LinkSuggestions> link_suggestions;
    // Last, so it goes first: its job thread uses everything above.
    std::unique_ptr<Ingestion> ingestion;
};

// Route registration, one function per area.
void add_auth_routes(Services& services);
void add_event_routes(Services& services);
void add_notification_routes(Services& services);
void add_docengine_routes(Services& services);
void add_object_routes(Services& services);
void add_control_routes(Services& services);
void add_ingestion_control_routes(Services& services);

// The bearer check used by every route that needs a signed-in user.
std::variant<AuthUser, ApiError> authenticate_bearer(Services& services, const httplib::Request& req);

}  // namespace devserver
