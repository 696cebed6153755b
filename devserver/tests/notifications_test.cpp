// The notifications feed: record shape, visibility, paging by cursor, read marks, and
// the live events that announce job states.
#include <set>

#include <gtest/gtest.h>

#include "devserver/common/time_text.h"
#include "stream_reader.h"
#include "test_server.h"

namespace devserver::testing {
namespace {

// Drives the notifications feed over HTTP against a test server, as two signed-in users. Records
// enter through the server's control endpoint, where add() fills in a minimal item, and are read
// back or marked through the public routes with a user's bearer token. The members depend on their
// order: the client and both tokens are initialised from server, so it has to be declared first.
// The last test also holds event streams open and compares what arrives on them with the records
// it posts.
class Feed : public ::testing::Test {
protected:
    TestServer server;
    httplib::Client http = server.client();
    std::string luis = server.token_for("@luis");
    std::string ana = server.token_for("@ana");

    // Takes the item by value, so filling the gaps leaves the caller's JSON alone. Returns the
    // stored record from the reply, which is how tests learn the id and updatedAt the server gave
    // it.
    nlohmann::json add(nlohmann::json item) {
        if (!item.contains("userName")) {
            item["userName"] = "@luis";
        }
        const nlohmann::json defaults = {
            {"type", "ingestion"}, {"status", "COMPLETED"}, {"title", "Carga de datos completada"}};
        for (const auto& [key, value] : defaults.items()) {
            // A key the test set itself wins over the default, so {"status", "PROCESSING"} stays
            // as given while a missing title is filled in.
            if (!item.contains(key)) {
                item[key] = value;
            }
        }
        return server.control("POST", "/notifications", item)["items"][0];
    }

    // Gives null JSON when there is no response or the status isn't 200, so a failed request can't
    // pass for an empty feed. The query, if given, must bring its own leading "?".
    nlohmann::json feed(const std::string& token, const std::string& query = "") {
        auto result = http.Get(("/notifications" + query).c_str(), bearer(token));
        return result && result->status == 200 ? body_of(result) : nlohmann::json();
    }

