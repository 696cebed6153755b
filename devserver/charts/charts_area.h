#pragma once

#include "devserver/charts/chart_jobs.h"
#include "devserver/charts/saved_charts.h"
#include "devserver/datasets/datasets.h"
#include "devserver/shared/shared.h"

namespace devserver {

// The chart studio: chart requests answered as jobs over the tenant's datasets, the
// saved results, the analysis guide, and the jobs' test controls.
class ChartsArea : public Area {
public:
    ChartsArea(const Shared& shared, Datasets& datasets);

    // Ends the jobs; no live event after this.
    void shut_down() { jobs_.shut_down(); }

private:
    void add_routes();
    void add_controls();

    Datasets& datasets_;
    ChartJobs jobs_;
    SavedCharts saved_;
};

}  // namespace devserver
