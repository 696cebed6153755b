/*
 * Keeps tenants and users in the store and checks passwords against their stored hashes. The
 * public methods take the store's lock themselves, while find_where, the lookup they share, relies
 * on its caller holding it. Hashing and checking a password run with the lock released, so a slow
 * sign-in does not hold up other work on the store. User names are looked up without a tenant, so
 * a name can be used once across all tenants. StandIn::open runs ensure_demo before it builds the
 * areas that need the demo tenant's id.
 */
#include "devserver/auth/accounts.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "devserver/auth/passwords.h"
#include "devserver/common/crypto.h"
#include "devserver/common/time_text.h"

namespace devserver {

namespace {

// is_known_permission accepts exactly this list and default_permissions gives all of it to
// "@admin". A permission added here reaches new admins, while users already stored keep the list
// in their row.
const std::vector<std::string>& all_permissions() {
    static const std::vector<std::string> permissions{"CREATE", "READ", "UPDATE", "DELETE", "MANAGE"};
    return permissions;
}

// The list is kept in one text column as a JSON array: READ and UPDATE become ["READ","UPDATE"].
std::string permissions_text(const std::vector<std::string>& permissions) {
    return nlohmann::json(permissions).dump();
}

std::vector<std::string> permissions_from_text(const std::string& text) {
    // The false turns parse exceptions off: text that is not JSON gives a discarded value, which
    // is not an array, so the user is read with no permissions.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::string> out;
    if (parsed.is_array()) {
        for (const auto& item : parsed) {
            if (item.is_string()) {
                out.push_back(item.get<std::string>());
            }
        }
    }
    return out;
}

// read_user picks columns by position, so this order and its indexes must change together.
// password_hash comes last, at index 6, and stays out of UserRecord; find_where copies it when
// asked.
constexpr const char* kUserColumns = "id, tenant_id, user_name, role, permissions, created_ms, password_hash";

UserRecord read_user(const Statement& stmt) {
    return UserRecord{
        stmt.text(0),   stmt.text(1), stmt.text(2), stmt.text(3), permissions_from_text(stmt.text(4)),
        stmt.integer(5)};
}

}  // namespace

std::optional<std::string> normalize_role(const std::string& text) {
    std::string bare = text;
    // One leading "@" is dropped, so "@Admin" matches as "admin", while "@@admin" keeps an "@" and
    // gives none.
    if (!bare.empty() && bare.front() == '@') {
        bare.erase(0, 1);
    }
    std::transform(bare.begin(), bare.end(), bare.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (bare == "admin")
        return std::string(kRoleAdmin);
    if (bare == "user")
        return std::string(kRoleUser);
    if (bare == "viewer")
        return std::string(kRoleViewer);
    return std::nullopt;
}

// The role is not checked against the known ones: any text comes back in upper case without its
// first "@".
std::string panel_role(const std::string& role) {
    std::string bare = role;
    if (!bare.empty() && bare.front() == '@') {
        bare.erase(0, 1);
    }
    std::transform(bare.begin(), bare.end(), bare.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return bare;
}

bool is_known_permission(const std::string& permission) {
    const auto& all = all_permissions();
    return std::find(all.begin(), all.end(), permission) != all.end();
}

// Expects the stored form with "@". Any other text, a bare "admin" included, falls through to the
// last line, so normalize the role first.
std::vector<std::string> default_permissions(const std::string& role) {
    if (role == kRoleAdmin) {
        return all_permissions();
    }
    if (role == kRoleViewer) {
        return {"READ"};
    }
    return {"CREATE", "READ", "UPDATE"};
}

const std::vector<DemoUser>& demo_users() {
    static const std::vector<DemoUser> users{
        {"@ana", kRoleAdmin, default_permissions(kRoleAdmin)},
        {"@luis", kRoleUser, default_permissions(kRoleUser)},
        {"@invitado", kRoleViewer, default_permissions(kRoleViewer)},
    };
    return users;
}

Result<std::string> Accounts::ensure_demo(const std::string& password) {
    std::string tenant_id;
    {
        auto lock = store_.lock();
        // The id is kept as a setting so that a restart finds the same tenant; a new one is drawn
        // only when the setting is missing.
        if (auto stored = store_.setting("demo_tenant_id")) {
            tenant_id = *stored;
        } else {
            tenant_id = crypto::uuid4();
            auto insert = store_.prepare("INSERT INTO tenants (id, name, created_ms) VALUES (?, ?, ?)");
            insert.bind(1, tenant_id).bind(2, "Virelant Demo").bind(3, now_ms());
            if (!insert.run() || !store_.set_setting("demo_tenant_id", tenant_id)) {
                return Failure{"store: cannot seed the demo tenant: " + store_.last_error()};
            }
        }
    }
    for (const auto& demo : demo_users()) {
        std::string stored_hash;
        std::optional<UserRecord> existing;
        {
            // Held for the lookup alone: create() below takes the lock itself, and the password
            // check is slow.
            auto lock = store_.lock();
            existing = find_where("user_name", demo.user_name, &stored_hash);
        }
        // A demo user already stored keeps its role and permissions, even if they were changed
        // since; only its password is brought into line.
        if (!existing) {
            auto created = create(tenant_id, demo.user_name, demo.role, demo.permissions, password);
            if (!created) {
                return Failure{"store: cannot seed " + std::string(demo.user_name) + ": " +
                               created.error().message};
            }
        } else if (!verify_password(password, stored_hash)) {
            // The password is a setting: a new --demo-password takes effect on restart.
            const std::string hash = hash_password(password, iterations_);
            auto lock = store_.lock();
            auto update = store_.prepare("UPDATE users SET password_hash = ? WHERE id = ?");
            update.bind(1, hash).bind(2, existing->id);
            if (!update.run()) {
                return Failure{"store: cannot update the demo password: " + store_.last_error()};
            }
        }
    }
    return tenant_id;
}

// The caller must hold the store's lock. `column` goes into the SQL text as it is, so pass only a
// column name fixed in the code; `value` is bound. `hash` may be null when the caller does not
// need it.
std::optional<UserRecord> Accounts::find_where(const char* column, const std::string& value,
                                               std::string* hash) {
    auto stmt =
        store_.prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE " + column + " = ?");
    stmt.bind(1, value);
    if (!stmt.step()) {
        return std::nullopt;
    }
    if (hash != nullptr) {
        *hash = stmt.text(6);
    }
    return read_user(stmt);
}

std::optional<UserRecord> Accounts::find_by_id(const std::string& id) {
    auto lock = store_.lock();
    return find_where("id", id, nullptr);
}

std::optional<UserRecord> Accounts::find_by_name(const std::string& user_name) {
    auto lock = store_.lock();
    return find_where("user_name", user_name, nullptr);
}

std::optional<UserRecord> Accounts::verify_login(const std::string& user_name, const std::string& password) {
    std::string hash;
    std::optional<UserRecord> user;
    {
        // User and hash come from one lookup, so they belong to the same row; the check then works
        // on these copies without the lock.
        auto lock = store_.lock();
        user = find_where("user_name", user_name, &hash);
    }
    if (!user) {
        // Spend the same work as a real check so the answer time does not tell which
        // names exist.
        static const std::string decoy = hash_password("decoy", iterations_);
        // The result is dropped on purpose: even a password equal to the decoy must not sign in an
        // unknown name.
        verify_password(password, decoy);
        return std::nullopt;
    }
    if (!verify_password(password, hash)) {
        return std::nullopt;
    }
    return user;
}

std::vector<UserRecord> Accounts::list_tenant(const std::string& tenant_id) {
    auto lock = store_.lock();
    // Oldest first; the name settles the order of users created in the same millisecond, so the
    // list does not shuffle between calls.
    auto stmt = store_.prepare(std::string("SELECT ") + kUserColumns +
                               " FROM users WHERE tenant_id = ? ORDER BY created_ms, user_name");
    stmt.bind(1, tenant_id);
    return stmt.all(read_user);
}

Result<std::string> Accounts::create_tenant(const std::string& name) {
    // The name is not checked for duplicates here; the fresh id is what tells tenants apart.
    const std::string id = crypto::uuid4();
    auto lock = store_.lock();
    auto insert = store_.prepare("INSERT INTO tenants (id, name, created_ms) VALUES (?, ?, ?)");
    insert.bind(1, id).bind(2, name).bind(3, now_ms());
    if (!insert.run()) {
        return Failure{"store: cannot create the tenant: " + store_.last_error()};
    }
    return id;
}

bool Accounts::tenant_exists(const std::string& tenant_id) {
    auto lock = store_.lock();
    auto stmt = store_.prepare("SELECT 1 FROM tenants WHERE id = ?");
    stmt.bind(1, tenant_id);
    return stmt.step();
}

Result<UserRecord, ApiError> Accounts::create(const std::string& tenant_id, const std::string& user_name,
                                              const std::string& role,
                                              const std::vector<std::string>& permissions,
                                              const std::string& password) {
    // Hash outside the lock: it is the slow part and touches no shared state.
    const std::string hash = hash_password(password, iterations_);
    UserRecord user{crypto::uuid4(), tenant_id, user_name, role, permissions, now_ms()};
    auto lock = store_.lock();
    // The lookup and the insert share one hold of the lock, so two requests for the same name
    // cannot both pass the check. The search spans tenants: "@ana" in the demo tenant blocks
    // "@ana" in another.
    if (find_where("user_name", user_name, nullptr)) {
        return ApiError::conflict("Ya existe un usuario con ese nombre", "userName");
    }
    auto stmt = store_.prepare(
        "INSERT INTO users (id, tenant_id, user_name, password_hash, role, permissions, created_ms) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    stmt.bind(1, user.id)
        .bind(2, tenant_id)
        .bind(3, user_name)
        .bind(4, hash)
        .bind(5, role)
        .bind(6, permissions_text(permissions))
        .bind(7, user.created_ms);
    if (!stmt.run()) {
        return ApiError::internal("No se pudo crear el usuario");
    }
    return user;
}

std::optional<ApiError> Accounts::update(const std::string& tenant_id, const std::string& user_id,
                                         const std::string& role,
                                         const std::vector<std::string>& permissions) {
    auto lock = store_.lock();
    // Matching the tenant as well as the id keeps one tenant from changing another's user.
    auto stmt = store_.prepare("UPDATE users SET role = ?, permissions = ? WHERE id = ? AND tenant_id = ?");
    stmt.bind(1, role).bind(2, permissions_text(permissions)).bind(3, user_id).bind(4, tenant_id);
    if (!stmt.run()) {
        return ApiError::internal("No se pudo actualizar el usuario");
    }
    // No row matched: the id is unknown or belongs to another tenant, and both get the same
    // answer. SQLite also counts rows set to the values they already had, so repeating an update
    // still succeeds. Read the count before releasing the lock, or another statement could replace
    // it.
    if (store_.changes() == 0) {
        return ApiError::not_found("Usuario no encontrado");
    }
    return std::nullopt;
}

}  // namespace devserver
