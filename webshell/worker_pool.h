// Runs the page's calls off the main loop. Threads are reused while idle and
// added while all are busy (calls such as downloads may block for minutes, so
// a fixed small pool would make quick calls wait behind them), up to a bound
// past which work queues.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace webshell {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t maxThreads = 64);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    WorkerPool(WorkerPool&&) = delete;
    WorkerPool& operator=(WorkerPool&&) = delete;
    // Finishes queued work and joins every thread.
    ~WorkerPool();

    void submit(std::function<void()> task);

private:
    void loop();

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    std::size_t maxThreads_;
    bool stopping_ = false;
};

}  // namespace webshell
