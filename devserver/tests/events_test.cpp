// The per-user event stream and its test controls.
#include <gtest/gtest.h>

#include "stream_reader.h"
#include "test_server.h"

namespace devserver::testing {
namespace {

Options fast_keepalive_options() {
    // Tests that look for keep-alive comments, or count the ones held back, would otherwise sit
    // through the default 15-second interval.
    auto options = test_options();
    options.keepalive_interval = std::chrono::milliseconds(20);
    return options;
}

// GoogleTest builds a new fixture for each test, so the server starts fresh and stream counts, the
// request counter and silence do not carry over.
class Events : public ::testing::Test {
protected:
    TestServer server{fast_keepalive_options()};

    // Tests poll this before they publish: a StreamReader can exist before the server counts its
    // stream, and the delivered figures depend on that count.
    std::int64_t open_streams() { return server.control("GET", "/sse")["open"].get<std::int64_t>(); }
    // The answer counts deliveries, not events: one event for a user with two open streams gives
    // 2, and a silenced server gives 0. An answer without "delivered" makes the json conversion
    // throw, which fails the test.
    std::size_t publish(const std::string& user, const std::string& event, const nlohmann::json& data) {
        return server.control("POST", "/sse/publish",
                              {{"userName", user}, {"event", event}, {"data", data}})["delivered"];
    }
};

TEST_F(Events, PublishedEventsReachOnlyTheirUsersStreamsInOrder) {
    StreamReader luis(server.port(), server.token_for("@luis"));
    // A second stream of the same user shows that an event is copied to both and not handed to one
    // of them.
    StreamReader luis_again(server.port(), server.token_for("@luis"));
    StreamReader ana(server.port(), server.token_for("@ana"));
    ASSERT_TRUE(eventually([&] { return open_streams() == 3; }));
    EXPECT_EQ(luis.status(), 200);
    EXPECT_EQ(luis.content_type(), "text/event-stream");

    EXPECT_EQ(publish("@ana", "chart-generation", {{"JobID", "j-ana"}}), 1u);
    EXPECT_EQ(publish("@luis", "ingestion.completed", {{"Status", "COMPLETED"}, {"Data", {{"ID", "i1"}}}}),
              2u);
    // publish() can only send "data", which goes out as JSON. "rawData" goes out as plain text, so
    // this call uses the control route directly.
    server.control("POST", "/sse/publish",
                   {{"userName", "@luis"}, {"event", "ping"}, {"rawData", "a\n  b  "}});
    // A bare string is still JSON and arrives with its quotes. This event also marks the end of
    // what the loop below waits for.
    EXPECT_EQ(publish("@luis", "last", "fin"), 2u);

    for (auto* reader : {&luis, &luis_again}) {
        // A stream keeps its order, so once the last event shows up the earlier ones must be in
        // the text too, and a missing one is a real loss.
        ASSERT_TRUE(reader->wait_for_text("event: last\n"));
        const std::string text = reader->text();
        // nlohmann::json keeps object keys sorted, so Data comes before Status although the
        // publish call wrote Status first.
        const std::string first =
            "event: ingestion.completed\ndata: {\"Data\":{\"ID\":\"i1\"},\"Status\":\"COMPLETED\"}\n\n";
        // The newline in the raw text starts a second data line. One space after the colon belongs
        // to the framing; the two further ones and the two at the end belong to the payload and
        // must survive.
        const std::string second = "event: ping\ndata: a\ndata:   b  \n\n";
        const std::string third = "event: last\ndata: \"fin\"\n\n";
        const auto at_first = text.find(first);
        const auto at_second = text.find(second);
        const auto at_third = text.find(third);
        ASSERT_NE(at_first, std::string::npos) << text;
        ASSERT_NE(at_second, std::string::npos) << text;
        ASSERT_NE(at_third, std::string::npos) << text;
        EXPECT_LT(at_first, at_second);
        EXPECT_LT(at_second, at_third);
        // The other user's event was published first, so a leak would already stand in this text.
        EXPECT_EQ(text.find("j-ana"), std::string::npos);
    }
    ASSERT_TRUE(ana.wait_for_text("event: chart-generation\ndata: {\"JobID\":\"j-ana\"}\n\n"));
    EXPECT_EQ(ana.text().find("ingestion.completed"), std::string::npos);
}

TEST_F(Events, ABurstArrivesCompleteAndInOrder) {
    StreamReader luis(server.port(), server.token_for("@luis"));
    ASSERT_TRUE(eventually([&] { return open_streams() == 1; }));
    // Single publishes and one burst of numbered copies, back to back.
    auto http = server.client();
    // One client posts these one after another, which fixes the order as 0 to 49. The answers are
    // ignored, since a lost publish shows up below as a gap.
    for (int i = 0; i < 50; ++i) {
        http.Post("/__control/sse/publish",
                  nlohmann::json{{"userName", "@luis"}, {"event", "n"}, {"data", i}}.dump(),
                  "application/json");
    }
    // The server numbers the copies itself by adding "seq" from 0, so the last one is 1999. One
    // open stream times 2000 copies gives 2000 deliveries.
    EXPECT_EQ(
        server.control(
            "POST", "/sse/publish",
            {{"userName", "@luis"}, {"event", "b"}, {"data", {{"k", "v"}}}, {"repeat", 2000}})["delivered"],
        2000);
    // "seq" sorts after "k" and closes the object, so this text can only match the final copy.
    ASSERT_TRUE(luis.wait_for_text("\"seq\":1999}"));
    const std::string text = luis.text();
    // Each search starts at the previous match, so an event that came too early is not found and
    // fails its assertion.
    std::size_t at = 0;
    for (int i = 0; i < 50; ++i) {
        // The blank line at the end of the pattern closes the number; without it, 1 would also
        // match the start of 10.
        const auto next = text.find("event: n\ndata: " + std::to_string(i) + "\n\n", at);
        ASSERT_NE(next, std::string::npos) << "event " << i << " missing or out of order";
        at = next;
    }
    for (int seq = 0; seq < 2000; ++seq) {
        // The first search starts at the last single event, so the burst also has to come after
        // those 50.
        const auto next =
            text.find("event: b\ndata: {\"k\":\"v\",\"seq\":" + std::to_string(seq) + "}\n\n", at);
        ASSERT_NE(next, std::string::npos) << "burst event " << seq << " missing or out of order";
        at = next;
    }
}

TEST_F(Events, StreamRequestsWithoutAValidTokenAreRefused) {
    // A negative lifetime gives a token that has already expired, so the test needs no waiting.
    const std::string expired =
        server.control("POST", "/token", {{"userName", "@luis"}, {"expiresIn", -1}})["accessToken"];
    struct Case {
        const char* name;
        std::string token;
    };
    for (const Case& c : {Case{"missing", ""}, Case{"garbage", "x.y.z"}, Case{"expired", expired}}) {
        SCOPED_TRACE(c.name);
        StreamReader reader(server.port(), c.token);
        // A refusal is an ordinary answer that ends, unlike a stream, so the body can be read
        // whole after this.
        ASSERT_TRUE(reader.wait_for_end());
        EXPECT_EQ(reader.status(), 401);
        EXPECT_EQ(nlohmann::json::parse(reader.text(), nullptr, false)["status"], 401);
    }
    // A token in the query is not looked at.
    auto http = server.client();
    // The token itself is valid, so the 401 can only come from where it was put.
    auto result = http.Get(("/events/sse?access_token=" + server.token_for("@luis")).c_str());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    // None of the four refused requests may be left counted as an open stream.
    EXPECT_EQ(open_streams(), 0);
}

TEST_F(Events, QuietStreamsSendKeepAliveComments) {
    StreamReader luis(server.port(), server.token_for("@luis"));
    // Nothing is published here, so the comment has to come from the server's own timer.
    EXPECT_TRUE(luis.wait_for_text(": keep-alive\n"));
}

TEST_F(Events, ForcedStatusesAnswerTheNextRequestsAndAreCounted) {
    // The request count checked at the end has to start from zero.
    server.control("POST", "/sse/reset");
    server.control("POST", "/sse/next-status", {{"status", 503}, {"count", 2}});
    const std::string token = server.token_for("@luis");
    // The forced status covers two requests and is then used up, so the third one opens a stream
    // as usual.
    for (int expected : {503, 503, 200}) {
        StreamReader reader(server.port(), token);
        ASSERT_TRUE(reader.wait_for_status());
        EXPECT_EQ(reader.status(), expected);
    }
    server.control("POST", "/sse/next-status", {{"status", 401}});
    {
        StreamReader reader(server.port(), token);
        ASSERT_TRUE(reader.wait_for_status());
        EXPECT_EQ(reader.status(), 401);
    }
    // Refused requests count like opened ones: 503, 503, 200 and 401 make 4.
    EXPECT_EQ(server.control("GET", "/sse")["requests"], 4);
}

TEST_F(Events, CutDropsEveryOpenStream) {
    StreamReader abrupt(server.port(), server.token_for("@luis"));
    StreamReader other(server.port(), server.token_for("@ana"));
    ASSERT_TRUE(eventually([&] { return open_streams() == 2; }));
    EXPECT_EQ(server.control("POST", "/sse/cut")["cut"], 2);
    ASSERT_TRUE(abrupt.wait_for_end());
    ASSERT_TRUE(other.wait_for_end());
    // A plain cut breaks the response off without its proper end; the graceful cut below finishes
    // it, and the reader can tell the two apart.
    EXPECT_FALSE(abrupt.ended_cleanly());
    // A client may see the end before the server has taken the stream off its count, hence the
    // polling.
    EXPECT_TRUE(eventually([&] { return open_streams() == 0; }));

    StreamReader graceful(server.port(), server.token_for("@luis"));
    ASSERT_TRUE(eventually([&] { return open_streams() == 1; }));
    server.control("POST", "/sse/cut", {{"graceful", true}});
    ASSERT_TRUE(graceful.wait_for_end());
    EXPECT_TRUE(graceful.ended_cleanly());
}

TEST_F(Events, SilenceSendsNothingUntilLifted) {
    StreamReader before(server.port(), server.token_for("@luis"));
    // The first stream must have its greeting before silence starts. The second opens during
    // silence and must not even get that.
    ASSERT_TRUE(before.wait_for_text(": connected"));
    server.control("POST", "/sse/silence", {{"silent", true}});
    StreamReader during(server.port(), server.token_for("@luis"));
    ASSERT_TRUE(eventually([&] { return open_streams() == 2; }));
    // Silence holds back the body but not the response head, so the status still arrives.
    ASSERT_TRUE(during.wait_for_status());
    EXPECT_EQ(during.status(), 200);

    // The event is dropped, not kept for later, as the two checks for "lost" further down confirm.
    EXPECT_EQ(publish("@luis", "lost", 1), 0u);
    // Counting the keep-alives held back proves that the timer went on running. After a plain
    // sleep, an empty text could just mean that nothing was due.
    const auto skipped = server.control("GET", "/sse")["silencedKeepalives"].get<std::int64_t>();
    ASSERT_TRUE(eventually([&] {
        return server.control("GET", "/sse")["silencedKeepalives"].get<std::int64_t>() >= skipped + 6;
    }));
    EXPECT_EQ(during.text(), "");

    server.control("POST", "/sse/silence", {{"silent", false}});
    EXPECT_EQ(publish("@luis", "back", 2), 2u);
    ASSERT_TRUE(during.wait_for_text("event: back\n"));
    ASSERT_TRUE(before.wait_for_text("event: back\n"));
    // "lost" was published before "back", so if it had been stored it would be in the text by now.
    EXPECT_EQ(during.text().find("lost"), std::string::npos);
    EXPECT_EQ(before.text().find("lost"), std::string::npos);
    EXPECT_TRUE(during.wait_for_text(": keep-alive\n"));
}

TEST(EventsLifetime, AClientThatLeavesIsNoticedWithoutWaitingForAKeepAlive) {
    // The default 15-second keep-alive: only the connection check can see the client go.
    TestServer server;
    StreamReader reader(server.port(), server.token_for("@luis"));
    ASSERT_TRUE(eventually([&] { return server.control("GET", "/sse")["open"] == 1; }));
    reader.close();
    // Five seconds is well below the keep-alive interval, so a server that noticed the loss on its
    // next keep-alive write would fail here.
    EXPECT_TRUE(
        eventually([&] { return server.control("GET", "/sse")["open"] == 0; }, std::chrono::seconds(5)));
}

TEST(EventsLifetime, StoppingTheServerEndsOpenStreams) {
    TestServer server;
    StreamReader reader(server.port(), server.token_for("@luis"));
    // The greeting shows that the stream is really running when stop() is called; otherwise the
    // request might not have reached the server yet.
    ASSERT_TRUE(reader.wait_for_text(": connected"));
    server.stop();
    EXPECT_TRUE(reader.wait_for_end());
}

}  // namespace
}  // namespace devserver::testing
