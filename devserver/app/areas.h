#pragma once

#include <span>

namespace devserver {

struct Services;

// One area of the stand-in (auth, events, ingestion...): the function that adds its
// routes, and the one that adds its test controls under /__control (only with
// --test-controls; none for an area without controls). A new area is a folder with
// these two functions and one row in areas().
struct Area {
    const char* name;
    void (*add_routes)(Services&);
    void (*add_controls)(Services&);
};

std::span<const Area> areas();

// Each area's registration, defined in its folder.
void add_auth_routes(Services& services);
void add_auth_controls(Services& services);
void add_event_routes(Services& services);
void add_event_controls(Services& services);
void add_notification_routes(Services& services);
void add_notification_controls(Services& services);
void add_dataset_controls(Services& services);
void add_ingestion_routes(Services& services);
void add_ingestion_controls(Services& services);
void add_schema_routes(Services& services);
void add_schema_controls(Services& services);
void add_template_routes(Services& services);
void add_template_controls(Services& services);
void add_chart_routes(Services& services);
void add_chart_controls(Services& services);
void add_dashboard_routes(Services& services);

}  // namespace devserver
