/*
 * Runs one GET on the event stream in a background thread and lets a test wait for what arrives.
 * The thread's callbacks store status, content type and text under one mutex and notify the
 * condition variable; the waiting and reading methods take the same mutex. Waits give up after ten
 * seconds and return false. Closing sets a flag and stops the client, after which the thread can
 * be joined.
 */
#include "stream_reader.h"

namespace devserver::testing {

StreamReader::StreamReader(int port, const std::string& token) : client_("127.0.0.1", port) {
    client_.set_read_timeout(60, 0);
    httplib::Headers headers{{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    if (!token.empty()) {
        headers.emplace("Authorization", "Bearer " + token);
    }
    thread_ = std::thread([this, headers] {
        auto result = client_.Get(
            "/events/sse", headers,
            [this](const httplib::Response& res) {
                std::lock_guard lock(mutex_);
                status_ = res.status;
                content_type_ = res.get_header_value("Content-Type");
                cv_.notify_all();
                return true;
            },
            [this](const char* data, std::size_t length) {
                std::lock_guard lock(mutex_);
                text_.append(data, length);
                cv_.notify_all();
                // Returning false makes httplib cancel the transfer, so data arriving after
                // close() ends the request.
                return !closing_.load();
            });
        std::lock_guard lock(mutex_);
        ended_ = true;
        clean_ = static_cast<bool>(result);
        cv_.notify_all();
    });
}

StreamReader::~StreamReader() {
    close();
    // Joining without closing first would wait until the server ended the stream.
    thread_.join();
}

void StreamReader::close() {
    closing_.store(true);
    client_.stop();
}

bool StreamReader::wait_for_status() {
    std::unique_lock lock(mutex_);
    // Waking on ended_ too lets a refused connection fail at once; the second check turns that
    // wake-up into false.
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return status_ != 0 || ended_; }) &&
           status_ != 0;
}

bool StreamReader::wait_for_text(const std::string& piece) {
    std::unique_lock lock(mutex_);
    // The whole text so far is searched, so a piece split over two chunks, or received before the
    // call, is still found.
    return cv_.wait_for(lock, std::chrono::seconds(10),
                        [&] { return text_.find(piece) != std::string::npos; });
}

bool StreamReader::wait_for_end() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return ended_; });
}

int StreamReader::status() {
    std::lock_guard lock(mutex_);
    return status_;
}

std::string StreamReader::text() {
    std::lock_guard lock(mutex_);
    return text_;
}

bool StreamReader::ended() {
    std::lock_guard lock(mutex_);
    return ended_;
}

bool StreamReader::ended_cleanly() {
    std::lock_guard lock(mutex_);
    return ended_ && clean_;
}

std::string StreamReader::content_type() {
    std::lock_guard lock(mutex_);
    return content_type_;
}

}  // namespace devserver::testing
