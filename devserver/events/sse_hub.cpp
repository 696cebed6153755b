/*
 * Carries published events to the open streams. Subscribing registers a channel, publishing
 * appends a formatted frame to the buffer of each matching channel, and the connection's thread
 * collects that buffer through wait. The hub's mutex guards the list of channels and each
 * channel's own mutex guards its buffer and closed state; where both are needed, the hub's is
 * taken first. Closing a channel only marks it and wakes its thread, and destroying the
 * Subscription takes it off the list if it is still there.
 */
#include "devserver/events/sse_hub.h"

#include <algorithm>

namespace devserver {

std::string format_event(const std::string& name, const std::string& data) {
    std::string frame;
    frame.reserve(name.size() + data.size() + 24);
    frame += "event: ";
    // A line break in the name would start a new field; keep the name on its line.
    for (const char c : name) {
        frame.push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
    frame += "\n";
    std::size_t start = 0;
    // Runs at least once, so an empty payload still yields one empty data line, without which an
    // event stream client would not dispatch the event. "a\r\nb" becomes "data: a" and "data: b".
    while (true) {
        const std::size_t end = data.find('\n', start);
        std::string line = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        frame += "data: ";
        frame += line;
        frame += "\n";
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // The blank line is what ends the event for the client.
    frame += "\n";
    return frame;
}

SseChannel::Wake SseChannel::wait(std::string& out, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a frame pushed or a close made between two waits
    // is noticed at once.
    cv_.wait_until(lock, deadline, [&] { return closed_ || !pending_.empty(); });
    if (closed_) {
        return graceful_ ? Wake::Ended : Wake::Closed;
    }
    // After the swap the buffer holds whatever the caller had in out, and clearing it keeps that
    // from being sent later. On a timeout out comes back empty.
    out.swap(pending_);
    pending_.clear();
    return Wake::Data;
}

void SseChannel::push(const std::string& frame) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        pending_ += frame;
    }
    // Notifying after the lock is released lets the woken thread take the mutex straight away.
    cv_.notify_one();
}

void SseChannel::close(bool graceful) {
    {
        std::lock_guard lock(mutex_);
        // The first close decides how the stream ends: a graceful cut followed by shut_down still
        // reports Ended.
        if (closed_) {
            return;
        }
        closed_ = true;
        graceful_ = graceful;
        pending_.clear();
    }
    cv_.notify_all();
}

void SseChannel::drop_pending() {
    std::lock_guard lock(mutex_);
    pending_.clear();
}

SseHub::Subscription::~Subscription() {
    // This takes the hub's mutex, which is not recursive, so a Subscription must not be destroyed
    // while that mutex is held, and the hub must outlive it.
    hub_.remove(channel_.get());
}

void SseHub::set_limits(std::size_t per_user, std::size_t total) {
    std::lock_guard lock(mutex_);
    per_user_limit_ = per_user;
    total_limit_ = total;
}

std::variant<std::unique_ptr<SseHub::Subscription>, SseHub::Refusal> SseHub::subscribe(
    const std::string& user_id, const std::string& tenant_id) {
    auto channel = std::make_shared<SseChannel>(user_id, tenant_id);
    std::lock_guard lock(mutex_);
    if (shut_down_) {
        return Refusal::ShuttingDown;
    }
    // Oldest first: channels_ keeps the order streams opened in.
    std::size_t own = 0;
    for (const auto& c : channels_) {
        own += c->user_id() == user_id ? 1U : 0U;
    }
    // Making room comes before the total check, so a user at their own limit can replace a stream
    // even when the hub is full. With a limit of 8 and 8 open, the oldest goes and 7 remain. The
    // evicted Subscription still shares its channel, so its thread can see the close.
    for (auto it = channels_.begin(); own >= per_user_limit_ && it != channels_.end();) {
        if ((*it)->user_id() == user_id) {
            (*it)->close(false);
            it = channels_.erase(it);
            --own;
        } else {
            ++it;
        }
    }
    if (channels_.size() >= total_limit_) {
        return Refusal::Full;
    }
    channels_.push_back(channel);
    return std::make_unique<Subscription>(*this, std::move(channel));
}

void SseHub::remove(const SseChannel* channel) {
    std::lock_guard lock(mutex_);
    std::erase_if(channels_, [&](const auto& c) { return c.get() == channel; });
}

template <class Match>
std::size_t SseHub::publish_where(Match match, const std::string& frame) {
    if (silent_.load()) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    std::size_t delivered = 0;
    for (const auto& channel : channels_) {
        if (match(*channel)) {
            // Delivered means queued on an open stream's channel, not yet written to the client.
            channel->push(frame);
            ++delivered;
        }
    }
    return delivered;
}

std::size_t SseHub::publish_to_user(const std::string& user_id, const std::string& event,
                                    const std::string& data) {
    return publish_where([&](const SseChannel& c) { return c.user_id() == user_id; },
                         format_event(event, data));
}

std::size_t SseHub::publish_to_tenant(const std::string& tenant_id, const std::string& event,
                                      const std::string& data) {
    return publish_where([&](const SseChannel& c) { return c.tenant_id() == tenant_id; },
                         format_event(event, data));
}

std::size_t SseHub::cut(bool graceful) {
    std::lock_guard lock(mutex_);
    for (const auto& channel : channels_) {
        channel->close(graceful);
    }
    return channels_.size();
}

void SseHub::set_silent(bool silent) {
    // The flag goes up before the buffers are emptied, so publishers that check it from then on
    // add nothing behind the sweep.
    silent_.store(silent);
    if (silent) {
        std::lock_guard lock(mutex_);
        for (const auto& channel : channels_) {
            channel->drop_pending();
        }
    }
}

std::size_t SseHub::open_count() const {
    std::lock_guard lock(mutex_);
    return channels_.size();
}

std::size_t SseHub::open_count_for(const std::string& user_id) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(channels_.begin(), channels_.end(),
                                                  [&](const auto& c) { return c->user_id() == user_id; }));
}

void SseHub::shut_down() {
    std::lock_guard lock(mutex_);
    // Set under the mutex that subscribe holds while checking it, so no stream can register after
    // the loop and be left open.
    shut_down_ = true;
    for (const auto& channel : channels_) {
        channel->close(false);
    }
}

bool SseHub::is_shut_down() const {
    std::lock_guard lock(mutex_);
    return shut_down_;
}

}  // namespace devserver
