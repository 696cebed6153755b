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
// routes an area adds hold on to it. An area's constructor ends with add_to_router().
class Area {
public:
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

protected:
    explicit Area(const Shared& shared) : shared_(shared) {}
    virtual ~Area() = default;

    // Adds the area's routes, then its test controls when they are enabled.
    void add_to_router() {
        add_routes();
        if (shared_.options.test_controls) {
            add_controls();
        }
    }
    // Neither is required: the datasets have test controls only, the dashboards no
    // controls.
    virtual void add_routes() {}
    virtual void add_controls() {}

    const Shared& shared() const { return shared_; }

private:
    Shared shared_;
};

}  // namespace devserver