    // A request that gets no response yields 0, which matches none of the statuses the tests
    // expect.
    int post(const std::string& token, const std::string& path) {
        auto result = http.Post(path.c_str(), bearer(token), "", "application/json");
        return result ? result->status : 0;
    }
};

TEST_F(Feed, RecordsHaveTheFeedShape) {
    add({{"resourceId", "job-1"},
         {"message", "12 filas cargadas"},
         {"payload", {{"uploadId", "up-1"}}},
         {"startedAt", "2025-03-01T10:00:00.000Z"},
         {"finishedAt", "2025-03-01T10:01:05.000Z"}});
    add({{"resourceId", "job-2"},
         {"type", "chart_generation"},
         {"status", "PROCESSING"},
         {"title", "Generando"}});
    const auto page = feed(luis);
    // Has to come before the lookups below, since indexing a const null JSON value by key throws.
    ASSERT_TRUE(page.is_object());
    EXPECT_EQ(page["unreadCount"], 2);
    EXPECT_TRUE(ms_from_iso(page["cursor"].get<std::string>()).has_value());
    ASSERT_EQ(page["items"].size(), 2u);

    // The two records are added back to back, so they are looked up by resourceId rather than by
    // position in the page.
    std::map<std::string, nlohmann::json> by_resource;
    for (const auto& item : page["items"]) {
        by_resource[item["resourceId"]] = item;
    }
    const auto& full = by_resource["job-1"];
    std::set<std::string> keys;
    for (const auto& [key, value] : full.items()) {
        keys.insert(key);
    }
    // Compares the whole key set, so an extra field fails the test just as a missing one does. A
    // field added to the record has to be added here too.
    EXPECT_EQ(keys, (std::set<std::string>{"id", "type", "status", "title", "message", "scope", "readState",
                                           "resourceId", "actorUserId", "payload", "updatedAt", "startedAt",
                                           "finishedAt"}));
    EXPECT_EQ(full["type"], "ingestion");
    EXPECT_EQ(full["status"], "COMPLETED");
    EXPECT_EQ(full["scope"], "user");
    EXPECT_EQ(full["readState"], "unread");
    EXPECT_EQ(full["payload"], nlohmann::json({{"uploadId", "up-1"}}));
    EXPECT_EQ(full["startedAt"], "2025-03-01T10:00:00.000Z");
    // The record was posted with a user name but comes back with a user id, the same one the token
    // endpoint reports for @luis.
    EXPECT_EQ(full["actorUserId"], server.control("POST", "/token", {{"userName", "@luis"}})["userId"]);

    const auto& bare = by_resource["job-2"];
    // Optional fields that were not given are left out rather than sent as null; payload is the
    // exception and becomes an empty object.
    EXPECT_FALSE(bare.contains("message"));
    EXPECT_FALSE(bare.contains("startedAt"));
    EXPECT_EQ(bare["payload"], nlohmann::json::object());
}

TEST_F(Feed, TenantNotificationsReachEveryUserWithReadMarksOfTheirOwn) {
    const auto shared = add({{"resourceId", "tpl-1"}, {"type", "loader_template"}, {"scope", "tenant"}});
    const auto own = add({{"resourceId", "job-9"}});
    EXPECT_EQ(shared["scope"], "tenant");

    EXPECT_EQ(feed(luis)["unreadCount"], 2);
    const auto ana_page = feed(ana);
    ASSERT_EQ(ana_page["items"].size(), 1u);
    EXPECT_EQ(ana_page["items"][0]["id"], shared["id"]);

    // Another user's own notification is out of reach.
    EXPECT_EQ(post(ana, "/notifications/" + own["id"].get<std::string>() + "/read"), 404);
    EXPECT_EQ(post(luis, "/notifications/" + shared["id"].get<std::string>() + "/read"), 204);
    EXPECT_EQ(feed(luis)["unreadCount"], 1);
    EXPECT_EQ(feed(ana)["unreadCount"], 1);
    EXPECT_EQ(feed(ana)["items"][0]["readState"], "unread");
}

TEST_F(Feed, MarkReadAndReadAll) {
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        // Each record needs its own resourceId: a repeated one would replace the earlier
        // notification instead of adding another.
        ids.push_back(add({{"resourceId", "job-" + std::to_string(i)}})["id"]);
    }
    add({{"resourceId", "t"}, {"scope", "tenant"}});
    EXPECT_EQ(post(luis, "/notifications/" + ids[1] + "/read"), 204);
    EXPECT_EQ(post(luis, "/notifications/" + ids[1] + "/read"), 204);  // again: no change
    EXPECT_EQ(post(luis, "/notifications/no-such-id/read"), 404);
    auto page = feed(luis);
    // Three own records plus the tenant one make 4, less the one marked: 3. The repeated mark must
    // not lower the count a second time.
    EXPECT_EQ(page["unreadCount"], 3);
    for (const auto& item : page["items"]) {
        EXPECT_EQ(item["readState"], item["id"] == ids[1] ? "read" : "unread");
    }

    EXPECT_EQ(post(luis, "/notifications/read-all"), 204);
    page = feed(luis);
    EXPECT_EQ(page["unreadCount"], 0);
    for (const auto& item : page["items"]) {
        EXPECT_EQ(item["readState"], "read");
    }
    EXPECT_EQ(feed(ana)["unreadCount"], 1);  // the tenant's one is still unread for her
}

TEST_F(Feed, ALaterStateOfTheSameJobReplacesItsNotificationAndIsUnreadAgain) {
    const auto first = add({{"resourceId", "Job-ABC"}, {"status", "PROCESSING"}, {"title", "Procesando"}});
    EXPECT_EQ(post(luis, "/notifications/read-all"), 204);
    // The resourceId differs from the first in letter case alone and must still match the same
    // notification, which keeps its id. Everything was marked read just before, so the unread
    // state checked below can only come from this update.
    const auto second = add({{"resourceId", "job-abc"}, {"status", "NEEDS_REVIEW"}, {"title", "Revisar"}});
    EXPECT_EQ(second["id"], first["id"]);
    const auto page = feed(luis);
    ASSERT_EQ(page["items"].size(), 1u);
    EXPECT_EQ(page["items"][0]["status"], "NEEDS_REVIEW");
    EXPECT_EQ(page["items"][0]["readState"], "unread");
    EXPECT_EQ(page["unreadCount"], 1);
    // Equality is allowed because both writes may fall within the same millisecond.
    EXPECT_GE(*ms_from_iso(page["items"][0]["updatedAt"].get<std::string>()),
              *ms_from_iso(first["updatedAt"].get<std::string>()));
}

TEST_F(Feed, PagesAndCursor) {
    const std::int64_t base = now_ms() - 3600 * 1000;  // an hour ago, one second apart
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < 40; ++i) {
        // This batch goes straight to the control endpoint rather than through add(), so each item
        // carries the user name and the other required fields itself. The explicit updatedAt
        // values give a known order: n0 at base, n39 at base + 39000 ms.
        items.push_back({{"userName", "@luis"},
                         {"type", "ingestion"},
                         {"status", "COMPLETED"},
                         {"title", "n" + std::to_string(i)},
                         {"resourceId", "job-" + std::to_string(i)},
                         {"updatedAt", iso_from_ms(base + i * 1000)},
                         {"publish", false}});
    }
    server.control("POST", "/notifications", {{"items", items}});

