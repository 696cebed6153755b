// Sign-in, token refresh, bearer checks and the tenant's user administration.
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "devserver/common/crypto.h"
#include "devserver/common/time_text.h"
#include "test_server.h"
#include "tests/support/test_support.h"

namespace devserver::testing {
namespace {

// Talks to a running test server over HTTP, as a client would. Signing in gives an access token in
// the body and a refresh token with its code in the headers; the access token goes into bearer
// checks, and the refresh pair is exchanged once for a new pair. The Auth fixture gives each test
// a server and a client, and Users adds an admin's token and the tenant id. server.control() sets
// conditions a client could not, such as expired tokens. The last test runs two servers in turn
// over one data folder.
httplib::Result login(httplib::Client& http, const std::string& user, const std::string& password) {
    return http.Post("/auth/login", nlohmann::json{{"userName", user}, {"password", password}}.dump(),
                     "application/json");
}

// The pair goes out under the same header names in which the server hands it over, so tests can
// pass the values of a reply straight back.
httplib::Result refresh(httplib::Client& http, const std::string& token, const std::string& code) {
    return http.Get("/auth/refresh-token", {{"X-Refresh-Token", token}, {"X-Refresh-Code", code}});
}

// Decodes the middle part of header.payload.signature and does not check the signature. Bad base64
// gives a null value, and bad JSON gives a discarded one because exceptions are switched off;
// neither is an object, which is what callers can test for.
nlohmann::json claims_of(const std::string& token) {
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    const auto payload = crypto::base64url_decode(token.substr(first + 1, second - first - 1));
    return payload ? nlohmann::json::parse(*payload, nullptr, false) : nlohmann::json();
}

// gtest builds the fixture anew for each test, so sessions and settings changed by one test are
// not seen by the next.
class Auth : public ::testing::Test {
protected:
    TestServer server;
    // Made from server, so it has to be declared after it.
    httplib::Client http = server.client();
};

// A password that differs only in one capital and a user that does not exist must give the same
// status and message, so the reply does not tell which of the two was wrong. A field that is
// missing or empty is another matter: it gets 422 and the field's name.
TEST_F(Auth, LoginTable) {
    struct Case {
        nlohmann::json body;
        int status;
        const char* role;   // on success
        const char* field;  // on a blamed field
    };
    const std::vector<Case> cases{
        {{{"userName", "@ana"}, {"password", "virelant-demo"}}, 200, "@admin", ""},
        {{{"userName", "@luis"}, {"password", "virelant-demo"}}, 200, "@user", ""},
        {{{"userName", "@invitado"}, {"password", "virelant-demo"}}, 200, "@viewer", ""},
        {{{"userName", "@ana"}, {"password", "Virelant-demo"}}, 401, "", ""},
        {{{"userName", "@nadie"}, {"password", "virelant-demo"}}, 401, "", ""},
        {{{"userName", "@ana"}}, 422, "", "password"},
        {{{"userName", ""}, {"password", "x"}}, 422, "", "userName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        auto result = http.Post("/auth/login", c.body.dump(), "application/json");
        // An httplib result is false when no response arrived, so it is checked before anything is
        // read through it.
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, c.status);
        const auto body = body_of(result);
        if (c.status == 401) {
            EXPECT_EQ(body["message"], "Usuario o contraseña incorrectos");
            EXPECT_EQ(body["status"], 401);
            // A refused sign-in must not hand out half of a session.
            EXPECT_FALSE(result->has_header("X-Refresh-Token"));
            continue;
        }
        if (c.status != 200) {
            EXPECT_EQ(body["field"], c.field);
            continue;
        }
        EXPECT_EQ(body["userData"]["role"], c.role);
        EXPECT_EQ(body["userData"]["userName"], c.body["userName"]);
        // The id is text in the reply, and later requests send it back as text.
        EXPECT_TRUE(body["userData"]["id"].is_string());
        EXPECT_TRUE(body["userData"]["permissions"].is_array());
        // Checks that the time parses as ISO, not its value, which depends on when the server was
        // started.
        EXPECT_TRUE(ms_from_iso(body["userData"]["createdAt"].get<std::string>()).has_value());
        EXPECT_FALSE(result->get_header_value("X-Refresh-Token").empty());
        EXPECT_FALSE(result->get_header_value("X-Refresh-Code").empty());
        const auto claims = claims_of(body["sessionData"]["accessToken"].get<std::string>());
        ASSERT_TRUE(claims.is_object());
        EXPECT_FALSE(claims["user_data"]["TenantID"].get<std::string>().empty());
        // The default lifetime is 900 seconds, that is 15 minutes, measured between the token's
        // own two claims and so independent of the clock.
        EXPECT_EQ(claims["exp"].get<std::int64_t>() - claims["iat"].get<std::int64_t>(), 900);
    }
}

TEST_F(Auth, EveryUserOfTheDemoTenantSharesItsTenantId) {
    // A set keeps equal ids once, so three users of one tenant leave a single entry.
    std::set<std::string> tenants;
    for (const char* user : {"@ana", "@luis", "@invitado"}) {
        auto result = login(http, user, "virelant-demo");
        ASSERT_TRUE(result);
        tenants.insert(claims_of(body_of(result)["sessionData"]["accessToken"])["user_data"]["TenantID"]);
    }
    EXPECT_EQ(tenants.size(), 1u);
}

TEST_F(Auth, RefreshRotatesThePairAndRefusesTheOldOne) {
    auto first = login(http, "@luis", "virelant-demo");
    ASSERT_TRUE(first);
    const std::string token1 = first->get_header_value("X-Refresh-Token");
    const std::string code1 = first->get_header_value("X-Refresh-Code");

    auto second = refresh(http, token1, code1);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->status, 200);
    const std::string token2 = second->get_header_value("X-Refresh-Token");
    const std::string code2 = second->get_header_value("X-Refresh-Code");
    // Both halves must change; a new token with the old code would leave half of the old pair in
    // use.
    EXPECT_NE(token2, token1);
    EXPECT_NE(code2, code1);
    const auto body = body_of(second);
    EXPECT_EQ(body["userData"]["userName"], "@luis");
    const std::string access = body["sessionData"]["accessToken"];
    // The access token from a refresh is tried on a protected route, as a well-formed body alone
    // would not prove that it is accepted.
    auto with_new_token = http.Get("/notifications", bearer(access));
    ASSERT_TRUE(with_new_token);
    EXPECT_EQ(with_new_token->status, 200);

