/*
 * Runs delayed tasks on one worker thread, fed by a queue ordered by due time. Callers push under
 * the mutex and wake the worker, which sleeps until the earliest entry is due. The stop flag and
 * the queue share that mutex.
 */
#include "devserver/common/job_scheduler.h"

#include <exception>

#include "devserver/common/log.h"

namespace devserver {

// The thread starts using the other members at once, so thread_ must stay the last one declared.
JobScheduler::JobScheduler() : thread_([this] { run(); }) {}

JobScheduler::~JobScheduler() {
    shut_down();
}

void JobScheduler::after(std::chrono::milliseconds delay, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        queue_.push(Entry{Clock::now() + delay, next_order_++, std::move(task)});
    }
    cv_.notify_one();
}

void JobScheduler::shut_down() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_ = {};
    }
    cv_.notify_one();
    // A task may call this on the worker itself, which cannot join itself; the destructor joins
    // later.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

void JobScheduler::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            cv_.wait(lock);
            continue;
        }
        // Copied, because the queue can change while the wait releases the lock.
        const auto due = queue_.top().due;
        if (Clock::now() < due) {
            cv_.wait_until(lock, due);
            continue;
        }
        // Moving only the task leaves due and order intact, which pop() still compares.
        auto task = std::move(const_cast<Entry&>(queue_.top()).task);
        queue_.pop();
        // Unlocked so that a task can call after() without deadlock.
        lock.unlock();
        // A failing task is a bug of that job; the others still run.
        try {
            task();
        } catch (const std::exception& e) {
            log().error("jobs: a task failed: {}", e.what());
        }
        lock.lock();
    }
}

}  // namespace devserver