    // The first page: the newest 30 by default, newest first.
    const auto first = feed(luis);
    ASSERT_EQ(first["items"].size(), 30u);
    EXPECT_EQ(first["items"][0]["title"], "n39");
    EXPECT_EQ(first["items"][29]["title"], "n10");
    // The unread count covers the whole feed, not the page: 40 although 30 items were returned.
    EXPECT_EQ(first["unreadCount"], 40);
    EXPECT_EQ(feed(luis, "?limit=5")["items"].size(), 5u);

    // Since the cursor (moved back 5 seconds, as the client does): only what changed.
    const auto cursor = *ms_from_iso(first["cursor"].get<std::string>());
    add({{"resourceId", "job-new"}, {"title", "nuevo"}});
    const auto since = feed(luis, "?limit=100&since=" + iso_from_ms(cursor - 5000));
    // One result also shows that the first cursor lies near the present, not at the newest
    // record's time. From n39's time, going back 5 seconds would give base + 34000 and bring in
    // n34 to n39 as well.
    ASSERT_EQ(since["items"].size(), 1u);
    EXPECT_EQ(since["items"][0]["title"], "nuevo");
    EXPECT_EQ(since["unreadCount"], 41);

    // More changes than the limit: the oldest first, and the cursor carries on after them.
    const auto partial = feed(luis, "?limit=10&since=" + iso_from_ms(base));
    ASSERT_EQ(partial["items"].size(), 10u);
    std::set<std::string> titles;
    for (const auto& item : partial["items"]) {
        titles.insert(item["title"]);
    }
    // n0 was updated exactly at base, so finding it here shows that since includes its own
    // instant.
    EXPECT_EQ(titles.count("n0"), 1u);
    EXPECT_EQ(titles.count("n9"), 1u);
    EXPECT_EQ(partial["items"][0]["title"], "n9");  // newest first within the page
    // The cursor is the time of the newest record returned, n9 at base + 9 × 1000, and not the
    // present; otherwise n10 and later would be skipped by the next request.
    EXPECT_EQ(partial["cursor"], iso_from_ms(base + 9000));
    const auto next = feed(luis, "?limit=10&since=" + partial["cursor"].get<std::string>());
    // Because since is inclusive, n9 comes back as the oldest entry and the ten items run from n9
    // to n18. Consecutive pages overlap by one record, so a reader has to merge them by id.
    EXPECT_EQ(next["items"][9]["title"], "n9");
    EXPECT_EQ(next["items"][0]["title"], "n18");
}

TEST_F(Feed, BadQueriesBlameTheirParameter) {
    // Covers text that isn't a date, a well-formed date with an impossible month, a number below
    // the allowed range and a value that isn't a number.
    for (const char* query : {"?since=yesterday", "?since=2025-13-01T00:00:00Z", "?limit=0", "?limit=ten"}) {
        SCOPED_TRACE(query);
        auto result = http.Get((std::string("/notifications") + query).c_str(), bearer(luis));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        const std::string field = body_of(result)["field"];
        EXPECT_NE(std::string(query).find(field), std::string::npos);
    }
    auto result = http.Get("/notifications");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
}

