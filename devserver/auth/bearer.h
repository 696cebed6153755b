#pragma once

#include <variant>

#include <httplib.h>

#include "devserver/auth/accounts.h"
#include "devserver/auth/tokens.h"
#include "devserver/http/errors.h"
#include "devserver/http/routes.h"

namespace devserver {

// The bearer check used by every route that needs a signed-in user. Role and
// permissions come from the store, so a change applies at once.
Result<AuthUser, ApiError> authenticate_bearer(TokenSigner& tokens, Accounts& accounts,
                                               const httplib::Request& req);

}  // namespace devserver
