/*
 * Checks how a page's event stream is started, replaced and stopped, and which page events and log
 * lines it produces. StartSseSession and StopSseSession share a mutex and a cancel function, kept
 * here in a Slot, and a new start replaces the stream the slot held. Events arrive in the
 * background through an emitter that records them in PageEvents, so the tests poll with a bounded
 * wait. The scripted server supplies the other side: how many streams are open or ended and which
 * authorization headers came in.
 */
#include "host/services/sse/sse_session.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "tests/services/sse_server.h"
#include "webshell/context.h"

namespace virelant::services {
namespace {

using Raised = std::vector<std::pair<std::string, std::string>>;
using webshell::Context;

// Page events raised through one emitter.
class PageEvents {
public:
    // The emitter is called while the test thread polls the same list, hence the lock here and in
    // both readers.
    PageEventEmitter emitter() {
        return [this](const std::string& name, const std::string& data) {
            std::lock_guard lock(mu_);
            raised_.emplace_back(name, data);
        };
    }
    // Returns a copy taken under the lock, so a test can compare a fixed snapshot while further
    // events may still arrive.
    Raised raised() {
        std::lock_guard lock(mu_);
        return raised_;
    }
    // Looks for an exact name and data pair anywhere in the list; order and repeats are left to
    // comparisons with raised().
    bool has(const std::string& name, const std::string& data) {
        std::lock_guard lock(mu_);
        return std::any_of(raised_.begin(), raised_.end(),
                           [&](const auto& e) { return e.first == name && e.second == data; });
    }

private:
    std::mutex mu_;
    Raised raised_;
};

// What the App holds for its stream.
struct Slot {
    Slot() = default;
    // A failed ASSERT returns from the test early, and this still stops the stream. It also runs
    // after an explicit stop, so StopSseSession has to accept an empty sseCancel.
    ~Slot() { StopSseSession(sseMu, sseCancel); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    Slot(Slot&&) = delete;
    Slot& operator=(Slot&&) = delete;

    std::mutex sseMu;
    std::function<void()> sseCancel;
};

TEST(SseSession, SecondCallLeavesOneStreamAndSilencesTheFirst) {
    testing::SseServer server({200, "", true});
    const Context app = Context::background().withCancel();
    Slot slot;
    PageEvents first;
    PageEvents second;

    StartSseSession(app, slot.sseMu, slot.sseCancel, "tok1", server.base(), first.emitter());
    // The first stream must be up before the second start, so that a live connection is replaced.
    ASSERT_TRUE(testing::eventually([&] { return first.has("sse:status", "connected"); }));

    // The trailing slash checks that the base address leads to the same endpoint with or without
    // it.
    StartSseSession(app, slot.sseMu, slot.sseCancel, "tok2", server.base() + "/", second.emitter());
    // Taken right after the second start returns. The later comparison with it shows that the
    // first emitter stays silent from this point on.
    const Raised firstBefore = first.raised();

    ASSERT_TRUE(testing::eventually([&] { return second.has("sse:status", "connected"); }));
    // The server sends nothing by itself and notices a closed client only when it writes, so
    // without probing the ended count might stay at zero.
    server.probeStreams();
    EXPECT_TRUE(testing::eventually([&] { return server.endedStreams() == 1 && server.openStreams() == 1; }));
    server.publish("event: ping\ndata: hola\n\n");
    EXPECT_TRUE(testing::eventually([&] { return second.has("sse:ping", "hola"); }));

    EXPECT_EQ(first.raised(), firstBefore);
    // The replaced stream raises no closing status: its list ends with "connected".
    EXPECT_EQ(firstBefore, (Raised{{"sse:status", "connecting"}, {"sse:status", "connected"}}));
    EXPECT_EQ(server.authorizations(), (std::vector<std::string>{"Bearer tok1", "Bearer tok2"}));

    StopSseSession(slot.sseMu, slot.sseCancel);
    EXPECT_FALSE(slot.sseCancel);
    EXPECT_TRUE(testing::eventually([&] { return server.endedStreams() == 2; }));
    app.cancel();
}

TEST(SseSession, RefusedTokenRaisesUnauthorized) {
    testing::SseServer server({401, ""});
    Slot slot;
    PageEvents page;
    StartSseSession(Context::background(), slot.sseMu, slot.sseCancel, "viejo", server.base(),
                    page.emitter());
    // Waits for three events because the refusal raises two: "sse:unauthorized" first, then the
    // status.
    ASSERT_TRUE(testing::eventually([&] { return page.raised().size() >= 3; }));
    EXPECT_EQ(
        page.raised(),
        (Raised{{"sse:status", "connecting"}, {"sse:unauthorized", ""}, {"sse:status", "unauthorized"}}));
    EXPECT_EQ(server.requests(), 1);
}

TEST(SseSession, ShutdownOfTheApplicationEndsTheStream) {
    testing::SseServer server({200, "", true});
    const Context app = Context::background().withCancel();
    Slot slot;
    PageEvents page;
    StartSseSession(app, slot.sseMu, slot.sseCancel, "tok", server.base(), page.emitter());
    ASSERT_TRUE(testing::eventually([&] { return page.has("sse:status", "connected"); }));

    // Ends the stream through the parent context alone, without StopSseSession; no "reconnecting"
    // status may follow.
    app.cancel();
    server.probeStreams();
    EXPECT_TRUE(testing::eventually([&] { return server.endedStreams() == 1; }));
    EXPECT_EQ(page.raised(), (Raised{{"sse:status", "connecting"}, {"sse:status", "connected"}}));
}

TEST(SseSession, LogsTheStepsWithoutTokenOrCredentials) {
    auto previous = spdlog::default_logger();
    std::ostringstream captured;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
    // Keeps just the message text, without time or level, so the whole log can be compared
    // exactly.
    sink->set_pattern("%v");
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));

    testing::SseServer server({200, "event: ping\ndata: {\"a\":1}\n\n", true});
    {
        Slot slot;
        PageEvents page;
        std::string base = server.base();
        // Puts user info right after the "//" of the address. The expected log shows the plain
        // server address, so it has to be removed before logging.
        base.insert(base.find("//") + 2, "ana:clave@");
        StartSseSession(Context::background(), slot.sseMu, slot.sseCancel, "token-secreto", base,
                        page.emitter());
        ASSERT_TRUE(testing::eventually([&] { return page.has("sse:ping", "{\"a\":1}"); }));
    }
    spdlog::set_default_logger(previous);

    // The event is logged by name without its data, and stopping the session adds no line.
    EXPECT_EQ(captured.str(), "sse: opening stream " + server.url() +
                                  "\n"
                                  "sse: connecting\n"
                                  "sse: connected\n"
                                  "sse: event \"ping\" received\n");
}

}  // namespace
}  // namespace virelant::services
