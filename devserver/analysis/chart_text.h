#pragma once

#include <string>

#include "devserver/analysis/aggregation.h"
#include "devserver/analysis/chart_plan.h"

namespace devserver::analysis {

// The Spanish words of a chart: titles of its axes, its title, what it shows, and the
// finding the reply leads with.

// "Total (suma)", "Precio (promedio)", "Registros (conteo)".
std::string measure_title(const ChartPlan& plan, const std::string& measure);
// "Mes", "Año", "Día" for periods; the field's name otherwise.
std::string group_title(const Grouping& grouping, const Aggregation& aggregation);

// "Total por Producto", "Evolución de Total por mes", "Registros de Ventas por Región".
std::string chart_title(const ChartPlan& plan, const std::string& measure, const Aggregation& aggregation);

// What is measured and how: the aggregate, the grouping, the order, what was left out.
std::string chart_explanation(const ChartPlan& plan, const std::string& measure,
                              const Aggregation& aggregation);

// The main finding in one or two sentences; empty when the aggregation holds nothing.
std::string chart_finding(const ChartPlan& plan, const std::string& measure, const Aggregation& aggregation);

}  // namespace devserver::analysis