    // The first pair was used up by the refresh above, so presenting it again is refused.
    auto replayed = refresh(http, token1, code1);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->status, 401);
    EXPECT_EQ(body_of(replayed)["status"], 401);

    // The replay of the old pair did not end the session: the second pair still works. A wrong
    // code for a current token is treated more harshly, as the next test shows.
    auto third = refresh(http, token2, code2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->status, 200);
}

TEST_F(Auth, RefreshRefusesMissingOrMismatchedCredentials) {
    auto a = login(http, "@ana", "virelant-demo");
    auto b = login(http, "@luis", "virelant-demo");
    ASSERT_TRUE(a && b);
    const std::string token_a = a->get_header_value("X-Refresh-Token");
    const std::string code_a = a->get_header_value("X-Refresh-Code");
    struct Case {
        std::string token;
        std::string code;
    };
    // The last case joins two real values from different sessions, Ana's token and Luis's code.
    // Each exists on the server, but they do not belong together.
    for (const Case& c : {Case{"", ""}, Case{token_a, ""}, Case{"", code_a},
                          Case{token_a, b->get_header_value("X-Refresh-Code")}}) {
        auto result = refresh(http, c.token, c.code);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401);
    }
    // A known token presented with a wrong code ends that session altogether.
    auto after_guess = refresh(http, token_a, code_a);
    ASSERT_TRUE(after_guess);
    // This pair was right when it was issued and was never used; it is refused now because of the
    // wrong codes sent before it.
    EXPECT_EQ(after_guess->status, 401);
}

TEST_F(Auth, RefreshControlsCountAndRefuseOnce) {
    auto signed_in = login(http, "@ana", "virelant-demo");
    ASSERT_TRUE(signed_in);
    std::string token = signed_in->get_header_value("X-Refresh-Token");
    std::string code = signed_in->get_header_value("X-Refresh-Code");
    // The count starts from 0 here, so that only the two refreshes below are in it.
    server.control("POST", "/refresh/reset");
    server.control("POST", "/refresh/refuse-next");

    // This refusal comes from the control and does not use up the pair, which is why the same
    // token and code are accepted right after it.
    auto refused = refresh(http, token, code);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    auto accepted = refresh(http, token, code);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    // The count takes in the refused attempt as well as the accepted one.
    EXPECT_EQ(server.control("GET", "/refresh")["count"], 2);
    EXPECT_EQ(server.control("POST", "/refresh/reset")["count"], 0);
}

