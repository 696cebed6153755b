#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace devserver {

// Background work of the stand-in's jobs: tasks run one at a time on one thread, each
// at or after its due time, in due-time order (ties in the order they were added). One
// thread keeps the states of a job, and so its live events, in order.
class JobScheduler {
public:
    JobScheduler();
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    void after(std::chrono::milliseconds delay, std::function<void()> task);
    // Drops what is waiting, lets the running task finish and joins the thread; later
    // tasks are ignored.
    void shut_down();

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Clock::time_point due;
        std::uint64_t order;
        std::function<void()> task;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    void run();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::priority_queue<Entry, std::vector<Entry>, Later> queue_;
    std::uint64_t next_order_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace devserver
