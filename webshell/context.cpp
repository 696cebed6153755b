#include "webshell/context.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace webshell {

// Shared state of one context. Children keep their parent alive only through
// the parent's callback registry: a parent holds weak links to its children.
struct Context::State : std::enable_shared_from_this<Context::State> {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<Error> err;
    std::optional<Clock::time_point> deadline;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    std::uint64_t nextId = 1;
    // Keeps the link to the parent registered for as long as this child lives.
    Registration parentLink;

    // Callbacks run one at a time, each taken out of the registry just before
    // it runs, so a Registration destroyed meanwhile either removes its
    // callback before it starts or waits for it to finish (see ~Registration).
    std::uint64_t runningId = 0;
    std::thread::id runningThread;

    void finish(const Error& why) {
        std::unique_lock lock(mu);
        if (err) {
            return;
        }
        err = why;
        cv.notify_all();
        while (!callbacks.empty()) {
            const auto first = callbacks.begin();
            runningId = first->first;
            auto fn = std::move(first->second);
            callbacks.erase(first);
            runningThread = std::this_thread::get_id();
            lock.unlock();
            fn();
            lock.lock();
            runningId = 0;
            cv.notify_all();
        }
    }
};

struct Context::Registration::State {
    std::weak_ptr<Context::State> owner;
};

Context::Registration& Context::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        Registration gone(std::move(*this));
        state_ = std::move(other.state_);
        id_ = other.id_;
    }
    return *this;
}

Context::Registration::~Registration() {
    if (!state_) {
        return;
    }
    if (auto owner = state_->owner.lock()) {
        std::unique_lock lock(owner->mu);
        owner->callbacks.erase(id_);
        // A callback running on another thread may point into what is being
        // destroyed: wait for it. On its own thread (a callback dropping its
        // own registration) waiting would never end.
        owner->cv.wait(lock, [&] {
            return owner->runningId != id_ || owner->runningThread == std::this_thread::get_id();
        });
    }
}

Context Context::background() {
    return Context(std::make_shared<State>());
}

Context Context::withCancel() const {
    auto child = std::make_shared<State>();
    child->deadline = deadline();
    std::weak_ptr<State> weakChild = child;
    std::weak_ptr<State> weakParent = state_;
    child->parentLink = onCancel([weakChild, weakParent] {
        auto c = weakChild.lock();
        if (!c) {
            return;
        }
        std::optional<Error> why;
        if (auto parent = weakParent.lock()) {
            std::lock_guard lock(parent->mu);
            why = parent->err;
        }
        c->finish(why.value_or(kCanceled));
    });
    return Context(child);
}

Context Context::withTimeout(Clock::duration timeout) const {
    Context child = withCancel();
    const auto at = Clock::now() + timeout;
    {
        std::lock_guard lock(child.state_->mu);
        if (!child.state_->deadline || at < *child.state_->deadline) {
            child.state_->deadline = at;
        }
    }
    // A detached timer thread ends the child at its deadline unless the child
    // ends first. Like any context with a deadline, the owner cancels it once
    // the work is done, which also ends the timer thread.
    std::weak_ptr<State> weak = child.state_;
    std::thread([weak, at] {
        auto s = weak.lock();
        if (!s) {
            return;
        }
        std::unique_lock lock(s->mu);
        if (s->cv.wait_until(lock, at, [&] { return s->err.has_value(); })) {
            return;
        }
        lock.unlock();
        s->finish(kDeadlineExceeded);
    }).detach();
    return child;
}

void Context::cancel() const {
    state_->finish(kCanceled);
}

bool Context::cancelled() const {
    std::lock_guard lock(state_->mu);
    return state_->err.has_value();
}

std::optional<Error> Context::err() const {
    std::lock_guard lock(state_->mu);
    return state_->err;
}

std::optional<Context::Clock::time_point> Context::deadline() const {
    std::lock_guard lock(state_->mu);
    return state_->deadline;
}

bool Context::waitFor(Clock::duration timeout) const {
    std::unique_lock lock(state_->mu);
    return state_->cv.wait_for(lock, timeout, [&] { return state_->err.has_value(); });
}

void Context::wait() const {
    std::unique_lock lock(state_->mu);
    state_->cv.wait(lock, [&] { return state_->err.has_value(); });
}

Context::Registration Context::onCancel(std::function<void()> fn) const {
    Registration reg;
    {
        std::lock_guard lock(state_->mu);
        if (!state_->err) {
            reg.state_ = std::make_shared<Registration::State>();
            reg.state_->owner = state_;
            reg.id_ = state_->nextId++;
            state_->callbacks.emplace(reg.id_, std::move(fn));
            return reg;
        }
    }
    fn();
    return reg;
}

}  // namespace webshell
