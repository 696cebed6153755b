/*
 * Runs submitted tasks on threads started on demand, up to a limit; the threads take tasks from
 * one queue under mu_ and run them unlocked.
 */
#include "webshell/worker_pool.h"

namespace webshell {

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads == 0 ? 1 : maxThreads) {}

// Workers leave only when the queue is empty, so tasks already queued still run before the joins
// finish.
WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) {
        t.join();
    }
}

void WorkerPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mu_);
        queue_.push_back(std::move(task));
        // A notified worker counts as idle until it wakes, hence the comparison with the whole
        // queue: one idle worker and two queued tasks start a second thread. The new thread needs
        // no notify, as it tests the queue before waiting.
        if (idle_ < queue_.size() && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { loop(); });
            return;
        }
    }
    cv_.notify_one();
}

void WorkerPool::loop() {
    std::unique_lock lock(mu_);
    for (;;) {
        ++idle_;
        cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty()) {
            return;  // stopping with nothing left to do
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace webshell
