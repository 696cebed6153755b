/*
 * Collects events under one mutex; scheduled_ stays set from the first push until drain, so one
 * delivery covers a whole burst.
 */
#include "webshell/event_queue.h"

namespace webshell {

bool EventQueue::push(PageEvent event) {
    std::lock_guard lock(mu_);
    pending_.push_back(std::move(event));
    if (scheduled_) {
        return false;
    }
    scheduled_ = true;
    return true;
}

std::vector<PageEvent> EventQueue::drain() {
    std::lock_guard lock(mu_);
    scheduled_ = false;
    std::vector<PageEvent> out;
    out.swap(pending_);
    return out;
}

}  // namespace webshell
