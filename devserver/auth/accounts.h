#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "devserver/common/result.h"
#include "devserver/http/errors.h"
#include "devserver/storage/store.h"

namespace devserver {

// Stored roles. Sign-in answers them as they are; the tenant-users panel speaks the
// bare upper-case form ("ADMIN", "USER").
inline constexpr const char* kRoleAdmin = "@admin";
inline constexpr const char* kRoleUser = "@user";
inline constexpr const char* kRoleViewer = "@viewer";

struct UserRecord {
    std::string id;
    std::string tenant_id;
    std::string user_name;
    std::string role;
    std::vector<std::string> permissions;
    std::int64_t created_ms = 0;
};

// "ADMIN", "admin", "@admin" -> "@admin"; none for an unknown role.
std::optional<std::string> normalize_role(const std::string& text);
// "@admin" -> "ADMIN".
std::string panel_role(const std::string& role);
bool is_known_permission(const std::string& permission);
// What a new user of the role may do: everything for "@admin", reading only for
// "@viewer", and creating, reading and updating for "@user".
std::vector<std::string> default_permissions(const std::string& role);

struct DemoUser {
    const char* user_name;
    const char* role;
    std::vector<std::string> permissions;
};
const std::vector<DemoUser>& demo_users();

// Tenants and their users.
class Accounts {
public:
    Accounts(Store& store, int password_iterations) : store_(store), iterations_(password_iterations) {}

    // Creates the demo tenant and its users when missing and makes their password the
    // given one. Answers the demo tenant's id.
    Result<std::string> ensure_demo(const std::string& password);

    std::optional<UserRecord> find_by_id(const std::string& id);
    std::optional<UserRecord> find_by_name(const std::string& user_name);
    // The user when name and password match; none otherwise. Takes about as long for an
    // unknown name as for a wrong password.
    std::optional<UserRecord> verify_login(const std::string& user_name, const std::string& password);
    std::vector<UserRecord> list_tenant(const std::string& tenant_id);
    // A new, empty tenant; answers its id.
    Result<std::string> create_tenant(const std::string& name);
    bool tenant_exists(const std::string& tenant_id);

    Result<UserRecord, ApiError> create(const std::string& tenant_id, const std::string& user_name,
                                        const std::string& role, const std::vector<std::string>& permissions,
                                        const std::string& password);
    // Changes role and permissions of a user of the tenant; none on success.
    std::optional<ApiError> update(const std::string& tenant_id, const std::string& user_id,
                                   const std::string& role, const std::vector<std::string>& permissions);

private:
    std::optional<UserRecord> find_where(const char* column, const std::string& value, std::string* hash);

    Store& store_;
    int iterations_;
};

}  // namespace devserver
