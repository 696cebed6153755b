/*
 * Exercises a single call of OpenSseStream, which blocks until its stream is over and returns an
 * optional error. An end by the server or by cancellation gives no error, while a refused status,
 * silence beyond the idle time or an unsupported scheme does. Most tests go through open(), which
 * gathers the result, the events and the number of connected callbacks in an Outcome. Where the
 * test has to act during the call, the call runs on a second thread.
 */
#include "host/services/sse/sse_stream.h"

#include <future>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/services/sse_server.h"
#include "webshell/context.h"

namespace virelant::services {
namespace {

using webshell::Context;
using Events = std::vector<std::pair<std::string, std::string>>;
using std::chrono::milliseconds;

struct Outcome {
    std::optional<webshell::Error> error;
    Events events;
    // A count rather than a flag, so that a repeated callback would show up.
    int connected = 0;
};

// The callbacks fill the local Outcome by reference, which works because the call returns once the
// stream has ended. An idle time of zero means no watchdog.
Outcome open(const Context& ctx, const std::string& url, milliseconds idle) {
    Outcome out;
    out.error = OpenSseStream(
        ctx, url, "tok",
        [&](const std::string& name, const std::string& data) { out.events.emplace_back(name, data); },
        [&] { ++out.connected; }, idle);
    return out;
}

TEST(OpenSseStream, TurnsBlocksIntoEventsUntilTheServerEnds) {
    struct Case {
        std::string body;
        Events expected;
    };
    // Data lines of one block are joined with a line break and trimmed, so "a" and "  b  " give
    // "a\nb". A block without data raises nothing, but its name carries over: "x" is used for "y".
    // After an event is raised the name is cleared, so "d" has none. Comment, id and retry lines
    // are skipped, CRLF endings are accepted, and data not closed by a blank line is dropped when
    // the stream ends.
    const std::vector<Case> cases = {
        {"event: ping\ndata: a\ndata:  b  \n\n", {{"ping", "a\nb"}}},
        {"data: solo\n\n", {{"", "solo"}}},
        {"event: x\n\ndata: y\n\n", {{"x", "y"}}},
        {": comment\nid: 7\nretry: 10\nevent:  job \r\ndata: z\r\n\r\n", {{"job", "z"}}},
        {"data: a\n\nevent: b\ndata: c\n\ndata: d\n\n", {{"", "a"}, {"b", "c"}, {"", "d"}}},
        {"data: pending at the end\n", {}},
        {"data: a\n\ndata: b\n\ndata: no line break", {{"", "a"}, {"", "b"}}},
    };
    for (const auto& c : cases) {
        testing::SseServer server({200, c.body});
        const auto out = open(Context::background(), server.url(), milliseconds(0));
        // The streamed message is evaluated only when the check fails, that is, when an error is
        // present to be read.
        EXPECT_FALSE(out.error.has_value()) << out.error->message();
        EXPECT_EQ(out.events, c.expected) << c.body;
        EXPECT_EQ(out.connected, 1);
        EXPECT_EQ(server.authorizations(), std::vector<std::string>{"Bearer tok"});
    }
}

TEST(OpenSseStream, RefusedOrFailedAnswersBecomeErrors) {
    struct Case {
        int status;
        bool unauthorized;
        std::string message;  // after the prefix, before the URL
    };
    // Only 401 and 403 carry the unauthorized mark. 204 is listed because a success status other
    // than 200 is an error too.
    const std::vector<Case> cases = {
        {401, true, "sse: unauthorized: unexpected status 401 from "},
        {403, true, "sse: unauthorized: unexpected status 403 from "},
        {500, false, "sse: unexpected status 500 from "},
        {204, false, "sse: unexpected status 204 from "},
    };
    for (const auto& c : cases) {
        testing::SseServer server({c.status, "refused"});
        // The query stands for a signed URL: it must not reach the (logged) error.
        const auto out = open(Context::background(), server.url() + "?signature=secreto", milliseconds(0));
        ASSERT_TRUE(out.error.has_value()) << c.status;
        EXPECT_EQ(out.error->message(), c.message + server.url());
        // The mark must survive wrapping, so callers can add context to the error and still
        // recognise a refused token with is().
        const auto wrappedAgain = webshell::Error::wrap("outer", *out.error);
        EXPECT_EQ(wrappedAgain.is(kSseUnauthorized), c.unauthorized) << c.status;
        // The connected callback must not run for a refused answer.
        EXPECT_EQ(out.connected, 0);
    }
}

TEST(OpenSseStream, WatchdogDropsSilentStreamsButNotChattyOnes) {
    struct Case {
        const char* name;
        milliseconds pingEvery;
        milliseconds idle;
        bool silent;
    };
    // At one comment every 25 ms, about ten fall within the 250 ms idle time, which leaves room
    // for a slow machine.
    const std::vector<Case> cases = {
        {"nothing sent", milliseconds(0), milliseconds(150), true},
        {"a comment line well within the idle time", milliseconds(25), milliseconds(250), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SseServer server({200, "", true, c.pingEvery});
        // Runs on a second thread because in the chatty case this thread has to end the stream
        // while the call is blocked.
        auto pending =
            std::async(std::launch::async, [&] { return open(Context::background(), server.url(), c.idle); });
        if (!c.silent) {
            // Three idle times of nothing but comments, then the server ends the stream.
            pending.wait_for(c.idle * 3);
            // The stream has lived through 750 ms by now, so comments do reset the watchdog
            // although they raise no event.
            server.closeStreams();
        }
        ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const auto out = pending.get();
        // Checks both directions: silence must be reported in the first case and must not be in
        // the second.
        EXPECT_EQ(out.error.has_value() && out.error->is(kSseSilence), c.silent);
        if (!c.silent) {
            EXPECT_FALSE(out.error.has_value()) << out.error->message();
        }
        EXPECT_TRUE(out.events.empty());
    }
}

TEST(OpenSseStream, CancelClosesASilentConnectionAtOnce) {
    testing::SseServer server({200, "", true});
    const Context ctx = Context::background().withCancel();
    const webshell::CancelOnExit release{ctx};
    std::promise<void> connected;
    auto pending = std::async(std::launch::async, [&] {
        return OpenSseStream(
            ctx, server.url(), "tok", nullptr, [&] { connected.set_value(); }, milliseconds(0));
    });
    // The stream must be open before the cancellation, or the test would cover a cancelled
    // connection attempt.
    ASSERT_EQ(connected.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    ctx.cancel();
    // No watchdog and a server that sends nothing: only the cancellation can end it.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // A cancelled stream returns no error, so the caller has to look at the context to tell it
    // from an end by the server.
    EXPECT_FALSE(pending.get().has_value());

    // The server's next write finds the connection closed.
    server.probeStreams();
    EXPECT_TRUE(testing::eventually([&] { return server.endedStreams() == 1; }));
}

TEST(OpenSseStream, SpeaksOnlyHttpAndHttps) {
    // The scheme is rejected before any connection, so no server is needed; the error names the
    // scheme but not the path.
    const auto out = open(Context::background(), "file:///etc/hostname", milliseconds(0));
    ASSERT_TRUE(out.error.has_value());
    EXPECT_EQ(out.error->message(), "unsupported protocol scheme \"file\"");
}

}  // namespace
}  // namespace virelant::services
