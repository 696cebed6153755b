/*
 * Holds the table of areas with the functions that register each one; "datasets" has no routes and
 * "dashboards" no controls, so callers must check both pointers for null.
 */
#include "devserver/app/areas.h"

#include <array>

namespace devserver {

std::span<const Area> areas() {
    // Static, because the returned span points into this array.
    static constexpr std::array kAreas{
        Area{"auth", add_auth_routes, add_auth_controls},
        Area{"events", add_event_routes, add_event_controls},
        Area{"notifications", add_notification_routes, add_notification_controls},
        Area{"datasets", nullptr, add_dataset_controls},
        Area{"ingestion", add_ingestion_routes, add_ingestion_controls},
        Area{"schemas", add_schema_routes, add_schema_controls},
        Area{"templates", add_template_routes, add_template_controls},
        Area{"charts", add_chart_routes, add_chart_controls},
        Area{"dashboards", add_dashboard_routes, nullptr},
    };
    return kAreas;
}

}  // namespace devserver
