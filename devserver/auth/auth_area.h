#pragma once

#include <string>

#include <httplib.h>

#include "devserver/auth/accounts.h"
#include "devserver/auth/auth_controls.h"
#include "devserver/auth/sessions.h"
#include "devserver/auth/tokens.h"
#include "devserver/shared/shared.h"

namespace devserver {

// Sign-in, refresh sessions and the tenant's user administration: the accounts and the
// token signer every other area's requests are checked against.
class AuthArea final : public Area {
public:
    // Access tokens are signed with `signing_key`.
    AuthArea(const Shared& shared, std::string signing_key);

    Accounts& accounts() { return accounts_; }
    // The bearer check of every route that needs a signed-in user.
    Result<AuthUser, ApiError> authenticate(const httplib::Request& req);

private:
    // Sign-in, refresh and user administration (auth_routes.cpp).
    void add_routes() override;
    Reply session_reply(const UserRecord& user, const RefreshPair& pair);
    Reply login(RequestContext& ctx);
    Reply refresh(RequestContext& ctx);
    Reply list_users(RequestContext& ctx);
    Reply create_user(RequestContext& ctx);
    Reply update_user(RequestContext& ctx);

    // Token lifetime, refresh counting, minted tokens, test tenants (auth_controls.cpp).
    void add_controls() override;
    Reply refresh_state();
    Reply mint_token(RequestContext& ctx);
    Reply create_tenant(RequestContext& ctx);

    Accounts accounts_;
    Sessions sessions_;
    TokenSigner tokens_;
    AuthControls controls_;
};

}  // namespace devserver
