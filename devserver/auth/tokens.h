#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "devserver/auth/accounts.h"
#include "devserver/common/result.h"

namespace devserver {

struct TokenClaims {
    std::string user_id;
    std::string tenant_id;
    std::int64_t expires_s = 0;
};

enum class TokenProblem { Malformed, BadSignature, Expired };

// HS256 access tokens: header.payload.signature, each part base64url. The payload's
// user_data carries TenantID (the client reads it) with the user's id, name and role.
class TokenSigner {
public:
    explicit TokenSigner(std::string key) : key_(std::move(key)) {}

    std::string mint(const UserRecord& user, std::int64_t now_s, std::int64_t lifetime_s) const;
    std::variant<TokenClaims, TokenProblem> verify(std::string_view token, std::int64_t now_s) const;

private:
    std::string key_;
};

// The key kept in DIR/signing-key (created with owner-only access on first use).
Result<std::string> load_or_create_signing_key(const std::string& data_dir);

}  // namespace devserver
