#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/storage/store.h"

namespace devserver {

// A notification about one server job, scoped to one user or to the whole tenant.
struct NotificationRecord {
    std::string id;
    std::string tenant_id;
    std::optional<std::string> user_id;  // none: the tenant's ("tenant" scope)
    std::string type;    // "ingestion", "chart_generation", "schema_proposal", "loader_template"
    std::string status;  // a job status: "PENDING" ... "COMPLETED", "FAILED"
    std::string title;
    std::optional<std::string> message;
    std::string resource_id;
    std::string actor_user_id;
    nlohmann::json payload = nlohmann::json::object();
    std::optional<std::int64_t> started_ms;
    std::optional<std::int64_t> finished_ms;
    std::int64_t updated_ms = 0;
    bool read = false;  // for the user who asked

    // The feed's record shape.
    nlohmann::json to_json() const;
};

struct FeedPage {
    std::vector<NotificationRecord> items;  // newest first
    std::int64_t cursor_ms = 0;
    std::int64_t unread_count = 0;
};

// A viewer: notifications are visible to their user and, for the tenant scope, to
// every user of the tenant. Read marks are per user in both cases.
struct Viewer {
    std::string user_id;
    std::string tenant_id;
};

class Notifications {
public:
    explicit Notifications(Store& store) : store_(store) {}

    // Records a job's state. A job keeps one notification per audience: a later state of
    // the same type and resource replaces it (and makes it unread again). With `id`
    // set, that notification is the one replaced.
    std::optional<NotificationRecord> upsert(NotificationRecord input, bool keep_updated_time);

    // Without `since`: the newest `limit`. With it: what changed at or after `since`,
    // oldest changes first up to `limit`; when more are left, the cursor is the last
    // returned change so the next request carries on from there.
    FeedPage list(const Viewer& viewer, std::optional<std::int64_t> since_ms, int limit);

    // False when the viewer cannot see that notification.
    bool mark_read(const Viewer& viewer, const std::string& id);
    std::int64_t mark_all_read(const Viewer& viewer);
    std::int64_t unread_count(const Viewer& viewer);

private:
    std::int64_t unread_count_locked(const Viewer& viewer);

    Store& store_;
};

// The live event that announces a notification's job state on the event stream, with
// the payload the client's handlers read; none for a type without one.
struct LiveEvent {
    std::string name;
    nlohmann::json payload;
};
std::optional<LiveEvent> live_event_for(const NotificationRecord& record);

}  // namespace devserver
