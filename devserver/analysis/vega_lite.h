#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "devserver/analysis/aggregation.h"
#include "devserver/analysis/chart_plan.h"

namespace devserver::analysis {

// A Vega-Lite v6 chart drawing an aggregation: its values inline (only the
// aggregated rows or the sampled points), Spanish axis and legend titles, the width of
// its container.
nlohmann::json vega_lite_chart(const ChartPlan& plan, const std::string& measure,
                               const Aggregation& aggregation);

// The mark's name as Vega-Lite writes it: "bar", "line", "area", "arc", "point", "rect".
std::string mark_name(Mark mark);

}  // namespace devserver::analysis
