#pragma once

#include "devserver/dashboards/dashboard_instances.h"
#include "devserver/datasets/datasets.h"
#include "devserver/shared/shared.h"

namespace devserver {

// Dashboards: the template catalogue, how ready each template is for the tenant's
// datasets, the dashboards made from them and their rendering.
class DashboardsArea final : public Area {
public:
    DashboardsArea(const Shared& shared, Datasets& datasets);

private:
    // The catalogue, suggestions, instances and renders (dashboards_routes.cpp).
    void add_routes() override;

    Datasets& datasets_;
    dashboards::DashboardInstances instances_;
};

}  // namespace devserver
