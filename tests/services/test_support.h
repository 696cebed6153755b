// Servers and folders the system-service tests run against.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "webshell/context.h"

namespace virelant::testing {

// Waits until `condition` holds and answers whether it did. The bound only
// turns a broken build into a failure instead of a hang.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Cancels a context when the scope ends, so that a failed check never leaves
// work under way that a later destructor would wait for.
class CancelOnExit {
public:
    explicit CancelOnExit(webshell::Context ctx) : ctx_(std::move(ctx)) {}
    ~CancelOnExit() { ctx_.cancel(); }
    CancelOnExit(const CancelOnExit&) = delete;
    CancelOnExit& operator=(const CancelOnExit&) = delete;
    CancelOnExit(CancelOnExit&&) = delete;
    CancelOnExit& operator=(CancelOnExit&&) = delete;

private:
    webshell::Context ctx_;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::string str() const { return path_.string(); }
    // Names of the entries in the folder, sorted.
    [[nodiscard]] std::vector<std::string> entries() const;
    void write(const std::string& name, const std::string& content) const;
    [[nodiscard]] std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// A cpp-httplib server on a free loopback port, listening on its own thread.
// Routes are added before start(); stop() (or the destructor) ends it.
class TestServer {
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    httplib::Server& routes() { return server_; }
    void start();
    void stop();
    [[nodiscard]] std::string url(const std::string& path) const;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// A loopback port that accepts connections (the kernel completes them) but
// never answers: a server that hangs.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    [[nodiscard]] std::string url(const std::string& path) const;

private:
    int fd_ = -1;
    int port_ = 0;
};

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
