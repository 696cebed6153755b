// Test controls of sign-in: token lifetime, refresh counting and refusal, and tokens
// minted for a named user.
#include "devserver/auth/auth_area.h"
#include "devserver/common/time_text.h"
#include "devserver/controls/control_requests.h"

namespace devserver {

// Answers the reading and both changing refresh controls, so a test sees the state right after its
// change.
Reply AuthArea::refresh_state() {
    return Reply::json(
        {{"count", controls_.refresh_requests.load()}, {"refuseNext", controls_.refuse_next_refresh.load()}});
}

// Signs a named user in without a password: it opens a refresh session and mints an access token
// to go with it.
Reply AuthArea::mint_token(RequestContext& ctx) {
    auto found = named_user(accounts_, ctx.body);
    if (!found) {
        return Reply::error(found.error());
    }
    const auto& user = *found;
    // expiresIn applies to this access token only; without it the lifetime set through
    // /token-lifetime is used. The refresh session takes its own lifetime from the options.
    const auto lifetime = optional_integer(ctx.body, "expiresIn").value_or(controls_.token_lifetime_s.load());
    const auto pair = sessions_.open(user.id, shared().options.refresh_lifetime_s);
    if (!pair) {
        return Reply::error(ApiError::internal("No se pudo abrir la sesión"));
    }
    // The clock is in milliseconds and the lifetime in seconds, hence the division: 5999 ms
    // becomes second 5.
    return Reply::json({{"accessToken", tokens_.mint(user, now_ms() / 1000, lifetime)},
                        {"refreshToken", pair->token},
                        {"refreshCode", pair->code},
                        {"userId", user.id},
                        {"tenantId", user.tenant_id},
                        {"role", user.role}});
}

// A tenant of its own with users (demo password), for isolation tests.
Reply AuthArea::create_tenant(RequestContext& ctx) {
    const auto name = optional_string(ctx.body, "name").value_or("Tenant de pruebas");
    // A body without users gives an empty list, and so a tenant with no users. A value of another
    // type is refused below, before the tenant is created.
    const auto users =
        ctx.body.is_object() && ctx.body.contains("users") ? ctx.body["users"] : nlohmann::json::array();
    if (!users.is_array()) {
        return Reply::error(ApiError::unprocessable("users debe ser una lista", "users"));
    }
    auto tenant = accounts_.create_tenant(name);
    if (!tenant) {
        return Reply::error(ApiError::internal(tenant.error()));
    }
    nlohmann::json created = nlohmann::json::array();
    for (const auto& item : users) {
        const auto user_name = optional_string(item, "userName");
        // A missing role counts as "USER" and is stored as "@user"; an unknown one gives none and
        // is refused.
        const auto role = normalize_role(optional_string(item, "role").value_or("USER"));
        if (!user_name || !role) {
            return Reply::error(
                ApiError::unprocessable("Cada usuario necesita userName y un rol válido", "users"));
        }
        // Names are shared by all tenants, so one already taken elsewhere, such as "@ana", ends in
        // create()'s conflict answer.
        auto user = accounts_.create(*tenant, *user_name, *role, default_permissions(*role),
                                     shared().options.demo_password);
        if (!user) {
            return Reply::error(user.error());
        }
        created.push_back({{"userId", user->id}, {"userName", *user_name}, {"role", *role}});
    }
    return Reply::json({{"tenantId", *tenant}, {"users", created}}, 201);
}

// The handlers keep `this`, so the area must live for as long as requests are served.
void AuthArea::add_controls() {
    auto& router = shared().router;
    add_control(router, "POST", "/token-lifetime",
                [this](RequestContext& ctx) { return set_seconds(controls_.token_lifetime_s, ctx.body); });
    add_control(router, "GET", "/refresh", [this](RequestContext&) { return refresh_state(); });
    add_control(router, "POST", "/refresh/reset", [this](RequestContext&) {
        // Only the counter goes back to zero; a refusal already asked for stays set.
        controls_.refresh_requests.store(0);
        return refresh_state();
    });
    add_control(router, "POST", "/refresh/refuse-next", [this](RequestContext&) {
        // A flag, not a count: asking twice in a row leaves the same state as asking once.
        controls_.refuse_next_refresh.store(true);
        return refresh_state();
    });
    add_control(router, "POST", "/token", [this](RequestContext& ctx) { return mint_token(ctx); });
    add_control(router, "POST", "/tenants", [this](RequestContext& ctx) { return create_tenant(ctx); });
}

}  // namespace devserver
