#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

// "event: NAME\ndata: LINE\n...\n\n" (one data line per line of the payload).
std::string format_event(const std::string& name, const std::string& data);

class SseHub;

// One open event stream: a queue of frames its connection thread writes out.
class SseChannel {
public:
    enum class Wake {
        Data,    // frames were taken (possibly none when the wait timed out)
        Closed,  // drop the connection without ending the stream cleanly
        Ended,   // end the stream as a server would (final chunk)
    };

    SseChannel(std::string user_id, std::string tenant_id)
        : user_id_(std::move(user_id)), tenant_id_(std::move(tenant_id)) {}

    // Waits until frames arrive, the channel is closed, or `deadline` passes; moves the
    // queued frames, concatenated in publishing order, into `out`.
    Wake wait(std::string& out, std::chrono::steady_clock::time_point deadline);

    const std::string& user_id() const { return user_id_; }
    const std::string& tenant_id() const { return tenant_id_; }

private:
    friend class SseHub;
    void push(const std::string& frame);
    void close(bool graceful);
    void drop_pending();

    const std::string user_id_;
    const std::string tenant_id_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string pending_;
    bool closed_ = false;
    bool graceful_ = false;
};

// Every open stream of the process. Publishing goes to each open stream of a user (or
// of every user of a tenant); nothing is kept for streams that open later.
class SseHub {
public:
    // Unregisters its channel from the hub when the connection's response is gone.
    class Subscription {
    public:
        Subscription(SseHub& hub, std::shared_ptr<SseChannel> channel)
            : hub_(hub), channel_(std::move(channel)) {}
        ~Subscription();
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        SseChannel& channel() { return *channel_; }

    private:
        SseHub& hub_;
        std::shared_ptr<SseChannel> channel_;
    };

    // Every open stream holds a request thread. A user's new stream beyond
    // `per_user` closes that user's oldest (a reload, a second window); beyond `total`
    // streams in all, new ones are refused, so the rest of the request threads stay
    // for ordinary requests.
    void set_limits(std::size_t per_user, std::size_t total);

    enum class Refusal {
        ShuttingDown,
        Full,
    };
    std::variant<std::unique_ptr<Subscription>, Refusal> subscribe(const std::string& user_id,
                                                                   const std::string& tenant_id);

    std::size_t publish_to_user(const std::string& user_id, const std::string& event,
                                const std::string& data);
    std::size_t publish_to_tenant(const std::string& tenant_id, const std::string& event,
                                  const std::string& data);

    // Ends every open stream: abruptly (connection dropped) or cleanly (final chunk).
    std::size_t cut(bool graceful);
    // While silent, streams send nothing at all; frames published meanwhile are lost,
    // as on a dead link.
    void set_silent(bool silent);
    bool silent() const { return silent_.load(); }
    // Keep-alive comments left out because of the silence (what tests wait on to know
    // that a silent stream really had a chance to speak).
    void note_silenced_keepalive() { silenced_keepalives_.fetch_add(1); }
    std::int64_t silenced_keepalives() const { return silenced_keepalives_.load(); }

    std::size_t open_count() const;
    std::size_t open_count_for(const std::string& user_id) const;

    // For shutdown: closes every stream and refuses new ones.
    void shut_down();
    bool is_shut_down() const;

private:
    void remove(const SseChannel* channel);
    template <class Match>
    std::size_t publish_where(Match match, const std::string& frame);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SseChannel>> channels_;
    std::atomic<bool> silent_{false};
    std::atomic<std::int64_t> silenced_keepalives_{0};
    bool shut_down_ = false;
    std::size_t per_user_limit_ = 8;
    std::size_t total_limit_ = 48;
};

}  // namespace devserver
