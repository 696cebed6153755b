// Test controls of data loading: job speed, forced failures and retries, tenant
// limits, object-store refusals, and a look at what a tenant has loaded.
#include "devserver/control_fields.h"
#include "devserver/ingestion_limits.h"
#include "devserver/log.h"
#include "devserver/services.h"

namespace devserver {

namespace {

// The tenant a control names by "tenantId" or by one of its users ("userName"); the
// demo tenant when it names none.
std::variant<std::string, ApiError> named_tenant(Services& services, const nlohmann::json& body,
                                                 const std::optional<std::string>& user_name = std::nullopt) {
    // "tenantId" wins over "userName" when both are given, and an unknown one is answered with not
    // found instead of falling through to the next choice.
    if (const auto tenant = optional_string(body, "tenantId")) {
        if (!services.accounts->tenant_exists(*tenant)) {
            return ApiError::not_found("Tenant no encontrado: " + *tenant);
        }
        return *tenant;
    }
    // A user_name handed in by the caller takes the place of the body's "userName"; datasets_state
    // relies on this, as it reads the name from the query string.
    if (const auto name = user_name ? user_name : optional_string(body, "userName")) {
        const auto user = services.accounts->find_by_name(*name);
        if (!user) {
            return ApiError::not_found("Usuario no encontrado: " + *name);
        }
        return user->tenant_id;
    }
    return services.demo_tenant_id;
}

// Accepts 0 to 600000 ms, ten minutes at most, and refuses a missing value instead of reading it
// as 0. The delay is a single atomic, so it is stored without the mutex that fail_next and
// retry_next take.
Reply set_speed(Services& services, RequestContext& ctx) {
    const auto delay = optional_integer(ctx.body, "delayMs");
    if (!delay || *delay < 0 || *delay > 600000) {
        return Reply::error(
            ApiError::unprocessable("delayMs debe ser un entero entre 0 y 600000", "delayMs"));
    }
    services.ingestion->controls().step_delay_ms.store(*delay);
    return Reply::json({{"delayMs", *delay}});
}

// Only leaves a message in the shared controls; nothing fails during this request. The caller's
// text is stored as it comes, and failure_message builds the default when there is none.
Reply fail_next(Services& services, RequestContext& ctx) {
    const std::string message =
        optional_string(ctx.body, "message")
            .value_or(failure_message(500, "internal", "Falla simulada del procesamiento."));
    auto& controls = services.ingestion->controls();
    // A string cannot be replaced in one atomic step, so the write is made under the mutex of the
    // controls.
    std::lock_guard lock(controls.mutex);
    controls.fail_next = message;
    return Reply::json({{"message", message}});
}

// Without "times" one retry is asked for. A new number replaces the earlier one and is not added
// to it: 3 followed by 2 leaves 2, and 0 clears the request.
Reply retry_next(Services& services, RequestContext& ctx) {
    const auto times = optional_integer(ctx.body, "times").value_or(1);
    if (times < 0 || times > 100) {
        return Reply::error(ApiError::unprocessable("times no es válido", "times"));
    }
    auto& controls = services.ingestion->controls();
    std::lock_guard lock(controls.mutex);
    controls.retries_next = times;
    return Reply::json({{"times", times}});
}

Reply set_limits(Services& services, RequestContext& ctx) {
    auto tenant = named_tenant(services, ctx.body);
    if (const auto* error = std::get_if<ApiError>(&tenant)) {
        return Reply::error(*error);
    }
    const auto& tenant_id = std::get<std::string>(tenant);
    // The reset has to come before limits_of: the limits read next are then those the reset left,
    // and the other fields of the same body are merged over them. One request can so reset and set
    // new values.
    if (ctx.body.is_object() && ctx.body.value("reset", false) == true) {
        reset_limits(*services.store, tenant_id);
    }
    auto limits = limits_of(*services.store, tenant_id);
    // The merge works on a local copy, so refused values are never passed to save_limits. A body
    // that is not an object merges as an empty one.
    if (!limits.merge(ctx.body.is_object() ? ctx.body : nlohmann::json::object())) {
        return Reply::error(ApiError::unprocessable("Los límites deben ser enteros", "maxFileBytes"));
    }
    if (!save_limits(*services.store, tenant_id, limits)) {
        return Reply::error(ApiError::internal("No se pudieron guardar los límites"));
    }
    // Answers the whole merged set, not just the fields that were sent.
    return Reply::json(limits.to_json());
}

// Shared by the review-lifetime and url-lifetime routes, which differ only in the atomic they hand
// in. The range runs from minus one day (-86400) to 366 days (31622400), and a missing value is
// refused.
Reply set_seconds(std::atomic<std::int64_t>& target, const RequestContext& ctx) {
    const auto seconds = optional_integer(ctx.body, "seconds");
    // Zero and negative values are allowed: they make URLs or reviews that have lapsed.
    if (!seconds || *seconds < -86400 || *seconds > 366LL * 86400) {
        return Reply::error(ApiError::unprocessable("seconds debe ser un entero", "seconds"));
    }
    target.store(*seconds);
    return Reply::json({{"seconds", *seconds}});
}

Reply refuse_next_put(Services& services, RequestContext& ctx) {
    const auto forced = forced_status(ctx.body);
    if (const auto* error = std::get_if<ApiError>(&forced)) {
        return Reply::error(*error);
    }
    // Status and count belong together. Both are written under object_mutex, so code that holds it
    // cannot see a new status with an old count.
    const auto [status, count] = std::get<ForcedStatus>(forced);
    std::lock_guard lock(services.controls.object_mutex);
    services.controls.forced_object_status = static_cast<int>(status);
    services.controls.forced_object_count = static_cast<int>(count);
    return Reply::json({{"status", status}, {"count", count}});
}

// A tenant of its own with users (demo password), for isolation tests.
Reply create_tenant(Services& services, RequestContext& ctx) {
    const auto name = optional_string(ctx.body, "name").value_or("Tenant de pruebas");
    // A missing "users" gives a tenant without users. One that is present but not a list is
    // refused before the tenant is created.
    const auto users =
        ctx.body.is_object() && ctx.body.contains("users") ? ctx.body["users"] : nlohmann::json::array();
    if (!users.is_array()) {
        return Reply::error(ApiError::unprocessable("users debe ser una lista", "users"));
    }
    // The tenant comes first because every account below is created with its id.
    auto tenant = services.accounts->create_tenant(name);
    if (!tenant) {
        return Reply::error(ApiError::internal(tenant.error()));
    }
    nlohmann::json created = nlohmann::json::array();
    for (const auto& item : users) {
        const auto user_name = optional_string(item, "userName");
        // A missing role counts as USER, while one that normalize_role does not accept is refused,
        // just like a missing userName.
        const auto role = normalize_role(optional_string(item, "role").value_or("USER"));
        if (!user_name || !role) {
            return Reply::error(
                ApiError::unprocessable("Cada usuario necesita userName y un rol válido", "users"));
        }
        // Permissions follow from the normalized role, not from the request: a viewer gets READ
        // alone, an admin gets DELETE and MANAGE too, and the last branch covers whatever other
        // role was accepted.
        std::vector<std::string> permissions =
            *role == kRoleViewer  ? std::vector<std::string>{"READ"}
            : *role == kRoleAdmin ? std::vector<std::string>{"CREATE", "READ", "UPDATE", "DELETE", "MANAGE"}
                                  : std::vector<std::string>{"CREATE", "READ", "UPDATE"};
        auto user = services.accounts->create(*tenant, *user_name, *role, permissions,
                                              services.options.demo_password);
        if (const auto* error = std::get_if<ApiError>(&user)) {
            return Reply::error(*error);
        }
        // Reports the normalized role, which may differ from the text that was sent.
        created.push_back(
            {{"userId", std::get<UserRecord>(user).id}, {"userName", *user_name}, {"role", *role}});
    }
    return Reply::json({{"tenantId", *tenant}, {"users", created}}, 201);
}

// What a tenant has loaded: entities with fields, row counts and rows (up to `limit`
// per entity), and the links decided so far.
Reply datasets_state(Services& services, RequestContext& ctx) {
    // The empty object stands in for a body, so only the "userName" query value can choose the
    // tenant; without it the demo tenant is shown.
    auto tenant = named_tenant(services, nlohmann::json::object(), ctx.query("userName"));
    if (const auto* error = std::get_if<ApiError>(&tenant)) {
        return Reply::error(*error);
    }
    const auto& tenant_id = std::get<std::string>(tenant);
    std::size_t limit = 100;
    if (const auto text = ctx.query("limit")) {
        // Text that is not a number parses as 0 and negative numbers are raised to 0, so "abc" and
        // "-5" both list entities without rows. The maximum is taken before the cast, since a
        // negative value would become a huge unsigned one.
        limit = static_cast<std::size_t>(std::max(0L, std::strtol(text->c_str(), nullptr, 10)));
    }
    nlohmann::json entities = nlohmann::json::array();
    // Links refer to entities by id. This map is filled while the entities are walked, so that
    // loop must run before the one over the links.
    std::map<std::string, std::string> names;
    for (const auto& entity : services.datasets->entities(tenant_id)) {
        names[entity.id] = entity.name;
        nlohmann::json fields = nlohmann::json::array();
        for (const auto& field : entity.fields) {
            fields.push_back({{"name", field.name}, {"kind", field.kind}});
        }
        // "rowCount" comes from the entity itself and is not the length of "rows", which the limit
        // may have cut short.
        entities.push_back({{"name", entity.name},
                            {"fields", fields},
                            {"requiredFields", services.datasets->required_fields(entity)},
                            {"rowCount", entity.row_count},
                            {"rows", services.datasets->rows(entity, limit)}});
    }
    nlohmann::json links = nlohmann::json::array();
    for (const auto& link : services.datasets->links(tenant_id)) {
        links.push_back({{"sourceEntity", names[link.source_entity_id]},
                         {"sourceField", link.source_field},
                         {"targetEntity", names[link.target_entity_id]},
                         {"targetField", link.target_field}});
    }
    return Reply::json({{"entities", entities}, {"links", links}});
}

}  // namespace

// The handlers hold a reference to services and run long after this function returns, so services
// must outlive every request its router serves.
void add_ingestion_control_routes(Services& services) {
    auto& router = services.router;
    // Puts the /__control prefix and Public access on each route in one place, so a route added
    // through it cannot miss either.
    auto add = [&](const char* method, const char* path, auto handler) {
        router.add(method, std::string("/__control") + path, Access::Public, handler);
    };
    add("POST", "/ingestion/speed", [&](RequestContext& ctx) { return set_speed(services, ctx); });
    add("POST", "/ingestion/fail-next", [&](RequestContext& ctx) { return fail_next(services, ctx); });
    add("POST", "/ingestion/retry-next", [&](RequestContext& ctx) { return retry_next(services, ctx); });
    add("POST", "/ingestion/limits", [&](RequestContext& ctx) { return set_limits(services, ctx); });
    add("POST", "/ingestion/review-lifetime", [&](RequestContext& ctx) {
        return set_seconds(services.ingestion->controls().review_lifetime_s, ctx);
    });
    add("POST", "/objects/refuse-next", [&](RequestContext& ctx) { return refuse_next_put(services, ctx); });
    add("POST", "/objects/url-lifetime",
        [&](RequestContext& ctx) { return set_seconds(services.ingestion->controls().url_lifetime_s, ctx); });
    add("POST", "/tenants", [&](RequestContext& ctx) { return create_tenant(services, ctx); });
    add("GET", "/datasets", [&](RequestContext& ctx) { return datasets_state(services, ctx); });
}

}  // namespace devserver
