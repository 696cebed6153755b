// Sign-in, session refresh and the tenant's user administration.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "devserver/auth/auth_area.h"
#include "devserver/auth/bearer.h"
#include "devserver/common/crypto.h"
#include "devserver/common/log.h"
#include "devserver/common/time_text.h"

namespace devserver {

namespace {

// Whole seconds, as the tokens count them. The division drops the rest, so 1999 ms gives 1.
std::int64_t now_s() {
    return now_ms() / 1000;
}

// Returns the refusal, or nullopt when the caller may go on. The role is looked at before the
// tenant, so a caller who is not an administrator gets the role message even when the tenant is
// another one.
std::optional<ApiError> require_admin_of(const AuthUser& caller, const std::string& tenant_id) {
    if (caller.role != kRoleAdmin) {
        return ApiError::forbidden("No tienes permisos para administrar usuarios");
    }
    if (caller.tenant_id != tenant_id) {
        return ApiError::forbidden("No tienes permisos sobre ese tenant");
    }
    return std::nullopt;
}

// Returns the form normalize_role gives, not the text that was sent, so later steps can compare it
// with the role constants. A missing role and an unknown one have different messages, but both
// name the field "role".
Result<std::string, ApiError> read_role(const nlohmann::json& body) {
    const auto text = optional_string(body, "role");
    if (!text) {
        return ApiError::unprocessable("El rol es obligatorio", "role");
    }
    auto role = normalize_role(*text);
    if (!role) {
        return ApiError::unprocessable("Rol no válido: los roles son ADMIN, USER y VIEWER", "role");
    }
    return *role;
}

// An absent or null list is valid and yields no permissions. Repeats are dropped and the order of
// first appearance is kept: ["READ", "CREATE", "READ"] becomes ["READ", "CREATE"]. One bad item
// refuses the whole list.
Result<std::vector<std::string>, ApiError> read_permissions(const nlohmann::json& body) {
    std::vector<std::string> permissions;
    // The contains check has to come first: on a const json, operator[] may not be used with a key
    // that is absent.
    if (!body.contains("permissions") || body["permissions"].is_null()) {
        return permissions;
    }
    if (!body["permissions"].is_array()) {
        return ApiError::unprocessable("Los permisos deben ser una lista", "permissions");
    }
    for (const auto& item : body["permissions"]) {
        // Only a known name is repeated back; anything else the caller sent is not.
        if (!item.is_string() || !is_known_permission(item.get<std::string>())) {
            return ApiError::unprocessable(
                "Permiso no válido: los permisos son CREATE, READ, UPDATE, DELETE y MANAGE", "permissions");
        }
        const auto permission = item.get<std::string>();
        if (std::find(permissions.begin(), permissions.end(), permission) == permissions.end()) {
            permissions.push_back(permission);
        }
    }
    return permissions;
}

// What an administrator gives a user: a role and its permissions.
struct Grant {
    std::string role;
    std::vector<std::string> permissions;
};

// Stops at the first problem, so a body with both a bad role and bad permissions reports the role
// alone.
Result<Grant, ApiError> read_grant(const nlohmann::json& body) {
    auto role = read_role(body);
    if (!role) {
        return role.error();
    }
    auto permissions = read_permissions(body);
    if (!permissions) {
        return permissions.error();
    }
    return Grant{std::move(*role), std::move(*permissions)};
}

// The user as the administration panel receives it. The role goes through panel_role here, while
// session_reply sends user.role as it is stored, so the two answers may spell it differently.
nlohmann::json panel_user(const UserRecord& user) {
    return {{"userId", user.id},
            {"userName", user.user_name},
            {"role", panel_role(user.role)},
            {"permissions", user.permissions}};
}

}  // namespace

AuthArea::AuthArea(const Shared& shared, std::string signing_key)
    : Area(shared),
      accounts_(shared.store, shared.options.password_iterations),
      sessions_(shared.store),
      tokens_(std::move(signing_key)) {
    // The configured lifetime takes the place of the default in AuthControls before any route can
    // mint a token.
    controls_.token_lifetime_s.store(shared.options.token_lifetime_s);
    // Comes last because the route handlers capture this and use accounts_, sessions_ and tokens_,
    // which are all built by now.
    add_to_router();
}

// The refresh sessions play no part here: an access token is judged by its own signature and
// expiry and by the user's record.
Result<AuthUser, ApiError> AuthArea::authenticate(const httplib::Request& req) {
    return authenticate_bearer(tokens_, accounts_, req);
}

// The answer of sign-in and refresh: the access token and the user in the body, the
// new refresh pair in the headers.
Reply AuthArea::session_reply(const UserRecord& user, const RefreshPair& pair) {
    // Read once, so that the token's expiry and the expiresIn sent with it agree even if a test
    // changes the control in between.
    const std::int64_t lifetime = controls_.token_lifetime_s.load();
    const std::string token = tokens_.mint(user, now_s(), lifetime);
    Reply reply = Reply::json({
        {"sessionData", {{"accessToken", token}, {"expiresIn", lifetime}}},
        {"userData",
         {{"id", user.id},
          {"userName", user.user_name},
          {"createdAt", iso_from_ms(user.created_ms)},
          {"role", user.role},
          {"permissions", user.permissions}}},
    });
    reply.header("Authorization", "Bearer " + token);
    reply.header("X-Refresh-Token", pair.token);
    reply.header("X-Refresh-Code", pair.code);
    return reply;
}

// Opens a refresh session after the credentials have been checked, then hands over to
// session_reply, which mints the access token. A failure at any step returns before a token
// exists.
Reply AuthArea::login(RequestContext& ctx) {
    auto user_name = required_string(ctx.body, "userName", "El nombre de usuario es obligatorio");
    if (!user_name) {
        return Reply::error(user_name.error());
    }
    auto password = required_string(ctx.body, "password", "La contraseña es obligatoria");
    if (!password) {
        return Reply::error(password.error());
    }
    // verify_login gives a user or nothing, so an unknown name and a wrong password end in the
    // same answer and the caller cannot tell which it was.
    const auto user = accounts_.verify_login(*user_name, *password);
    if (!user) {
        return Reply::error(ApiError::unauthorized("Usuario o contraseña incorrectos"));
    }
    const auto pair = sessions_.open(user->id, shared().options.refresh_lifetime_s);
    if (!pair) {
        return Reply::error(ApiError::internal("No se pudo iniciar la sesión"));
    }
    log().info("auth: {} signed in", user->user_name);
    return session_reply(*user, *pair);
}

// Exchanges the refresh pair in the headers for a new pair and a new access token. The refused,
// rejected and missing-user cases share one message, so the client sees a single kind of expired
// session.
Reply AuthArea::refresh(RequestContext& ctx) {
    // Counted before any check, so refused and failed refreshes are included in what the tests
    // read.
    controls_.refresh_requests.fetch_add(1);
    // exchange reads and clears the flag in one atomic step, so of two simultaneous refreshes just
    // one is refused. Returning before rotate leaves the client's pair unspent, and a retry with
    // it can still succeed.
    if (controls_.refuse_next_refresh.exchange(false)) {
        return Reply::error(ApiError::unauthorized("La sesión expiró"));
    }
    const std::string token = ctx.req.get_header_value("X-Refresh-Token");
    const std::string code = ctx.req.get_header_value("X-Refresh-Code");
    const auto rotated = sessions_.rotate(token, code, shared().options.refresh_lifetime_s);
    if (!rotated) {
        return Reply::error(ApiError::unauthorized("La sesión expiró"));
    }
    // The user is read again so that the new token and the body carry the current name, role and
    // permissions. The old pair is already spent here: if the user is gone, the new pair is not
    // sent and the client has to sign in again.
    const auto user = accounts_.find_by_id(rotated->user_id);
    if (!user) {
        return Reply::error(ApiError::unauthorized("La sesión expiró"));
    }
    return session_reply(*user, rotated->pair);
}

// Every member of a tenant sees its users; managing them is for its administrators.
Reply AuthArea::list_users(RequestContext& ctx) {
    const auto tenant_id = ctx.query("tenantId");
    if (!tenant_id || tenant_id->empty()) {
        return Reply::error(ApiError::bad_request("Falta el tenantId", "tenantId"));
    }
    // Compared with the caller's own tenant before the store is read, so a foreign tenant gets the
    // same refusal whether or not it exists.
    if (ctx.auth().tenant_id != *tenant_id) {
        return Reply::error(ApiError::forbidden("No tienes permisos sobre ese tenant"));
    }
    // Made an array explicitly, so a tenant without users answers [] instead of null.
    nlohmann::json users = nlohmann::json::array();
    for (const auto& user : accounts_.list_tenant(*tenant_id)) {
        users.push_back(panel_user(user));
    }
    return Reply::json({{"users", users}});
}

// The tenant and the caller's rights are checked before the other fields, so someone who may not
// create users is refused without hearing what else is wrong with the body.
Reply AuthArea::create_user(RequestContext& ctx) {
    auto tenant_id = required_string(ctx.body, "tenantId", "Falta el tenantId");
    if (!tenant_id) {
        return Reply::error(tenant_id.error());
    }
    if (auto error = require_admin_of(ctx.auth(), *tenant_id)) {
        return Reply::error(*error);
    }
    auto user_name = required_string(ctx.body, "userName", "El nombre de usuario es obligatorio");
    if (!user_name) {
        return Reply::error(user_name.error());
    }
    const auto grant = read_grant(ctx.body);
    if (!grant) {
        return Reply::error(grant.error());
    }
    const auto& [role, permissions] = *grant;
    // Generated here rather than taken from the request. accounts_.create receives it, and the
    // reply below shows it to the administrator.
    const std::string password = crypto::readable_secret(16);
    auto created = accounts_.create(*tenant_id, *user_name, role, permissions, password);
    if (!created) {
        return Reply::error(created.error());
    }
    const auto& user = *created;
    log().info("auth: {} created user {}", ctx.auth().user_name, user.user_name);
    auto body = panel_user(user);
    // Added to this reply alone: panel_user leaves it out, so list_users does not show it, and the
    // log line above names just the two users.
    body["password"] = password;
    return Reply::json(body, 201);
}

// The body names a user but no tenant is read from it; the tenant comes from the caller. Both role
// and permissions are passed on, so a body without permissions sends an empty list to
// accounts_.update.
Reply AuthArea::update_user(RequestContext& ctx) {
    auto user_id = required_string(ctx.body, "userId", "Falta el userId");
    if (!user_id) {
        return Reply::error(user_id.error());
    }
    const auto& caller = ctx.auth();
    // The caller's own tenant is passed, so the tenant comparison cannot fail here and the call
    // amounts to a check of the role.
    if (auto error = require_admin_of(caller, caller.tenant_id)) {
        return Reply::error(*error);
    }
    const auto grant = read_grant(ctx.body);
    if (!grant) {
        return Reply::error(grant.error());
    }
    const auto& [role, permissions] = *grant;
    // Users of another tenant are not found rather than forbidden: their ids are not
    // this caller's to learn about.
    if (auto error = accounts_.update(caller.tenant_id, *user_id, role, permissions)) {
        return Reply::error(*error);
    }
    return Reply::no_content();
}

// Login and refresh are Public because their callers may hold no valid access token: one proves
// itself with a password, the other with its refresh pair. The user routes ask the router just for
// a signed-in user, and the handlers themselves check tenant and role.
void AuthArea::add_routes() {
    auto& router = shared().router;
    router.add("POST", "/auth/login", Access::Public, [this](RequestContext& ctx) { return login(ctx); });
    router.add("GET", "/auth/refresh-token", Access::Public,
               [this](RequestContext& ctx) { return refresh(ctx); });
    router.add("GET", "/auth/superadmin/users", Access::User,
               [this](RequestContext& ctx) { return list_users(ctx); });
    router.add("POST", "/auth/superadmin/users", Access::User,
               [this](RequestContext& ctx) { return create_user(ctx); });
    router.add("PUT", "/auth/superadmin/users", Access::User,
               [this](RequestContext& ctx) { return update_user(ctx); });
}

}  // namespace devserver
