#pragma once

#include "devserver/charts/chart_jobs.h"
#include "devserver/charts/saved_charts.h"
#include "devserver/datasets/datasets.h"
#include "devserver/shared/shared.h"

namespace devserver {

// The chart studio: chart requests answered as jobs over the tenant's datasets, the
// saved results, the analysis guide, and the jobs' test controls.
class ChartsArea final : public Area {
public:
    ChartsArea(const Shared& shared, Datasets& datasets);

    // Ends the jobs; no live event after this.
    void shut_down() { jobs_.shut_down(); }

private:
    // Chart jobs, saved charts and the guide (charts_routes.cpp), and the jobs' failures
    // and holds (charts_controls.cpp).
    void add_routes() override;
    void add_controls() override;

    Datasets& datasets_;
    ChartJobs jobs_;
    SavedCharts saved_;
};

}  // namespace devserver
