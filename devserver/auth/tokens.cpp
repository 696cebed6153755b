/*
 * Mints and verifies the signed access tokens and keeps the key they are signed with. Minting
 * signs the encoded header and payload; verifying recomputes that signature over the received text
 * before it reads any JSON. The key is loaded from disk or created once, so tokens stay valid
 * across restarts as long as the file remains.
 */
#include "devserver/auth/tokens.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "devserver/common/crypto.h"

namespace devserver {

std::string TokenSigner::mint(const UserRecord& user, std::int64_t now_s, std::int64_t lifetime_s) const {
    static const std::string header = crypto::base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    const nlohmann::json payload = {
        {"sub", user.id},
        {"iat", now_s},
        {"exp", now_s + lifetime_s},
        {"jti", crypto::hex(crypto::random_bytes(8))},
        {"user_data",
         {{"TenantID", user.tenant_id},
          {"UserID", user.id},
          {"UserName", user.user_name},
          {"Role", user.role},
          {"Permissions", user.permissions}}},
    };
    const std::string signing_input = header + "." + crypto::base64url_encode(payload.dump());
    return signing_input + "." + crypto::base64url_encode(crypto::hmac_sha256(key_, signing_input));
}

std::variant<TokenClaims, TokenProblem> TokenSigner::verify(std::string_view token,
                                                            std::int64_t now_s) const {
    const auto first = token.find('.');
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    // Exactly two dots are accepted. For "a.b.c" they are at 1 and 3, and the signed part is
    // "a.b".
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return TokenProblem::Malformed;
    }
    const auto signing_input = token.substr(0, second);
    const auto signature = crypto::base64url_decode(token.substr(second + 1));
    if (!signature || !crypto::equal_constant_time(*signature, crypto::hmac_sha256(key_, signing_input))) {
        return TokenProblem::BadSignature;
    }
    // Only a token we signed gets this far, but still insist on our own algorithm.
    const auto header_text = crypto::base64url_decode(token.substr(0, first));
    const auto payload_text = crypto::base64url_decode(token.substr(first + 1, second - first - 1));
    if (!header_text || !payload_text) {
        return TokenProblem::Malformed;
    }
    // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object
    // tests below.
    const auto header = nlohmann::json::parse(*header_text, nullptr, false);
    const auto payload = nlohmann::json::parse(*payload_text, nullptr, false);
    if (!header.is_object() || header.value("alg", "") != "HS256" || !payload.is_object() ||
        !payload.contains("exp") || !payload["exp"].is_number_integer() || !payload.contains("user_data") ||
        !payload["user_data"].is_object()) {
        return TokenProblem::Malformed;
    }
    // A missing TenantID becomes empty and passes here; authenticate_bearer compares it with the
    // stored user's tenant.
    TokenClaims claims{payload.value("sub", ""), payload["user_data"].value("TenantID", ""),
                       payload["exp"].get<std::int64_t>()};
    if (claims.user_id.empty()) {
        return TokenProblem::Malformed;
    }
    // A token is already expired in the second named by exp.
    if (claims.expires_s <= now_s) {
        return TokenProblem::Expired;
    }
    return claims;
}

// A key file whose first line is not hex for at least 32 bytes is an error and is left alone,
// since a new key would invalidate the tokens signed with the old one.
Result<std::string> load_or_create_signing_key(const std::string& data_dir) {
    const auto path = std::filesystem::path(data_dir) / "signing-key";
    {
        std::ifstream in(path);
        std::string text;
        if (in && std::getline(in, text)) {
            if (auto key = crypto::unhex(text); key && key->size() >= 32) {
                return *key;
            }
            return Failure{"tokens: " + path.string() + " does not hold a valid key"};
        }
    }
    const std::string key = crypto::random_bytes(32);
    // Written under another name and renamed when complete, so a crash midway cannot leave a
    // partial signing-key.
    const std::string tmp = path.string() + ".tmp";
    {
        // Created owner-only before anything is written into it.
        const mode_t old_mask = ::umask(077);
        // The mask belongs to the whole process, so it is narrowed just for this open; 077 turns
        // the usual 0666 into 0600, and the rename keeps that mode.
        std::ofstream out(tmp, std::ios::trunc);
        ::umask(old_mask);
        out << crypto::hex(key) << "\n";
        if (!out.flush()) {
            return Failure{"tokens: cannot write " + tmp};
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        return Failure{"tokens: cannot write " + path.string() + ": " + ec.message()};
    }
    return key;
}

}  // namespace devserver
