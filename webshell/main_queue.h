// Work handed to the main loop from any thread. Once the main loop has ended
// nothing posted runs any more: a worker's late answer is dropped rather than
// run on the worker's own thread, where it would touch the native toolkit.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace webshell {

class MainQueue {
public:
    // `post` hands a function to the native main loop; it must queue it,
    // never run it on the calling thread.
    explicit MainQueue(std::function<void(std::function<void()>)> post);

    // Runs `fn` on the main loop, unless the queue is closed by then.
    void post(std::function<void()> fn) const;
    // Called on the main thread once its loop has ended: what is still queued
    // and whatever is posted later is dropped.
    void close() const;
    [[nodiscard]] bool open() const;

private:
    struct State {
        std::mutex mu;
        bool open = true;
    };
    std::function<void(std::function<void()>)> post_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace webshell
