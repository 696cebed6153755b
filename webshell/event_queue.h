// Page events raised from any thread wait here until the main loop delivers
// them. Delivering each event with its own script call queues up under a
// burst, so the main loop takes everything pending in one batch.
#pragma once

#include <mutex>
#include <vector>

#include "webshell/bridge.h"

namespace webshell {

class EventQueue {
public:
    // Adds an event; true when the caller must schedule a delivery (nothing
    // was pending, so no delivery is scheduled yet).
    [[nodiscard]] bool push(PageEvent event);
    // Takes every pending event, in the order they were pushed.
    [[nodiscard]] std::vector<PageEvent> drain();

private:
    std::mutex mu_;
    std::vector<PageEvent> pending_;
    bool scheduled_ = false;
};

}  // namespace webshell
