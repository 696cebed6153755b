#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "devserver/analysis/date_values.h"
#include "devserver/analysis/field_roles.h"

namespace devserver::analysis {

// A chart query: one entity, what to measure, how to group, which rows, which chart.
// The request reader fills it from Spanish words; dashboards fill it from templates.

enum class Aggregate { kSum, kMean, kCount, kMin, kMax };
enum class Mark { kBar, kLine, kArea, kArc, kPoint, kRect, kText };

struct Grouping {
    std::string field;
    bool time = false;
    // None for "por fecha": the span of the data picks days, months or years.
    std::optional<TimeUnit> unit;
};

// Rows whose text field holds (or, excluding, does not hold) one of the values.
struct ValueFilter {
    std::string field;
    std::vector<std::string> values;  // as the data writes them
    bool exclude = false;
};

// A stretch of time: fixed days, or periods counted back from the data's last day.
struct Period {
    // Fixed: both days included (days since 1970-01-01).
    std::optional<long long> first;
    std::optional<long long> last;
    // Relative: `count` periods of `unit` ending `back` periods before the one that holds
    // the data's last day ("últimos 6 meses": 6, 0; "el año pasado": 1, 1).
    std::optional<TimeUnit> unit;
    int count = 1;
    int back = 0;
    // Months named without a year ("en marzo", "de enero a junio"): those of the data's
    // last year that reaches them.
    unsigned month_from = 0;
    unsigned month_to = 0;
    std::string label;  // as the reply says it: "2026", "de enero a junio de 2026"
};

struct ChartPlan {
    const EntityProfile* entity = nullptr;
    Aggregate aggregate = Aggregate::kSum;
    // The numeric fields to aggregate, one chart each; empty means counting rows.
    std::vector<std::string> measures;
    std::optional<Grouping> group;   // the axis (or the slices)
    std::optional<Grouping> series;  // a second grouping, drawn as colours
    std::vector<ValueFilter> filters;
    // Only rows whose `period_field` falls in `period`.
    std::optional<Period> period;
    std::string period_field;
    // Periods drawn against each other ("2025 contra 2026"): each is a series.
    std::vector<Period> compared;
    std::optional<std::size_t> limit;
    bool lowest = false;  // the limit keeps the lowest values
    Mark mark = Mark::kBar;
    bool mark_asked = false;
    // Scatter: two numeric fields, one point per row (or per group when grouped).
    bool scatter = false;
    // Each group's part of the whole, in percent.
    bool share = false;
    // Periods without rows are drawn as zero (sums and counts along time).
    bool fill_gaps = false;
    // Values of the filtered field drawn against each other ("Lima vs Cusco").
    bool compare_values = false;
    // Words of the request that were not used, said in the reply: "No encontré «Lima»
    // en Región; muestro todas las regiones."
    std::vector<std::string> notes;
    // Folded words that stood after "por" and name nothing of the entity.
    std::vector<std::string> unknown_groups;
    // Why nothing is drawn: the request needs something the data does not have, and any
    // chart would answer another question.
    std::string refusal;
};

}  // namespace devserver::analysis
