#pragma once

#include <string>

#include "devserver/analysis/aggregation.h"
#include "devserver/analysis/chart_plan.h"

namespace devserver::analysis {

// The first line of every reply: what was understood, in one short Spanish sentence.
// "Suma de Importe por Región, solo 2026, los 5 mayores."
std::string understood_line(const ChartPlan& plan, const std::string& measure,
                            const Aggregation& aggregation);

}  // namespace devserver::analysis
