#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "devserver/auth/accounts.h"
#include "devserver/common/forced_answers.h"
#include "devserver/http/errors.h"
#include "devserver/http/routes.h"

namespace devserver {

// What the areas' test controls share: every control lives under /__control, takes no
// token, and reads its body with these helpers.

void add_control(Router& router, const char* method, const std::string& path, Handler handler);

// {status, count?}: the next `count` (default 1) requests answer `status` (400 to 599).
Reply force_next(ForcedAnswers& answers, const nlohmann::json& body);

// {seconds}: a lifetime for what is made from now on. Zero and negative values are
// allowed: they make tokens, URLs or reviews that have already lapsed.
Reply set_seconds(std::atomic<std::int64_t>& target, const nlohmann::json& body);

// {holdMs?, release?} of the job controls: jobs stay `holdMs` (0 to 600000) in
// PROCESSING from now on; `release: true` ends the hold of the jobs held now.
struct HoldRequest {
    std::optional<std::int64_t> hold_ms;
    bool release = false;
};
Result<HoldRequest, ApiError> read_hold(const nlohmann::json& body);

// The failure message a job control sets when the body has "message" (null: the
// job's default one again).
void read_message(const nlohmann::json& body, std::optional<std::string>& message);

// The user a control request names by "userName" or "userId".
Result<UserRecord, ApiError> named_user(Accounts& accounts, const nlohmann::json& body);

// The tenant a control names by "tenantId" or by one of its users ("userName", or
// `user_name` when given); `fallback` when it names none.
Result<std::string, ApiError> named_tenant(Accounts& accounts, const nlohmann::json& body,
                                           const std::string& fallback,
                                           const std::optional<std::string>& user_name = std::nullopt);

}  // namespace devserver
