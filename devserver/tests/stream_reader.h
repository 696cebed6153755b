#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "tests/support/test_support.h"

namespace devserver::testing {

// The bounded wait every C++ suite shares.
using virelant::testing::eventually;

// An event-stream client on its own thread, collecting everything the stand-in sends.
class StreamReader {
public:
    StreamReader(int port, const std::string& token);
    ~StreamReader();

    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    bool wait_for_status();
    bool wait_for_text(const std::string& piece);
    bool wait_for_end();

    int status();
    std::string text();
    bool ended();
    // True when the stream ended with its final chunk (a clean end by the stand-in).
    bool ended_cleanly();
    std::string content_type();

    // Leaves as a client would: the connection is closed from this side.
    void close();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string text_;
    std::string content_type_;
    int status_ = 0;
    bool ended_ = false;
    bool clean_ = false;
    std::atomic<bool> closing_{false};
    httplib::Client client_;
    std::thread thread_;
};

}  // namespace devserver::testing