TEST_F(Feed, NewJobStatesAreAnnouncedOnTheStreamWithTheirEventPayloads) {
    StreamReader luis_stream(server.port(), luis);
    StreamReader ana_stream(server.port(), ana);
    // Both streams must be registered before anything is posted, or the delivered counts below
    // would come out too low.
    ASSERT_TRUE(eventually([&] { return server.control("GET", "/sse")["open"] == 2; }));

    struct Case {
        nlohmann::json item;
        std::string event;
        nlohmann::json expected;  // fields the event's payload must hold
    };
    // Each type has its own event name and payload layout. The resourceId, for instance, becomes
    // Data.ID for ingestion, JobID for charts, ProposalID for schemas and Data.id for loader
    // templates. A failed ingestion is still announced as ingestion.completed, with the outcome in
    // Status and the message in ErrorMessage.
    const std::vector<Case> cases{
        {{{"type", "ingestion"},
          {"status", "FAILED"},
          {"resourceId", "ing-1"},
          {"message", "Formato no válido"},
          {"payload", {{"uploadId", "up-7"}}}},
         "ingestion.completed",
         {{"Status", "FAILED"},
          {"Data", {{"ID", "ing-1"}, {"UploadID", "up-7"}, {"ErrorMessage", "Formato no válido"}}}}},
        {{{"type", "chart_generation"},
          {"status", "COMPLETED"},
          {"resourceId", "chart-1"},
          {"payload", {{"data", {{"charts", 1}}}}}},
         "chart-generation",
         {{"JobID", "chart-1"}, {"Status", "COMPLETED"}, {"Data", {{"charts", 1}}}}},
        {{{"type", "schema_proposal"},
          {"status", "COMPLETED"},
          {"resourceId", "prop-1"},
          {"payload", {{"schema", {{"tables", nlohmann::json::array()}}}, {"fixes", {"a"}}}}},
         "schema-proposal",
         {{"ProposalID", "prop-1"},
          {"Status", "COMPLETED"},
          {"Data", {{"tables", nlohmann::json::array()}}},
          {"Fixes", {"a"}}}},
        {{{"type", "loader_template"}, {"status", "COMPLETED"}, {"resourceId", "tpl-1"}},
         "loader-template",
         {{"Status", "COMPLETED"}, {"Data", {{"id", "tpl-1"}, {"status", "COMPLETED"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        auto item = c.item;
        item["userName"] = "@luis";
        item["title"] = "t";
        // Ana's stream is open too, so a count of 1 shows that a user's own notification goes to
        // that user's stream alone.
        EXPECT_EQ(server.control("POST", "/notifications", item)["delivered"], 1);
        // An event is an "event:" line followed by a "data:" line. The stream text keeps growing
        // across cases, but each case has a different event name, so the search finds the right
        // one.
        const std::string prefix = "event: " + c.event + "\ndata: ";
        ASSERT_TRUE(luis_stream.wait_for_text(prefix));
        const std::string text = luis_stream.text();
        const auto start = text.find(prefix) + prefix.size();
        // Takes the rest of the data line up to its newline. With exceptions switched off,
        // malformed JSON gives a discarded value that fails the is_object() check instead of
        // throwing.
        const auto payload =
            nlohmann::json::parse(text.substr(start, text.find('\n', start) - start), nullptr, false);
        ASSERT_TRUE(payload.is_object());
        for (const auto& [key, value] : c.expected.items()) {
            // Extra top-level fields are tolerated, but each listed one is compared whole, so a
            // nested Data object must match exactly.
            EXPECT_EQ(payload[key], value) << key;
        }
    }

    // Tenant notifications reach every user of the tenant; publish false stays quiet.
    EXPECT_EQ(server.control("POST", "/notifications",
                             {{"userName", "@ana"},
                              {"scope", "tenant"},
                              {"type", "chart_generation"},
                              {"status", "FAILED"},
                              {"title", "t"},
                              {"resourceId", "chart-team"}})["delivered"],
              2);
    EXPECT_EQ(server.control("POST", "/notifications",
                             {{"userName", "@luis"},
                              {"type", "ingestion"},
                              {"status", "PENDING"},
                              {"title", "t"},
                              {"resourceId", "quiet"},
                              {"publish", false}})["delivered"],
              0);
    ASSERT_TRUE(ana_stream.wait_for_text("chart-team"));
    ASSERT_TRUE(luis_stream.wait_for_text("chart-team"));
    // Checked after chart-team has arrived: the ingestion event was posted earlier, so by now it
    // would be in the text had it been sent to Ana.
    EXPECT_EQ(ana_stream.text().find("ing-1"), std::string::npos);
}

}  // namespace
}  // namespace devserver::testing
