#pragma once

#include <string>

#include "devserver/events/sse_hub.h"
#include "devserver/http/routes.h"
#include "devserver/notifications/notifications.h"
#include "devserver/shared/options.h"
#include "devserver/storage/object_store.h"
#include "devserver/storage/store.h"

namespace devserver {

// What every area may use: the infrastructure the program builds before any area.
// An area gets the other areas' objects it needs by name in its constructor; this
// header names no area.
struct Shared {
    const Options& options;
    Store& store;
    SseHub& hub;
    Notifications& notifications;
    ObjectStore& objects;
    // Every area adds its routes here, and its test controls when options.test_controls.
    Router& router;
    // What presigned URLs start with. Known once the port is bound, so it is read when a
    // link is made, never kept as a copy.
    const std::string& public_url;
};

// What every area is made of: the shared infrastructure, and no copies, since the
// routes an area adds hold on to it.
class Area {
public:
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

protected:
    explicit Area(const Shared& shared) : shared_(shared) {}
    ~Area() = default;

    Shared shared_;
};

}  // namespace devserver