TEST_F(Auth, BearerCheckRefusesMissingBadAndExpiredTokens) {
    const std::string good = server.token_for("@luis");
    std::string tampered = good;
    // Changes the fifth character of the payload, at the dot's index + 5, and makes sure it really
    // differs: an A becomes B, anything else becomes A. The signature then no longer fits the
    // content.
    tampered[tampered.find('.') + 5] = tampered[tampered.find('.') + 5] == 'A' ? 'B' : 'A';
    // A negative lifetime puts the expiry 5 seconds in the past, so the test need not wait for a
    // token to run out.
    const std::string expired =
        server.control("POST", "/token", {{"userName", "@luis"}, {"expiresIn", -5}})["accessToken"];
    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
    };
    // The scheme's name may be written in any case, but it has to be Bearer: a good token under
    // Basic is refused like a missing one.
    const std::vector<Case> cases{
        {"good", bearer(good), 200},
        {"lower-case scheme", {{"Authorization", "bearer " + good}}, 200},
        {"missing", {}, 401},
        {"other scheme", {{"Authorization", "Basic " + good}}, 401},
        {"tampered", bearer(tampered), 401},
        {"not a token", bearer("abc"), 401},
        {"expired", bearer(expired), 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = http.Get("/notifications", c.headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.status == 401) {
            // The status is repeated in the body, so a client that sees only the JSON can still
            // tell a 401.
            EXPECT_EQ(body_of(result)["status"], 401);
        }
    }
}

TEST_F(Auth, TokenLifetimeControlAppliesToNewSessions) {
    // With 0 seconds the token expires at the moment it is issued, so the very next request with
    // it must be refused.
    server.control("POST", "/token-lifetime", {{"seconds", 0}});
    auto signed_in = login(http, "@ana", "virelant-demo");
    ASSERT_TRUE(signed_in);
    const std::string token = body_of(signed_in)["sessionData"]["accessToken"];
    auto refused = http.Get("/notifications", bearer(token));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);

    server.control("POST", "/token-lifetime", {{"seconds", 60}});
    // The refresh pair outlives the access token: it still works after that has expired, and the
    // new token takes the lifetime set just before, 60 seconds, not the one of the sign-in.
    auto renewed = refresh(http, signed_in->get_header_value("X-Refresh-Token"),
                           signed_in->get_header_value("X-Refresh-Code"));
    ASSERT_TRUE(renewed);
    const auto claims = claims_of(body_of(renewed)["sessionData"]["accessToken"]);
    EXPECT_EQ(claims["exp"].get<std::int64_t>() - claims["iat"].get<std::int64_t>(), 60);
}

// The base fixture is built first, so its server is already running when these members ask it for
// a token and the tenant id.
class Users : public Auth {
protected:
    std::string ana = server.token_for("@ana");
    std::string tenant = server.control("POST", "/token", {{"userName", "@ana"}})["tenantId"];

    // Gives null when there was no response or the status is not 200. Null is no array, has size 0
    // and loops zero times, so a failed listing shows up in the callers' checks.
    nlohmann::json list(const std::string& token) {
        auto result = http.Get(("/auth/superadmin/users?tenantId=" + tenant).c_str(), bearer(token));
        return result && result->status == 200 ? body_of(result)["users"] : nlohmann::json();
    }
};

