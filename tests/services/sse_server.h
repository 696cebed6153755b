// A scripted event-stream server for the stream's tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace virelant::testing {

// A scripted event-stream server at "/events/sse". Each request takes the
// next reply of the script (the fallback once it is empty); a 200 reply
// sends its body at once, then either ends or, when held, stays open for
// published text, pings and closeStreams().
class SseServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool hold = false;
        std::chrono::milliseconds pingEvery{0};  // a comment line this often while held
    };

    explicit SseServer(Reply fallback);
    ~SseServer();
    SseServer(const SseServer&) = delete;
    SseServer& operator=(const SseServer&) = delete;
    SseServer(SseServer&&) = delete;
    SseServer& operator=(SseServer&&) = delete;

    void script(std::vector<Reply> replies);
    [[nodiscard]] std::string url() const { return server_.url("/events/sse"); }
    [[nodiscard]] std::string base() const { return server_.url(""); }

    // Sends `text` on every open stream.
    void publish(const std::string& text);
    // Ends every open stream (the server closes them).
    void closeStreams();
    // Starts writing comment lines on the open streams, which is how the
    // server notices a stream the client has closed.
    void probeStreams();

    [[nodiscard]] int requests();
    [[nodiscard]] int openStreams();
    [[nodiscard]] int endedStreams();
    [[nodiscard]] std::vector<std::string> authorizations();

private:
    struct Stream {
        std::string outbox;
        bool hold = false;
        bool closed = false;
        std::chrono::milliseconds pingEvery{0};
    };

    TestServer server_;
    std::mutex mu_;
    std::condition_variable cv_;
    Reply fallback_;
    std::deque<Reply> script_;
    std::vector<std::shared_ptr<Stream>> streams_;
    std::vector<std::string> authorizations_;
    int requests_ = 0;
    int open_ = 0;
    int ended_ = 0;
    bool stopping_ = false;
};

}  // namespace virelant::testing
