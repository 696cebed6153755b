#pragma once

#include <mutex>
#include <optional>

namespace devserver {

// A status that the next `count` requests of one route answer instead of their own,
// set by a test control and taken by the route. Safe from any request thread.
class ForcedAnswers {
public:
    void set(int status, int count) {
        std::lock_guard lock(mutex_);
        status_ = status;
        count_ = count;
    }

    // Takes one forced answer, if any is left.
    std::optional<int> take() {
        std::lock_guard lock(mutex_);
        if (count_ <= 0) {
            return std::nullopt;
        }
        --count_;
        return status_;
    }

private:
    std::mutex mutex_;
    int status_ = 0;
    int count_ = 0;
};

}  // namespace devserver
