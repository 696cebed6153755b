#include "webshell/main_queue.h"

#include <utility>

namespace webshell {

MainQueue::MainQueue(std::function<void(std::function<void()>)> post) : post_(std::move(post)) {}

void MainQueue::post(std::function<void()> fn) const {
    if (!open()) {
        return;
    }
    // The check runs again on the main thread: the queue may have closed
    // while the function waited its turn. close() runs on the main thread
    // too, so nothing can close it between that check and the call.
    post_([state = state_, fn = std::move(fn)] {
        {
            std::lock_guard lock(state->mu);
            if (!state->open) {
                return;
            }
        }
        fn();
    });
}

void MainQueue::close() const {
    std::lock_guard lock(state_->mu);
    state_->open = false;
}

bool MainQueue::open() const {
    std::lock_guard lock(state_->mu);
    return state_->open;
}

}  // namespace webshell
