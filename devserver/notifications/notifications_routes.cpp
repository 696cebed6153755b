// The notifications feed of the signed-in user (their own and their tenant's).
#include <charconv>

#include "devserver/common/time_text.h"
#include "devserver/notifications/notifications_area.h"

namespace devserver {

namespace {

constexpr int kDefaultLimit = 30;
// Larger requests are cut down to this, not refused: limit=500 gives 200, while limit=0 is an
// error.
constexpr int kMaxLimit = 200;

// The viewer comes from the signed-in account and no request parameter, so the routes using it
// need Access::User.
Viewer viewer_of(const RequestContext& ctx) {
    return Viewer{ctx.auth().id, ctx.auth().tenant_id};
}

}  // namespace

NotificationsArea::NotificationsArea(const Shared& shared, Accounts& accounts)
    : Area(shared), accounts_(accounts) {
    // Virtual calls made from here reach this class's add_routes and add_controls, which they
    // would not during Area's constructor; accounts_ is also set by now.
    add_to_router();
}

// An empty "since" or "limit" counts as absent. The cursor goes out as ISO text, the form "since"
// is read in, so a client can send it back as it came.
Reply NotificationsArea::list(RequestContext& ctx) {
    std::optional<std::int64_t> since;
    if (const auto text = ctx.query("since"); text && !text->empty()) {
        since = ms_from_iso(*text);
        if (!since) {
            return Reply::error(ApiError::bad_request("La fecha 'since' no es válida", "since"));
        }
    }
    int limit = kDefaultLimit;
    if (const auto text = ctx.query("limit"); text && !text->empty()) {
        // The number must use up the whole text: "30x" stops at the x and is refused, as are "+5"
        // and a value too big for an int.
        const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), limit);
        if (ec != std::errc{} || ptr != text->data() + text->size() || limit < 1) {
            return Reply::error(ApiError::bad_request("El límite no es válido", "limit"));
        }
        limit = std::min(limit, kMaxLimit);
    }
    const auto page = shared().notifications.list(viewer_of(ctx), since, limit);
    nlohmann::json items = nlohmann::json::array();
    for (const auto& record : page.items) {
        items.push_back(record.to_json());
    }
    return Reply::json(
        {{"items", items}, {"cursor", iso_from_ms(page.cursor_ms)}, {"unreadCount", page.unread_count}});
}

Reply NotificationsArea::mark_read(RequestContext& ctx) {
    // An id that does not exist and one the viewer cannot see get the same answer.
    if (!shared().notifications.mark_read(viewer_of(ctx), ctx.param("id"))) {
        return Reply::error(ApiError::not_found("Notificación no encontrada"));
    }
    return Reply::no_content();
}

Reply NotificationsArea::mark_all_read(RequestContext& ctx) {
    shared().notifications.mark_all_read(viewer_of(ctx));
    return Reply::no_content();
}

void NotificationsArea::add_routes() {
    auto& router = shared().router;
    router.add("GET", "/notifications", Access::User, [this](RequestContext& ctx) { return list(ctx); });
    // This cannot be taken for the route below: "read-all" is one segment after /notifications,
    // "{id}/read" is two.
    router.add("POST", "/notifications/read-all", Access::User,
               [this](RequestContext& ctx) { return mark_all_read(ctx); });
    router.add("POST", "/notifications/{id}/read", Access::User,
               [this](RequestContext& ctx) { return mark_read(ctx); });
}

}  // namespace devserver
