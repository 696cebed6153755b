#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/analysis/date_values.h"
#include "devserver/analysis/field_roles.h"

namespace devserver::analysis {

// What a request asks for, read by rules from its Spanish words: one entity, what to
// measure, how to group, which rows, which chart.

enum class Aggregate { kSum, kMean, kCount, kMin, kMax };
enum class Mark { kBar, kLine, kArea, kArc, kPoint, kRect };

struct Grouping {
    std::string field;
    bool time = false;
    // None for "por fecha": the span of the data picks days, months or years.
    std::optional<TimeUnit> unit;
};

struct ChartPlan {
    const EntityProfile* entity = nullptr;
    Aggregate aggregate = Aggregate::kSum;
    // The numeric fields to aggregate, one chart each; empty means counting rows.
    std::vector<std::string> measures;
    std::optional<Grouping> group;   // the axis (or the slices)
    std::optional<Grouping> series;  // a second grouping, drawn as colours
    std::optional<int> year;         // only rows whose date falls in this year
    std::string year_field;          // the date field the year is read from
    std::optional<std::size_t> limit;
    bool lowest = false;  // the limit keeps the lowest values
    Mark mark = Mark::kBar;
    bool mark_asked = false;
    // Scatter: two numeric fields, one point per row (or per group when grouped).
    bool scatter = false;
    // Folded words that stood after "por" and name nothing of the entity ("por región"
    // on a table without regions): the reply says the chart is grouped otherwise.
    std::vector<std::string> unknown_groups;
};

// None when the request names nothing of the tenant's data and asks for nothing a
// default could answer ("hola", "clima de mañana").
std::optional<ChartPlan> read_chart_request(std::string_view request,
                                            const std::vector<EntityProfile>& entities);

}  // namespace devserver::analysis
