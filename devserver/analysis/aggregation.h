#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/analysis/chart_plan.h"

namespace devserver::analysis {

// The fields a chart needs, row by row: `rows[r][i]` is the value of `fields[i]`.
struct FieldRows {
    std::vector<std::string> fields;
    std::vector<std::vector<nlohmann::json>> rows;

    // Position of a field; fields.size() when it was not read.
    std::size_t index(const std::string& field) const;
};

// The fields a plan reads: its groupings, filters, the period's date field and its measures.
std::vector<std::string> fields_of(const ChartPlan& plan);

// One value of the chart: a group (a category or a period such as "2024-03"), the
// series it belongs to when there is a second grouping, and the aggregate.
struct AggregateRow {
    std::string group;
    std::string series;
    double value = 0;   // what is drawn: the aggregate, or its share in percent
    double amount = 0;  // the aggregate itself
};

struct ScatterPoint {
    double x = 0;
    double y = 0;
    std::string series;
};

struct Aggregation {
    std::vector<AggregateRow> rows;  // in drawing order
    std::optional<TimeUnit> unit;    // the periods' unit when the group is time
    std::size_t groups = 0;          // distinct groups before any limit or cap
    std::size_t shown_groups = 0;    // after them
    std::size_t dropped_series = 0;  // series left out to keep the colours readable
    std::size_t rows_used = 0;       // rows that reached an aggregate
    // The sum over every group, when shares of it mean something (sums and counts of
    // values that are never negative).
    std::optional<double> whole;
    std::vector<ScatterPoint> points;
    std::size_t point_rows = 0;  // rows with both values, before sampling
    // Pearson's correlation over every row with both values, not only the points drawn.
    std::optional<double> correlation;
    // Groups summed up as "Otros" at the end of a pie, and what was kept of them.
    std::size_t other_groups = 0;
    // The period the rows were kept to, and the compared ones, as the reply says them
    // ("últimos 6 meses (de noviembre de 2025 a abril de 2026)").
    std::string period_label;
    std::vector<std::string> compared_labels;
    // The compared periods as the chart's series name them, and their first days.
    std::vector<std::string> compared_series;
    std::vector<long long> compared_starts;
    // Periods without rows drawn as zero.
    std::size_t filled_gaps = 0;
};

// Most categories a chart shows; the rest are left out (and said so).
constexpr std::size_t kMaxCategories = 25;
constexpr std::size_t kMaxSlices = 8;
constexpr std::size_t kMaxSeries = 10;
constexpr std::size_t kMaxPoints = 500;
// The label of the slice holding a pie's smaller groups.
constexpr const char* kOthers = "Otros";

// Aggregates one measure (none: counting) of the entity's rows as the plan says.
Aggregation aggregate(const ChartPlan& plan, const std::string& measure, const FieldRows& data);

// Both measures of a scatter plan, one point per row, evenly sampled down to kMaxPoints.
Aggregation scatter_points(const ChartPlan& plan, const FieldRows& data);

}  // namespace devserver::analysis