// Reading is open to each member of the tenant, and changing is for its admins alone. An admin's
// role ends at the tenant's border: with another tenant id even Ana gets 403. A missing tenant id
// is a bad query (400) when listing but a bad field (422) when creating.
TEST_F(Users, MembersOfTheTenantListThemOnlyItsAdminsManageThem) {
    const std::string luis = server.token_for("@luis");
    const std::string invitado = server.token_for("@invitado");
    const nlohmann::json create = {{"tenantId", tenant}, {"userName", "@x"}, {"role", "USER"}};
    const nlohmann::json update = {{"userId", "whatever"}, {"role", "USER"}};
    struct Case {
        const char* name;
        std::string token;
        std::string tenant_id;
        int list_status;
        int create_status;  // 0: not tried (it would succeed)
    };
    const std::vector<Case> cases{
        {"admin", ana, tenant, 200, 0},
        {"user", luis, tenant, 200, 403},
        {"viewer", invitado, tenant, 200, 403},
        {"admin, other tenant", ana, "another-tenant", 403, 403},
        {"user, other tenant", luis, "another-tenant", 403, 403},
        {"admin, no tenant", ana, "", 400, 422},
        {"no token", "", tenant, 401, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a token no Authorization header is sent at all, which is not the same as sending
        // an empty one.
        const auto headers = c.token.empty() ? httplib::Headers{} : bearer(c.token);
        auto listed = http.Get(("/auth/superadmin/users?tenantId=" + c.tenant_id).c_str(), headers);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->status, c.list_status);
        if (c.list_status == 200) {
            // The three demo users; the number holds for each case because no create in this test
            // succeeds.
            EXPECT_EQ(body_of(listed)["users"].size(), 3U);
        }
        // The admin's own create would add a fourth user and break the count of the cases after
        // it.
        if (c.create_status == 0) {
            continue;
        }
        auto body = create;
        body["tenantId"] = c.tenant_id;
        auto created = http.Post("/auth/superadmin/users", headers, body.dump(), "application/json");
        ASSERT_TRUE(created);
        EXPECT_EQ(created->status, c.create_status);
    }
    // The user id in the update does not exist, yet the answer is 403 and not 404: the right to
    // manage is checked before the user is looked up.
    for (const auto& token : {luis, invitado}) {
        auto updated = http.Put("/auth/superadmin/users", bearer(token), update.dump(), "application/json");
        ASSERT_TRUE(updated);
        EXPECT_EQ(updated->status, 403);
    }
}

TEST_F(Users, ListShowsTheTenantsUsersInThePanelsRoleForm) {
    const auto users = list(ana);
    ASSERT_TRUE(users.is_array());
    std::map<std::string, std::string> roles;
    for (const auto& user : users) {
        EXPECT_TRUE(user["userId"].is_string());
        EXPECT_TRUE(user["permissions"].is_array());
        // The list writes roles as ADMIN, whereas the sign-in reply writes the same role as
        // @admin. Collecting them in a map makes the comparison independent of the order of the
        // list.
        roles[user["userName"]] = user["role"];
    }
    EXPECT_EQ(roles, (std::map<std::string, std::string>{
                         {"@ana", "ADMIN"}, {"@luis", "USER"}, {"@invitado", "VIEWER"}}));
}

TEST_F(Users, CreatedUserSignsInWithTheGeneratedPassword) {
    auto created = http.Post("/auth/superadmin/users", bearer(ana),
                             nlohmann::json{{"tenantId", tenant},
                                            {"userName", "@marta"},
                                            {"role", "ADMIN"},
                                            {"permissions", {"READ", "MANAGE"}}}
                                 .dump(),
                             "application/json");
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 201);
    // The password is taken from the create reply and used for the sign-in below, since the
    // request did not choose one.
    const std::string password = body_of(created)["password"];
    EXPECT_GE(password.size(), 12u);

    auto signed_in = login(http, "@marta", password);
    ASSERT_TRUE(signed_in);
    ASSERT_EQ(signed_in->status, 200);
    const auto body = body_of(signed_in);
    // The role sent as ADMIN comes back in the sign-in form, while the permissions come back
    // unchanged and in the order sent.
    EXPECT_EQ(body["userData"]["role"], "@admin");
    EXPECT_EQ(body["userData"]["permissions"], nlohmann::json({"READ", "MANAGE"}));
    // The new user's token carries the tenant named in the request, the same as the admin's.
    EXPECT_EQ(claims_of(body["sessionData"]["accessToken"])["user_data"]["TenantID"], tenant);
    EXPECT_EQ(list(ana).size(), 4u);
}

