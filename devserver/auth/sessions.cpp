/*
 * Keeps refresh sessions as rows in the store. Opening one inserts a row, and rotating finds that
 * row by the token's hash, checks the code and overwrites both hashes in place. The lookup and the
 * update happen under one hold of the store's lock, so two refreshes with the same pair cannot
 * both succeed.
 */
#include "devserver/auth/sessions.h"

#include "devserver/common/crypto.h"
#include "devserver/common/time_text.h"

namespace devserver {

namespace {

RefreshPair new_pair() {
    return RefreshPair{crypto::base64url_encode(crypto::random_bytes(32)),
                       crypto::base64url_encode(crypto::random_bytes(18))};
}

// Unsalted on purpose of lookup: the same token always gives the same text, which rotate searches
// for.
std::string digest(const std::string& secret) {
    return crypto::hex(crypto::sha256(secret));
}

}  // namespace

std::optional<RefreshPair> Sessions::open(const std::string& user_id, std::int64_t lifetime_s) {
    const RefreshPair pair = new_pair();
    const std::int64_t now = now_ms();
    auto lock = store_.lock();
    // Expired sessions are dropped here rather than by a timer of their own.
    auto prune = store_.prepare("DELETE FROM sessions WHERE expires_ms <= ?");
    prune.bind(1, now);
    prune.run();
    auto stmt = store_.prepare(
        "INSERT INTO sessions (id, user_id, token_hash, code_hash, created_ms, expires_ms) VALUES (?, ?, ?, "
        "?, ?, ?)");
    stmt.bind(1, crypto::uuid4())
        .bind(2, user_id)
        .bind(3, digest(pair.token))
        .bind(4, digest(pair.code))
        .bind(5, now)
        .bind(6, now + lifetime_s * 1000);
    if (!stmt.run()) {
        return std::nullopt;
    }
    return pair;
}

std::optional<Rotated> Sessions::rotate(const std::string& token, const std::string& code,
                                        std::int64_t lifetime_s) {
    if (token.empty() || code.empty()) {
        return std::nullopt;
    }
    const std::int64_t now = now_ms();
    auto lock = store_.lock();
    auto find =
        store_.prepare("SELECT id, user_id, code_hash, expires_ms FROM sessions WHERE token_hash = ?");
    find.bind(1, digest(token));
    // A pair that was already replaced ends here, because its hash is no longer in the table; the
    // session's current pair stays usable.
    if (!find.step()) {
        return std::nullopt;
    }
    const std::string session_id = find.text(0);
    const std::string user_id = find.text(1);
    const std::string code_hash = find.text(2);
    const std::int64_t expires = find.integer(3);
    // Expiry at exactly this millisecond counts as expired, as in the cleanup in open.
    if (!crypto::equal_constant_time(code_hash, digest(code)) || expires <= now) {
        auto drop = store_.prepare("DELETE FROM sessions WHERE id = ?");
        drop.bind(1, session_id);
        drop.run();
        return std::nullopt;
    }
    const RefreshPair pair = new_pair();
    auto update =
        store_.prepare("UPDATE sessions SET token_hash = ?, code_hash = ?, expires_ms = ? WHERE id = ?");
    // The session keeps its id and user, while its expiry starts again from now, so regular use
    // keeps it alive.
    update.bind(1, digest(pair.token))
        .bind(2, digest(pair.code))
        .bind(3, now + lifetime_s * 1000)
        .bind(4, session_id);
    if (!update.run()) {
        return std::nullopt;
    }
    return Rotated{user_id, pair};
}

}  // namespace devserver
