/*
 * Keeps job notifications in the database, serves them to viewers as a feed, and turns a record
 * into the live event that announces it. A job state enters through upsert, which replaces the
 * job's earlier notification and drops its read marks; list then pages through what a viewer may
 * see. Read state is not a column of the notification but a row per user in notification_reads, so
 * every query that needs it takes the viewer's id. The public methods hold the store's lock for
 * their whole run, while the free functions work on a record alone.
 */
#include "devserver/notifications/notifications.h"

#include <algorithm>

#include "devserver/common/crypto.h"
#include "devserver/common/time_text.h"

namespace devserver {

// The tenant and user ids are not sent; the audience shows only as "scope". Message, start and
// finish are left out when absent instead of being sent as null.
nlohmann::json NotificationRecord::to_json() const {
    nlohmann::json out = {
        {"id", id},
        {"type", type},
        {"status", status},
        {"title", title},
        {"scope", user_id ? "user" : "tenant"},
        {"readState", read ? "read" : "unread"},
        {"resourceId", resource_id},
        {"actorUserId", actor_user_id},
        {"payload", payload.is_object() ? payload : nlohmann::json::object()},
        {"updatedAt", iso_from_ms(updated_ms)},
    };
    if (message) {
        out["message"] = *message;
    }
    if (started_ms) {
        out["startedAt"] = iso_from_ms(*started_ms);
    }
    if (finished_ms) {
        out["finishedAt"] = iso_from_ms(*finished_ms);
    }
    return out;
}

namespace {

// read_record reads these columns by position, so a change of order or number here must be made
// there too. The last one, index 13, is computed: whether user ?1 has a read mark. The query must
// name the notifications table n.
constexpr const char* kColumns =
    "n.id, n.tenant_id, n.user_id, n.type, n.status, n.title, n.message, n.resource_id, n.actor_user_id, "
    "n.payload, n.started_ms, n.finished_ms, n.updated_ms, "
    "EXISTS (SELECT 1 FROM notification_reads r WHERE r.notification_id = n.id AND r.user_id = ?1)";

// ?1 is the viewer's user id, ?2 the tenant.
constexpr const char* kVisible = "n.tenant_id = ?2 AND (n.user_id IS NULL OR n.user_id = ?1)";

// Expects a row selected with kColumns; the indexes 0 to 13 follow its order.
NotificationRecord read_record(const Statement& stmt) {
    NotificationRecord record;
    record.id = stmt.text(0);
    record.tenant_id = stmt.text(1);
    record.user_id = stmt.optional_text(2);
    record.type = stmt.text(3);
    record.status = stmt.text(4);
    record.title = stmt.text(5);
    record.message = stmt.optional_text(6);
    record.resource_id = stmt.text(7);
    record.actor_user_id = stmt.text(8);
    record.payload = stmt.json(9);
    // live_event_for calls payload.value(), which throws on JSON that is not an object, so
    // anything else is replaced by an empty object here.
    if (!record.payload.is_object()) {
        record.payload = nlohmann::json::object();
    }
    record.started_ms = stmt.optional_integer(10);
    record.finished_ms = stmt.optional_integer(11);
    record.updated_ms = stmt.integer(12);
    record.read = stmt.integer(13) != 0;
    return record;
}

}  // namespace

// Looks for the notification to replace, by id when one is given and otherwise by tenant, type,
// resource and audience, then updates or inserts. The lock spans both steps, so two calls for the
// same job cannot both find nothing and insert twice. Answers none when a write fails.
std::optional<NotificationRecord> Notifications::upsert(NotificationRecord input, bool keep_updated_time) {
    auto lock = store_.lock();
    // An updated_ms of 0 means no time was given, so the current time is used even when the caller
    // asked to keep its own.
    if (!keep_updated_time || input.updated_ms == 0) {
        input.updated_ms = now_ms();
    }
    std::optional<std::string> existing;
    if (!input.id.empty()) {
        auto find = store_.prepare("SELECT id FROM notifications WHERE id = ?");
        find.bind(1, input.id);
        // An id that is not found leaves `existing` empty, and the insert below then uses the
        // caller's id.
        if (find.step()) {
            existing = find.text(0);
        }
    } else {
        // Resource ids are compared without regard to case, as the client does.
        auto find = store_.prepare(
            "SELECT id FROM notifications WHERE tenant_id = ? AND type = ? AND lower(resource_id) = lower(?) "
            "AND user_id IS ?");
        // The user id is compared with IS, because tenant-wide rows hold NULL there and = never
        // matches NULL; with = each new state of such a job would add another row.
        find.bind(1, input.tenant_id).bind(2, input.type).bind(3, input.resource_id).bind(4, input.user_id);
        if (find.step()) {
            existing = find.text(0);
        }
        input.id = existing.value_or(crypto::uuid4());
    }

    const std::string payload = (input.payload.is_object() ? input.payload : nlohmann::json::object()).dump();
    if (existing) {
        auto update = store_.prepare(
            "UPDATE notifications SET status = ?, title = ?, message = ?, actor_user_id = ?, payload = ?, "
            "started_ms = ?, finished_ms = ?, updated_ms = ?, resource_id = ?, type = ? WHERE id = ?");
        // The update leaves tenant_id and user_id alone, so a stored notification keeps the
        // audience it was inserted with.
        update.bind(1, input.status).bind(2, input.title).bind(3, input.message).bind(4, input.actor_user_id);
        update.bind(5, payload);
        update.bind(6, input.started_ms);
        update.bind(7, input.finished_ms);
        update.bind(8, input.updated_ms).bind(9, input.resource_id).bind(10, input.type).bind(11, input.id);
        // Removes the marks of all users, not just one, so a tenant-wide notification turns unread
        // again for everybody.
        auto unread = store_.prepare("DELETE FROM notification_reads WHERE notification_id = ?");
        unread.bind(1, input.id);
        if (!update.run() || !unread.run()) {
            return std::nullopt;
        }
    } else {
        auto insert = store_.prepare(
            "INSERT INTO notifications (id, tenant_id, user_id, type, status, title, message, resource_id, "
            "actor_user_id, payload, started_ms, finished_ms, updated_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?)");
        insert.bind(1, input.id).bind(2, input.tenant_id).bind(3, input.user_id).bind(4, input.type);
        insert.bind(5, input.status).bind(6, input.title).bind(7, input.message).bind(8, input.resource_id);
        insert.bind(9, input.actor_user_id).bind(10, payload);
        insert.bind(11, input.started_ms);
        insert.bind(12, input.finished_ms);
        insert.bind(13, input.updated_ms);
        if (!insert.run()) {
            return std::nullopt;
        }
    }
    // True for both branches: a new notification has no marks yet, and an updated one has just
    // lost its own.
    input.read = false;
    return input;
}

// Runs in two modes: without since_ms it gives the newest entries, with it the changes from that
// moment on. Both return the items newest first.
FeedPage Notifications::list(const Viewer& viewer, std::optional<std::int64_t> since_ms, int limit) {
    auto lock = store_.lock();
    FeedPage page;
    // Taken under the lock: every change stamped before this moment is in the answer.
    page.cursor_ms = now_ms();
    std::string sql = std::string("SELECT ") + kColumns + " FROM notifications n WHERE " + kVisible;
    // The comparison includes since_ms itself, so a change stamped in the same millisecond as the
    // cursor is not lost; a client may therefore receive an item again. The limit stays ?4 in both
    // forms, which lets one bind serve them.
    if (since_ms) {
        sql += " AND n.updated_ms >= ?3 ORDER BY n.updated_ms ASC, n.id ASC LIMIT ?4";
    } else {
        sql += " ORDER BY n.updated_ms DESC, n.id DESC LIMIT ?4";
    }
    auto stmt = store_.prepare(sql);
    stmt.bind(1, viewer.user_id).bind(2, viewer.tenant_id);
    if (since_ms) {
        stmt.bind(3, *since_ms);
    }
    // Asks for one row more than wanted; its presence tells that something was left over, without
    // a second query.
    stmt.bind(4, static_cast<std::int64_t>(limit) + 1);
    page.items = stmt.all(read_record);
    if (page.items.size() > static_cast<std::size_t>(limit)) {
        page.items.resize(static_cast<std::size_t>(limit));
        // With limit 2 and changes at 100, 200 and 300, the third row is cut and the cursor
        // becomes 200, so the next request starts there and reaches 300. Without since_ms the
        // cursor stays at the current time.
        if (since_ms) {
            page.cursor_ms = page.items.back().updated_ms;
        }
    }
    // Must follow the cursor step above, which needs the oldest-first order for back() to be the
    // latest change returned.
    if (since_ms) {
        std::reverse(page.items.begin(), page.items.end());
    }
    page.unread_count = unread_count_locked(viewer);
    return page;
}

// Checks visibility first, so a notification of another user or tenant gets no mark and looks the
// same as one that does not exist. Marking one that is already read is not a failure, since OR
// IGNORE keeps the existing mark.
bool Notifications::mark_read(const Viewer& viewer, const std::string& id) {
    auto lock = store_.lock();
    auto visible =
        store_.prepare(std::string("SELECT 1 FROM notifications n WHERE n.id = ?3 AND ") + kVisible);
    visible.bind(1, viewer.user_id).bind(2, viewer.tenant_id).bind(3, id);
    if (!visible.step()) {
        return false;
    }
    auto mark =
        store_.prepare("INSERT OR IGNORE INTO notification_reads (notification_id, user_id) VALUES (?, ?)");
    mark.bind(1, id).bind(2, viewer.user_id);
    return mark.run();
}

std::int64_t Notifications::mark_all_read(const Viewer& viewer) {
    auto lock = store_.lock();
    auto mark =
        store_.prepare(std::string("INSERT OR IGNORE INTO notification_reads (notification_id, user_id) "
                                   "SELECT n.id, ?1 FROM notifications n WHERE ") +
                       kVisible);
    mark.bind(1, viewer.user_id).bind(2, viewer.tenant_id);
    mark.run();
    // Read under the same lock as the insert, so no other write through the store can change the
    // count in between. Notifications that were already read add nothing to it.
    return store_.changes();
}

std::int64_t Notifications::unread_count(const Viewer& viewer) {
    auto lock = store_.lock();
    return unread_count_locked(viewer);
}

// The caller must already hold the store's lock; list uses this version because it has taken it.
// Counts everything unread that the viewer can see, not just one page.
std::int64_t Notifications::unread_count_locked(const Viewer& viewer) {
    auto stmt = store_.prepare(std::string("SELECT count(*) FROM notifications n WHERE ") + kVisible +
                               " AND NOT EXISTS (SELECT 1 FROM notification_reads r "
                               "WHERE r.notification_id = n.id AND r.user_id = ?1)");
    stmt.bind(1, viewer.user_id).bind(2, viewer.tenant_id);
    return stmt.step() ? stmt.integer(0) : 0;
}

// Picks the event name and layout by record.type. The payload has to be a JSON object, and a
// missing message is sent as an empty string.
std::optional<LiveEvent> live_event_for(const NotificationRecord& record) {
    const std::string message = record.message.value_or("");
    const auto& payload = record.payload;
    if (record.type == "ingestion") {
        const std::string upload_id = payload.value("uploadId", "");
        return LiveEvent{
            "ingestion.completed",
            {{"Status", record.status},
             {"Data", {{"ID", record.resource_id}, {"UploadID", upload_id}, {"ErrorMessage", message}}}}};
    }
    if (record.type == "chart_generation") {
        nlohmann::json event = {
            {"JobID", record.resource_id}, {"Status", record.status}, {"Message", message}};
        // "Data" is left out, not sent as null, when the job has no result yet.
        if (payload.contains("data")) {
            event["Data"] = payload["data"];
        }
        return LiveEvent{"chart-generation", event};
    }
    if (record.type == "schema_proposal") {
        nlohmann::json event = {
            {"ProposalID", record.resource_id},
            {"Status", record.status},
            {"Message", message},
            {"Fixes", payload.contains("fixes") && payload["fixes"].is_array() ? payload["fixes"]
                                                                               : nlohmann::json::array()}};
        if (payload.contains("schema")) {
            event["Data"] = payload["schema"];
        }
        return LiveEvent{"schema-proposal", event};
    }
    if (record.type == "loader_template") {
        // Uses the "template" object when there is one and the whole payload otherwise. This is a
        // copy, so the additions below do not reach the record.
        nlohmann::json data =
            payload.contains("template") && payload["template"].is_object() ? payload["template"] : payload;
        // Only fills gaps: a template of {"id": "t1"} keeps its id and gains just the record's
        // status.
        if (!data.contains("id")) {
            data["id"] = record.resource_id;
        }
        if (!data.contains("status")) {
            data["status"] = record.status;
        }
        return LiveEvent{"loader-template",
                         {{"Status", record.status}, {"Message", message}, {"Data", data}}};
    }
    return std::nullopt;
}

}  // namespace devserver
