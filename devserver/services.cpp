/*
 * Hands out the forced statuses that tests queue up: each take, under that queue's mutex, lowers
 * its count by one, and at zero it returns nothing.
 */
#include "devserver/services.h"

namespace devserver {

std::optional<int> RuntimeControls::take_forced_stream_status() {
    std::lock_guard lock(stream_mutex);
    if (forced_stream_count <= 0) {
        return std::nullopt;
    }
    --forced_stream_count;
    return forced_stream_status;
}

std::optional<int> RuntimeControls::take_forced_object_status() {
    std::lock_guard lock(object_mutex);
    if (forced_object_count <= 0) {
        return std::nullopt;
    }
    --forced_object_count;
    return forced_object_status;
}

}  // namespace devserver
