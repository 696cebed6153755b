// Test controls of the notifications feed: notifications added or updated as a job of
// the backend would, with their live events.
#include "devserver/common/time_text.h"
#include "devserver/controls/control_requests.h"
#include "devserver/notifications/notifications_area.h"

namespace devserver {

// Reads one notification of a control request into a record.
Result<NotificationRecord, ApiError> NotificationsArea::notification_from(const nlohmann::json& item) {
    if (!item.is_object()) {
        return ApiError::unprocessable("Cada notificación debe ser un objeto", "items");
    }
    // The tenant and the default audience come from the account the item names, so a failed lookup
    // ends the parse before any other field is read.
    auto found = named_user(accounts_, item);
    if (!found) {
        return found.error();
    }
    const auto& user = *found;
    NotificationRecord record;
    // An empty id leaves upsert to find the notification to replace by its type and resource; a
    // given one picks that notification directly.
    record.id = optional_string(item, "id").value_or("");
    record.tenant_id = user.tenant_id;
    // Leaving user_id unset is what makes a notification the tenant's. Just the exact word
    // "tenant" does it: an absent scope, or "Tenant", still addresses the one user.
    if (optional_string(item, "scope").value_or("user") != "tenant") {
        record.user_id = user.id;
    }
    record.type = optional_string(item, "type").value_or("");
    record.status = optional_string(item, "status").value_or("");
    record.title = optional_string(item, "title").value_or("");
    record.resource_id = optional_string(item, "resourceId").value_or("");
    // A missing field and an empty one are the same here, because each was read with an empty
    // default.
    if (record.type.empty() || record.status.empty() || record.title.empty() || record.resource_id.empty()) {
        return ApiError::unprocessable("type, status, title y resourceId son obligatorios", "type");
    }
    record.message = optional_string(item, "message");
    // Unless actorUserName names someone else, the actor is the user the notification was
    // addressed to.
    record.actor_user_id = user.id;
    if (const auto actor = optional_string(item, "actorUserName")) {
        const auto actor_user = accounts_.find_by_name(*actor);
        if (!actor_user) {
            return ApiError::not_found("Usuario no encontrado: " + *actor);
        }
        record.actor_user_id = actor_user->id;
    }
    // A payload of another kind is ignored, not refused, and the record keeps its default empty
    // object.
    if (item.contains("payload") && item["payload"].is_object()) {
        record.payload = item["payload"];
    }
    // Answers false only for text that is not a date. An absent field is fine and leaves its
    // target unset.
    const auto read_time = [&](const char* field, std::optional<std::int64_t>& out) -> bool {
        if (const auto text = optional_string(item, field)) {
            out = ms_from_iso(*text);
            return out.has_value();
        }
        return true;
    };
    std::optional<std::int64_t> updated;
    if (!read_time("startedAt", record.started_ms) || !read_time("finishedAt", record.finished_ms) ||
        !read_time("updatedAt", updated)) {
        return ApiError::unprocessable("Fecha no válida", "updatedAt");
    }
    // Zero stands for "no time given": add_notifications reads it to decide whether upsert keeps
    // this time.
    record.updated_ms = updated.value_or(0);
    return record;
}

// Accepts {"items": [...]} or one bare notification as the body. Items are parsed, stored and
// announced one by one, so an error on the third answers with that error while the first two stay
// stored and announced.
Reply NotificationsArea::add_notifications(RequestContext& ctx) {
    const nlohmann::json items = ctx.body.is_object() && ctx.body.contains("items")
                                     ? ctx.body["items"]
                                     : nlohmann::json::array({ctx.body});
    // Reached only when "items" is present with another type, since a bare body was wrapped in a
    // list above.
    if (!items.is_array()) {
        return Reply::error(ApiError::unprocessable("items debe ser una lista", "items"));
    }
    nlohmann::json stored = nlohmann::json::array();
    std::size_t delivered = 0;
    for (const auto& item : items) {
        auto parsed = notification_from(item);
        if (!parsed) {
            return Reply::error(parsed.error());
        }
        auto& record = *parsed;
        const bool keep_time = record.updated_ms != 0;
        const auto saved = shared().notifications.upsert(record, keep_time);
        if (!saved) {
            return Reply::error(ApiError::internal("No se pudo guardar la notificación"));
        }
        stored.push_back(saved->to_json());
        // Only a boolean false silences the live event; an absent "publish" or the text "false"
        // still announces.
        const bool announce =
            !(item.contains("publish") && item["publish"].is_boolean() && !item["publish"].get<bool>());
        // The event is built from the saved record, not the input, so it carries what the feed
        // will show. A type without a live event is stored and counts nothing towards delivered.
        if (const auto event = live_event_for(*saved); event && announce) {
            const std::string data = event->payload.dump();
            delivered += saved->user_id ? shared().hub.publish_to_user(*saved->user_id, event->name, data)
                                        : shared().hub.publish_to_tenant(saved->tenant_id, event->name, data);
        }
    }
    return Reply::json({{"items", stored}, {"delivered", delivered}}, 201);
}

void NotificationsArea::add_controls() {
    add_control(shared().router, "POST", "/notifications",
                [this](RequestContext& ctx) { return add_notifications(ctx); });
}

}  // namespace devserver
