// Test controls under /__control, present only with --test-controls. They let tests
// steer what a real backend would do on its own: token expiry, refused refreshes,
// stream failures and server-side notifications.
#include "devserver/control_fields.h"
#include "devserver/log.h"
#include "devserver/services.h"
#include "devserver/time_text.h"

namespace devserver {

namespace {

// Whole seconds, the unit of the lifetimes that mint_token passes along with it.
std::int64_t now_s() {
    return now_ms() / 1000;
}

// The user a control request names by "userName" or "userId".
std::variant<UserRecord, ApiError> named_user(Services& services, const nlohmann::json& body) {
    // userName wins when both are given. A name that matches nobody is an error at once; userId is
    // not tried as a second chance.
    if (const auto name = optional_string(body, "userName")) {
        if (auto user = services.accounts->find_by_name(*name)) {
            return *user;
        }
        return ApiError::not_found("Usuario no encontrado: " + *name);
    }
    if (const auto id = optional_string(body, "userId")) {
        if (auto user = services.accounts->find_by_id(*id)) {
            return *user;
        }
        return ApiError::not_found("Usuario no encontrado: " + *id);
    }
    return ApiError::unprocessable("Falta userName o userId", "userName");
}

// Changes the default that mint_token falls back on when a request has no expiresIn. The accepted
// range runs from one day in the past to 366 days ahead, and a rejected value leaves the stored
// one as it was.
Reply set_token_lifetime(Services& services, RequestContext& ctx) {
    const auto seconds = optional_integer(ctx.body, "seconds");
    // Zero and negative lifetimes are allowed: they mint tokens that are already expired.
    if (!seconds || *seconds < -86400 || *seconds > 366LL * 86400) {
        return Reply::error(ApiError::unprocessable("seconds debe ser un entero", "seconds"));
    }
    services.controls.token_lifetime_s.store(*seconds);
    return Reply::json({{"seconds", *seconds}});
}

// Also the answer of the reset and refuse-next controls, which change one value first and then
// report both as they stand afterwards.
Reply refresh_state(Services& services) {
    return Reply::json({{"count", services.controls.refresh_requests.load()},
                        {"refuseNext", services.controls.refuse_next_refresh.load()}});
}

Reply mint_token(Services& services, RequestContext& ctx) {
    auto found = named_user(services, ctx.body);
    if (const auto* error = std::get_if<ApiError>(&found)) {
        return Reply::error(*error);
    }
    const auto& user = std::get<UserRecord>(found);
    // expiresIn applies to this one access token and leaves the shared default alone. The refresh
    // token is not affected by it, since its session takes its lifetime from the server options.
    const auto lifetime =
        optional_integer(ctx.body, "expiresIn").value_or(services.controls.token_lifetime_s.load());
    // The session is opened before the access token is minted, so a failure here answers with an
    // error and no token goes out.
    const auto pair = services.sessions->open(user.id, services.options.refresh_lifetime_s);
    if (!pair) {
        return Reply::error(ApiError::internal("No se pudo abrir la sesión"));
    }
    return Reply::json({{"accessToken", services.tokens->mint(user, now_s(), lifetime)},
                        {"refreshToken", pair->token},
                        {"refreshCode", pair->code},
                        {"userId", user.id},
                        {"tenantId", user.tenant_id},
                        {"role", user.role}});
}

Reply publish(Services& services, RequestContext& ctx) {
    const auto event = optional_string(ctx.body, "event");
    if (!event || event->empty()) {
        return Reply::error(ApiError::unprocessable("Falta el nombre del evento", "event"));
    }
    // "rawData" goes out as written (line breaks become several data lines); "data" is
    // any JSON value, sent as its compact text.
    std::string data;
    if (const auto raw = optional_string(ctx.body, "rawData")) {
        data = *raw;
    } else if (ctx.body.contains("data")) {
        data = ctx.body["data"].dump();
    } else {
        return Reply::error(ApiError::unprocessable("Falta data o rawData", "data"));
    }
    // "repeat" publishes a burst in one request; object payloads then carry "seq" (0, 1,
    // ...) so the receiver can check order and completeness.
    const auto repeat = optional_integer(ctx.body, "repeat").value_or(1);
    if (repeat < 1 || repeat > 1000000) {
        return Reply::error(ApiError::unprocessable("repeat no es válido", "repeat"));
    }
    // A single event keeps its payload exactly as given; only a burst of objects is numbered.
    const bool numbered = repeat > 1 && ctx.body.contains("data") && ctx.body["data"].is_object();
    // tenantId decides the audience. With it the event goes to the whole tenant and the user
    // fields are not looked at; without it a userName or userId is required.
    std::optional<std::string> tenant = optional_string(ctx.body, "tenantId");
    std::string user_id;
    if (!tenant) {
        auto found = named_user(services, ctx.body);
        if (const auto* error = std::get_if<ApiError>(&found)) {
            return Reply::error(*error);
        }
        user_id = std::get<UserRecord>(found).id;
    }
    // Sums what the hub returns for each publish, so the total covers every round of a burst and
    // not just the last.
    std::size_t delivered = 0;
    for (std::int64_t seq = 0; seq < repeat; ++seq) {
        if (numbered) {
            // Works on a fresh copy each round, so the request body stays unchanged. With repeat 3
            // and data {"a":1}, the payloads are {"a":1,"seq":0}, then seq 1 and seq 2. A "seq"
            // already in the object is overwritten.
            auto numbered_data = ctx.body["data"];
            numbered_data["seq"] = seq;
            data = numbered_data.dump();
        }
        delivered += tenant ? services.hub.publish_to_tenant(*tenant, *event, data)
                            : services.hub.publish_to_user(user_id, *event, data);
    }
    return Reply::json({{"delivered", delivered}});
}

Reply next_stream_status(Services& services, RequestContext& ctx) {
    const auto forced = forced_status(ctx.body);
    if (const auto* error = std::get_if<ApiError>(&forced)) {
        return Reply::error(*error);
    }
    const auto [status, count] = std::get<ForcedStatus>(forced);
    // Status and count belong together, so both are written under one lock; code that reads them
    // under the same mutex cannot see a new status with an old count. The casts to int lose
    // nothing, as forced_status has limited the values to 400 to 599 and 0 to 1000.
    std::lock_guard lock(services.controls.stream_mutex);
    services.controls.forced_stream_status = static_cast<int>(status);
    services.controls.forced_stream_count = static_cast<int>(count);
    return Reply::json({{"status", status}, {"count", count}});
}

Reply stream_state(Services& services, RequestContext& ctx) {
    nlohmann::json body = {{"open", services.hub.open_count()},
                           {"requests", services.controls.stream_requests.load()},
                           {"silent", services.hub.silent()},
                           {"silencedKeepalives", services.hub.silenced_keepalives()}};
    // openForUser appears only when the query names a user. An unknown name counts as 0 open
    // streams instead of an error, unlike in named_user.
    if (const auto name = ctx.query("userName")) {
        const auto user = services.accounts->find_by_name(*name);
        body["openForUser"] = user ? services.hub.open_count_for(user->id) : 0;
    }
    return Reply::json(body);
}

// Reads one notification of a control request into a record.
std::variant<NotificationRecord, ApiError> notification_from(Services& services, const nlohmann::json& item) {
    if (!item.is_object()) {
        return ApiError::unprocessable("Cada notificación debe ser un objeto", "items");
    }
    // The user is needed even for a tenant-wide notification, because the tenant is taken from
    // that user's record and not from the request.
    auto found = named_user(services, item);
    if (const auto* error = std::get_if<ApiError>(&found)) {
        return *error;
    }
    const auto& user = std::get<UserRecord>(found);
    NotificationRecord record;
    record.id = optional_string(item, "id").value_or("");
    record.tenant_id = user.tenant_id;
    // Any scope other than "tenant", or none, makes the notification personal. For "tenant"
    // user_id stays unset, and add_notifications later relies on that to choose whom to publish
    // to.
    if (optional_string(item, "scope").value_or("user") != "tenant") {
        record.user_id = user.id;
    }
    record.type = optional_string(item, "type").value_or("");
    record.status = optional_string(item, "status").value_or("");
    record.title = optional_string(item, "title").value_or("");
    record.resource_id = optional_string(item, "resourceId").value_or("");
    // The fields above fall back to empty text, so this one check catches both a missing field and
    // an empty one. The id is not part of it and may be empty.
    if (record.type.empty() || record.status.empty() || record.title.empty() || record.resource_id.empty()) {
        return ApiError::unprocessable("type, status, title y resourceId son obligatorios", "type");
    }
    record.message = optional_string(item, "message");
    // The named user counts as the actor unless actorUserName gives someone else. An unknown actor
    // fails the item instead of falling back to the named user.
    record.actor_user_id = user.id;
    if (const auto actor = optional_string(item, "actorUserName")) {
        const auto actor_user = services.accounts->find_by_name(*actor);
        if (!actor_user) {
            return ApiError::not_found("Usuario no encontrado: " + *actor);
        }
        record.actor_user_id = actor_user->id;
    }
    // A payload that is not an object is ignored without an error, and the record keeps its
    // default.
    if (item.contains("payload") && item["payload"].is_object()) {
        record.payload = item["payload"];
    }
    // Returns false only for text that ms_from_iso cannot read. An absent field is fine and leaves
    // out untouched, so optional times stay unset.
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
    // Zero means that no time was given; add_notifications reads it that way when it sets
    // keep_time.
    record.updated_ms = updated.value_or(0);
    return record;
}

Reply add_notifications(Services& services, RequestContext& ctx) {
    // Accepts either {"items": [...]} or one bare notification, which is wrapped in a list of one.
    // A body that is itself a list gets wrapped too, and notification_from then rejects it for not
    // being an object.
    const nlohmann::json items = ctx.body.is_object() && ctx.body.contains("items")
                                     ? ctx.body["items"]
                                     : nlohmann::json::array({ctx.body});
    if (!items.is_array()) {
        return Reply::error(ApiError::unprocessable("items debe ser una lista", "items"));
    }
    nlohmann::json stored = nlohmann::json::array();
    std::size_t delivered = 0;
    // Items are handled in order and the first error ends the request. If the second of three is
    // bad, the first is already saved and possibly announced, and the third is never read.
    for (const auto& item : items) {
        auto parsed = notification_from(services, item);
        if (const auto* error = std::get_if<ApiError>(&parsed)) {
            return Reply::error(*error);
        }
        auto& record = std::get<NotificationRecord>(parsed);
        const bool keep_time = record.updated_ms != 0;
        // From here on the code uses the record that upsert returned, not the parsed one, so the
        // answer and the live event show what the store gave back.
        const auto saved = services.notifications->upsert(record, keep_time);
        if (!saved) {
            return Reply::error(ApiError::internal("No se pudo guardar la notificación"));
        }
        stored.push_back(saved->to_json());
        // Only a literal false turns the announcement off; a missing "publish" or one of another
        // type, such as "no", still announces.
        const bool announce =
            !(item.contains("publish") && item["publish"].is_boolean() && !item["publish"].get<bool>());
        // Some records may have no live event. Those are stored and listed in the answer but add
        // nothing to delivered.
        if (const auto event = live_event_for(*saved); event && announce) {
            const std::string data = event->payload.dump();
            delivered += saved->user_id ? services.hub.publish_to_user(*saved->user_id, event->name, data)
                                        : services.hub.publish_to_tenant(saved->tenant_id, event->name, data);
        }
    }
    return Reply::json({{"items", stored}, {"delivered", delivered}}, 201);
}

}  // namespace

// The handlers hold a reference to services and run after this function has returned, so the
// Services object must outlive the serving of requests. They must not use locals of this function
// such as add.
void add_control_routes(Services& services) {
    auto& router = services.router;
    auto add = [&](const char* method, const char* path, auto handler) {
        router.add(method, std::string("/__control") + path, Access::Public, handler);
    };
    add("POST", "/token-lifetime", [&](RequestContext& ctx) { return set_token_lifetime(services, ctx); });
    add("GET", "/refresh", [&](RequestContext&) { return refresh_state(services); });
    // Clears the counter only; a pending refuse-next stays set and shows up in the answer.
    add("POST", "/refresh/reset", [&](RequestContext&) {
        services.controls.refresh_requests.store(0);
        return refresh_state(services);
    });
    // This is a flag and not a counter, so two calls in a row leave the same state as one.
    add("POST", "/refresh/refuse-next", [&](RequestContext&) {
        services.controls.refuse_next_refresh.store(true);
        return refresh_state(services);
    });
    add("POST", "/token", [&](RequestContext& ctx) { return mint_token(services, ctx); });
    add("POST", "/sse/publish", [&](RequestContext& ctx) { return publish(services, ctx); });
    add("POST", "/sse/next-status", [&](RequestContext& ctx) { return next_stream_status(services, ctx); });
    add("POST", "/sse/cut", [&](RequestContext& ctx) {
        // The is_object check comes first because value() throws on JSON that is not an object.
        // Without a body object the cut is not graceful.
        const bool graceful = ctx.body.is_object() && ctx.body.value("graceful", false);
        return Reply::json({{"cut", services.hub.cut(graceful)}});
    });
    add("POST", "/sse/silence", [&](RequestContext& ctx) {
        // The default is the opposite of the one for cut: a request without a body object or
        // without the field turns silence on, and {"silent": false} is needed to end it.
        const bool silent = !ctx.body.is_object() || ctx.body.value("silent", true);
        services.hub.set_silent(silent);
        return Reply::json({{"silent", silent}});
    });
    add("GET", "/sse", [&](RequestContext& ctx) { return stream_state(services, ctx); });
    // Only the request count returns to zero; open streams, silence and a forced status are left
    // as they are.
    add("POST", "/sse/reset", [&](RequestContext&) {
        services.controls.stream_requests.store(0);
        return Reply::json({{"requests", 0}});
    });
    add("POST", "/notifications", [&](RequestContext& ctx) { return add_notifications(services, ctx); });
    log().warn("test controls are enabled under /__control");
}

}  // namespace devserver
