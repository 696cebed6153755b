// Test controls of sign-in: token lifetime, refresh counting and refusal, and tokens
// minted for a named user.
#include "devserver/app/areas.h"
#include "devserver/app/services.h"
#include "devserver/common/time_text.h"
#include "devserver/controls/control_requests.h"

namespace devserver {

namespace {

Reply refresh_state(Services& services) {
    return Reply::json({{"count", services.auth_controls.refresh_requests.load()},
                        {"refuseNext", services.auth_controls.refuse_next_refresh.load()}});
}

Reply mint_token(Services& services, RequestContext& ctx) {
    auto found = named_user(*services.accounts, ctx.body);
    if (!found) {
        return Reply::error(found.error());
    }
    const auto& user = *found;
    const auto lifetime =
        optional_integer(ctx.body, "expiresIn").value_or(services.auth_controls.token_lifetime_s.load());
    const auto pair = services.sessions->open(user.id, services.options.refresh_lifetime_s);
    if (!pair) {
        return Reply::error(ApiError::internal("No se pudo abrir la sesión"));
    }
    return Reply::json({{"accessToken", services.tokens->mint(user, now_ms() / 1000, lifetime)},
                        {"refreshToken", pair->token},
                        {"refreshCode", pair->code},
                        {"userId", user.id},
                        {"tenantId", user.tenant_id},
                        {"role", user.role}});
}

// A tenant of its own with users (demo password), for isolation tests.
Reply create_tenant(Services& services, RequestContext& ctx) {
    const auto name = optional_string(ctx.body, "name").value_or("Tenant de pruebas");
    const auto users =
        ctx.body.is_object() && ctx.body.contains("users") ? ctx.body["users"] : nlohmann::json::array();
    if (!users.is_array()) {
        return Reply::error(ApiError::unprocessable("users debe ser una lista", "users"));
    }
    auto tenant = services.accounts->create_tenant(name);
    if (!tenant) {
        return Reply::error(ApiError::internal(tenant.error()));
    }
    nlohmann::json created = nlohmann::json::array();
    for (const auto& item : users) {
        const auto user_name = optional_string(item, "userName");
        const auto role = normalize_role(optional_string(item, "role").value_or("USER"));
        if (!user_name || !role) {
            return Reply::error(
                ApiError::unprocessable("Cada usuario necesita userName y un rol válido", "users"));
        }
        auto user = services.accounts->create(*tenant, *user_name, *role, default_permissions(*role),
                                              services.options.demo_password);
        if (!user) {
            return Reply::error(user.error());
        }
        created.push_back({{"userId", user->id}, {"userName", *user_name}, {"role", *role}});
    }
    return Reply::json({{"tenantId", *tenant}, {"users", created}}, 201);
}

}  // namespace

void add_auth_controls(Services& services) {
    auto& router = services.router;
    auto& controls = services.auth_controls;
    add_control(router, "POST", "/token-lifetime",
                [&](RequestContext& ctx) { return set_seconds(controls.token_lifetime_s, ctx.body); });
    add_control(router, "GET", "/refresh", [&](RequestContext&) { return refresh_state(services); });
    add_control(router, "POST", "/refresh/reset", [&](RequestContext&) {
        controls.refresh_requests.store(0);
        return refresh_state(services);
    });
    add_control(router, "POST", "/refresh/refuse-next", [&](RequestContext&) {
        controls.refuse_next_refresh.store(true);
        return refresh_state(services);
    });
    add_control(router, "POST", "/token", [&](RequestContext& ctx) { return mint_token(services, ctx); });
    add_control(router, "POST", "/tenants",
                [&](RequestContext& ctx) { return create_tenant(services, ctx); });
}

}  // namespace devserver
