#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devserver/storage/store.h"

namespace devserver {

struct RefreshPair {
    std::string token;
    std::string code;
};

struct Rotated {
    std::string user_id;
    RefreshPair pair;
};

// Refresh credentials: a token and a code per sign-in, stored only as hashes and
// replaced by a new pair on every refresh, so a pair works once.
class Sessions {
public:
    explicit Sessions(Store& store) : store_(store) {}

    std::optional<RefreshPair> open(const std::string& user_id, std::int64_t lifetime_s);
    // The user and the new pair when the given pair is current; none otherwise. A known
    // token with a wrong code ends that session (someone is guessing).
    std::optional<Rotated> rotate(const std::string& token, const std::string& code, std::int64_t lifetime_s);

private:
    Store& store_;
};

}  // namespace devserver