// A name already taken is a conflict (409), and the other cases are bad fields (422). One unknown
// permission is enough to refuse the request, even next to a valid one.
TEST_F(Users, CreateRefusesBadInput) {
    struct Case {
        nlohmann::json body;
        int status;
        const char* field;
    };
    const std::vector<Case> cases{
        {{{"tenantId", tenant}, {"userName", "@luis"}, {"role", "USER"}}, 409, "userName"},
        {{{"tenantId", tenant}, {"userName", "@nuevo"}, {"role", "ROOT"}}, 422, "role"},
        {{{"tenantId", tenant}, {"userName", "@nuevo"}, {"role", "USER"}, {"permissions", {"READ", "FLY"}}},
         422,
         "permissions"},
        {{{"tenantId", tenant}, {"role", "USER"}}, 422, "userName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        auto result = http.Post("/auth/superadmin/users", bearer(ana), c.body.dump(), "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(body_of(result)["field"], c.field);
    }
    // Still the three demo users, so none of the refused requests left a user behind.
    EXPECT_EQ(list(ana).size(), 3u);
}

TEST_F(Users, UpdateChangesRoleAndPermissionsWithinTheTenant) {
    // Updates go by user id, so Luis's id is first looked up by name in the list.
    std::string luis_id;
    for (const auto& user : list(ana)) {
        if (user["userName"] == "@luis") {
            luis_id = user["userId"];
        }
    }
    ASSERT_FALSE(luis_id.empty());
    // Taken before the update on purpose: it was issued while Luis was still a plain user.
    const std::string luis_token = server.token_for("@luis");
    auto updated =
        http.Put("/auth/superadmin/users", bearer(ana),
                 nlohmann::json{{"userId", luis_id}, {"role", "ADMIN"}, {"permissions", {"DELETE"}}}.dump(),
                 "application/json");
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->status, 204);
    for (const auto& user : list(ana)) {
        if (user["userId"] == luis_id) {
            EXPECT_EQ(user["role"], "ADMIN");
            // The permissions sent replace the old ones and are not added to them, so DELETE alone
            // remains.
            EXPECT_EQ(user["permissions"], nlohmann::json({"DELETE"}));
        }
    }
    // The new role holds at once, also for a token made before the change.
    auto created_by_luis =
        http.Post("/auth/superadmin/users", bearer(luis_token),
                  nlohmann::json{{"tenantId", tenant}, {"userName", "@por-luis"}, {"role", "USER"}}.dump(),
                  "application/json");
    ASSERT_TRUE(created_by_luis);
    // Creating users needs an admin, so 201 for the older token shows that rights come from the
    // stored user and not from what held when the token was made.
    EXPECT_EQ(created_by_luis->status, 201);

    auto unknown =
        http.Put("/auth/superadmin/users", bearer(ana),
                 nlohmann::json{{"userId", "no-such-user"}, {"role", "USER"}}.dump(), "application/json");
    ASSERT_TRUE(unknown);
    // For an admin an unknown id is 404, unlike the 403 that the other members get.
    EXPECT_EQ(unknown->status, 404);
}

TEST(AuthPersistence, DataFolderKeepsKeyUsersAndTakesANewDemoPassword) {
    // The folder has to outlast both servers, so it is declared ahead of them.
    const virelant::testing::TempDir scratch;
    const auto dir = scratch.path();
    auto options = test_options();
    // Without this the server would keep its data in memory and nothing would be left for the
    // second one to find.
    options.in_memory = false;
    options.data_dir = dir.string();
    std::string token;
    {
        // The inner block ends the first server before the second opens the same folder; only the
        // token is carried over.
        TestServer first(options);
        token = first.token_for("@luis");
    }
    // Masks out the group's bits and expects none of them, so the key file gives the group no
    // right to read, write or run it.
    EXPECT_EQ(std::filesystem::status(dir / "signing-key").permissions() & std::filesystem::perms::group_all,
              std::filesystem::perms::none);
    // The folder already holds the demo users with the first password, so the second start has to
    // bring in the new one.
    options.demo_password = "otra-clave";
    {
        TestServer second(options);
        auto http = second.client();
        auto with_old_token = http.Get("/notifications", bearer(token));
        ASSERT_TRUE(with_old_token);
        // A token signed by the first server is accepted by the second, which can only be if the
        // signing key and the user were kept in the folder.
        EXPECT_EQ(with_old_token->status, 200);
        auto old_password = login(http, "@luis", "virelant-demo");
        auto new_password = login(http, "@luis", "otra-clave");
        ASSERT_TRUE(old_password && new_password);
        // The new password replaces the old one and does not stand beside it, so the old one must
        // fail while the new one works.
        EXPECT_EQ(old_password->status, 401);
        EXPECT_EQ(new_password->status, 200);
    }
}

}  // namespace
}  // namespace devserver::testing
