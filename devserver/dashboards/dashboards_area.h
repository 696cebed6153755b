#pragma once

#include "devserver/dashboards/dashboard_instances.h"
#include "devserver/datasets/datasets.h"
#include "devserver/shared/shared.h"

namespace devserver {

// Dashboards: the template catalogue, how ready each template is for the tenant's
// datasets, the dashboards made from them and their rendering.
class DashboardsArea : public Area {
public:
    DashboardsArea(const Shared& shared, Datasets& datasets);

private:
    void add_routes();

    Datasets& datasets_;
    dashboards::DashboardInstances instances_;
};

}  // namespace devserver
