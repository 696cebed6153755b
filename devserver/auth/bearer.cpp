/*
 * Turns a request's Authorization header into the signed-in user. The token after the scheme is
 * verified first, and its claims then lead to the stored account that fills the result. Failures
 * come back as unauthorized errors, with separate messages for a missing token and an expired one.
 */
#include "devserver/auth/bearer.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "devserver/common/time_text.h"

namespace devserver {

Result<AuthUser, ApiError> authenticate_bearer(TokenSigner& tokens, Accounts& accounts,
                                               const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view scheme = "bearer ";
    // A bare "Bearer " has 7 characters, the length of the scheme, and is refused as having no
    // token. The size test also keeps std::equal from reading past the header's end.
    if (header.size() <= scheme.size() ||
        !std::equal(scheme.begin(), scheme.end(), header.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        return ApiError::unauthorized("Falta el token de acceso");
    }
    const auto verified = tokens.verify(std::string_view(header).substr(scheme.size()), now_ms() / 1000);
    if (const auto* problem = std::get_if<TokenProblem>(&verified)) {
        return ApiError::unauthorized(*problem == TokenProblem::Expired ? "El token de acceso venció"
                                                                        : "Token de acceso inválido");
    }
    const auto& claims = std::get<TokenClaims>(verified);
    const auto user = accounts.find_by_id(claims.user_id);
    // A token stops working once its user is gone or belongs to another tenant than the one it was
    // minted for.
    if (!user || user->tenant_id != claims.tenant_id) {
        return ApiError::unauthorized("Token de acceso inválido");
    }
    return AuthUser{user->id, user->tenant_id, user->user_name, user->role, user->permissions};
}

}  // namespace devserver
