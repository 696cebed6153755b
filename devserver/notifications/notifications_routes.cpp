// The notifications feed of the signed-in user (their own and their tenant's).
#include <charconv>

#include "devserver/app/areas.h"
#include "devserver/app/services.h"
#include "devserver/common/time_text.h"

namespace devserver {

namespace {

// Used when the request has no limit or an empty one.
constexpr int kDefaultLimit = 30;
// A larger request is cut to this and not refused, so 500 gives a page of at most 200.
constexpr int kMaxLimit = 200;

// Both ids come from the authenticated context and never from the query or the path, so a caller
// cannot ask for someone else's feed.
Viewer viewer_of(const RequestContext& ctx) {
    return Viewer{ctx.auth().id, ctx.auth().tenant_id};
}

Reply list(Services& services, RequestContext& ctx) {
    // Stays empty when the parameter is missing or blank; text that does not parse is answered
    // with an error, not taken as "no lower bound".
    std::optional<std::int64_t> since;
    if (const auto text = ctx.query("since"); text && !text->empty()) {
        since = ms_from_iso(*text);
        if (!since) {
            return Reply::error(ApiError::bad_request("La fecha 'since' no es válida", "since"));
        }
    }
    int limit = kDefaultLimit;
    if (const auto text = ctx.query("limit"); text && !text->empty()) {
        // The whole text must be a number: "30x" stops from_chars before the end and is refused,
        // and a value too big for an int sets ec. Zero and negative numbers fail the last test.
        const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), limit);
        if (ec != std::errc{} || ptr != text->data() + text->size() || limit < 1) {
            return Reply::error(ApiError::bad_request("El límite no es válido", "limit"));
        }
        limit = std::min(limit, kMaxLimit);
    }
    const auto page = services.notifications->list(viewer_of(ctx), since, limit);
    nlohmann::json items = nlohmann::json::array();
    for (const auto& record : page.items) {
        items.push_back(record.to_json());
    }
    return Reply::json(
        {{"items", items}, {"cursor", iso_from_ms(page.cursor_ms)}, {"unreadCount", page.unread_count}});
}

Reply mark_read(Services& services, RequestContext& ctx) {
    // The viewer goes along with the id, and a false result becomes a 404.
    if (!services.notifications->mark_read(viewer_of(ctx), ctx.param("id"))) {
        return Reply::error(ApiError::not_found("Notificación no encontrada"));
    }
    return Reply::no_content();
}

Reply mark_all_read(Services& services, RequestContext& ctx) {
    services.notifications->mark_all_read(viewer_of(ctx));
    return Reply::no_content();
}

}  // namespace

// The handlers keep a reference to services, which must therefore outlive the router's use of
// them.
void add_notification_routes(Services& services) {
    auto& router = services.router;
    router.add("GET", "/notifications", Access::User,
               [&](RequestContext& ctx) { return list(services, ctx); });
    router.add("POST", "/notifications/read-all", Access::User,
               [&](RequestContext& ctx) { return mark_all_read(services, ctx); });
    router.add("POST", "/notifications/{id}/read", Access::User,
               [&](RequestContext& ctx) { return mark_read(services, ctx); });
}

}  // namespace devserver
