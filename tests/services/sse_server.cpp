/*
 * Answers requests with scripted replies and keeps event streams open under the control of a test.
 * The request handler picks a reply and, for status 200, registers a Stream whose outbox a chunked
 * content provider writes out on a server thread. The test thread changes the same streams under
 * mu_ and then wakes the waiting providers through cv_.
 */
#include "tests/services/sse_server.h"

namespace virelant::testing {

SseServer::SseServer(Reply fallback) : fallback_(std::move(fallback)) {
    server_.routes().Get("/events/sse", [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        {
            std::lock_guard lock(mu_);
            ++requests_;
            // A request without the header is recorded as an empty string, so the list keeps one
            // entry per request.
            authorizations_.push_back(req.get_header_value("Authorization"));
            if (script_.empty()) {
                reply = fallback_;
            } else {
                reply = script_.front();
                script_.pop_front();
            }
        }
        res.status = reply.status;
        if (reply.status != 200) {
            res.set_content(reply.body, "text/plain");
            return;
        }
        auto stream = std::make_shared<Stream>();
        stream->outbox = reply.body;
        stream->hold = reply.hold;
        stream->pingEvery = reply.pingEvery;
        {
            std::lock_guard lock(mu_);
            streams_.push_back(stream);
            ++open_;
        }
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, stream](std::size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mu_);
                for (;;) {
                    if (!stream->outbox.empty()) {
                        std::string out;
                        out.swap(stream->outbox);
                        // The write happens without the lock, so a slow client does not block the
                        // test's calls or other streams. Text published meanwhile lands in the
                        // emptied outbox and goes out on the next round.
                        lock.unlock();
                        const bool written = sink.write(out.data(), out.size());
                        lock.lock();
                        if (!written) {
                            return false;
                        }
                        continue;
                    }
                    // Checked after the outbox, so text queued before closeStreams() is still
                    // sent.
                    if (!stream->hold || stream->closed || stopping_) {
                        lock.unlock();
                        sink.done();
                        return true;
                    }
                    if (stream->pingEvery.count() > 0) {
                        // False means that the interval passed with the outbox still empty, so the
                        // ping overwrites nothing.
                        if (!cv_.wait_for(lock, stream->pingEvery, [&] {
                                return !stream->outbox.empty() || stream->closed || stopping_;
                            })) {
                            stream->outbox = ": ping\n";
                        }
                    } else {
                        // No predicate is needed, as the loop checks everything again. A wake-up
                        // from probeStreams() thereby moves the stream to the ping branch.
                        cv_.wait(lock);
                    }
                }
            },
            [this](bool) {
                // Runs for finished and broken streams alike; the success flag is ignored.
                std::lock_guard lock(mu_);
                --open_;
                ++ended_;
            });
    });
    server_.start();
}

SseServer::~SseServer() {
    {
        // Held providers may wait without a time limit, so they are released before the server is
        // stopped.
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    server_.stop();
}

void SseServer::script(std::vector<Reply> replies) {
    std::lock_guard lock(mu_);
    script_.assign(replies.begin(), replies.end());
}

void SseServer::publish(const std::string& text) {
    {
        std::lock_guard lock(mu_);
        for (auto& s : streams_) {
            if (!s->closed) {
                s->outbox += text;
            }
        }
    }
    cv_.notify_all();
}

void SseServer::closeStreams() {
    {
        std::lock_guard lock(mu_);
        for (auto& s : streams_) {
            s->closed = true;
        }
    }
    cv_.notify_all();
}

void SseServer::probeStreams() {
    {
        std::lock_guard lock(mu_);
        for (auto& s : streams_) {
            s->pingEvery = std::chrono::milliseconds(10);
        }
    }
    cv_.notify_all();
}

int SseServer::requests() {
    std::lock_guard lock(mu_);
    return requests_;
}

int SseServer::openStreams() {
    std::lock_guard lock(mu_);
    return open_;
}

int SseServer::endedStreams() {
    std::lock_guard lock(mu_);
    return ended_;
}

std::vector<std::string> SseServer::authorizations() {
    std::lock_guard lock(mu_);
    return authorizations_;
}

}  // namespace virelant::testing
