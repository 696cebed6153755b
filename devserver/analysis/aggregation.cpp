/*
 * Turns the rows read for a chart plan into the values to draw. fields_of() names the columns, the
 * caller fills a FieldRows with them in that order, and aggregate() or scatter_points() works from
 * it without changing it. aggregate() passes over the rows once, filling one accumulator per group
 * and series label, then merges, orders and cuts the groups and caps the series. scatter_points()
 * keeps one point per usable row and samples them when there are too many. Both apply the same
 * year filter and number rules.
 */
#include "devserver/analysis/aggregation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "devserver/workbooks/excel_dates.h"
#include "devserver/workbooks/workbook.h"

namespace devserver::analysis {

namespace {

// Running totals of one cell. The infinities let the first value become both min and max; cells
// are created by adding a value, so they do not reach a chart. Counting adds 1 per row, which is
// why kCount reads sum rather than count.
struct Accumulator {
    double sum = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    std::size_t count = 0;

    void add(double value) {
        sum += value;
        min = std::min(min, value);
        max = std::max(max, value);
        ++count;
    }
    double result(Aggregate aggregate) const {
        switch (aggregate) {
            case Aggregate::kMean:
                return count > 0 ? sum / static_cast<double>(count) : 0;
            case Aggregate::kMin:
                return min;
            case Aggregate::kMax:
                return max;
            case Aggregate::kSum:
            case Aggregate::kCount:
                return sum;
        }
        return sum;
    }
};

using Row = std::vector<nlohmann::json>;

// A column that was not read has index fields.size(), past the end of a row as wide as the fields,
// and so reads as null, as does a short row. The static null keeps the returned reference valid.
const nlohmann::json& value_at(const Row& row, std::size_t index) {
    static const nlohmann::json none;
    return index < row.size() ? row[index] : none;
}

std::string category_text(const nlohmann::json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? "Sí" : "No";
    }
    return value_text(value);
}

bool date_serials(const ChartPlan& plan, const std::string& field) {
    const auto* profile = plan.entity->field(field);
    return profile != nullptr && (profile->serial_days || profile->numeric);
}

// "por fecha" without a unit: days for a couple of months of data, months for a few
// years, years beyond.
TimeUnit unit_for_span(long long first_day, long long last_day) {
    // Both limits are inclusive: 1 January to 4 March 2023 is 62 days and stays in days, one day
    // more gives months, and months last up to 1098 days.
    const auto span = last_day - first_day;
    if (span <= 62) {
        return TimeUnit::kDay;
    }
    return span <= 3 * 366 ? TimeUnit::kMonth : TimeUnit::kYear;
}

// The group or series label of a row: none when the row has no value for it.
struct Labeller {
    const Grouping* grouping = nullptr;
    std::size_t column = 0;
    bool serials = false;
    TimeUnit unit = TimeUnit::kMonth;

    std::optional<std::string> label(const Row& row) const {
        const auto& value = value_at(row, column);
        if (value.is_null()) {
            return std::nullopt;
        }
        if (!grouping->time) {
            return category_text(value);
        }
        const auto day = day_of(value, serials);
        if (!day) {
            return std::nullopt;
        }
        return bucket_of(*day, unit);
    }
};

bool in_year(const ChartPlan& plan, const Row& row, std::size_t column, bool serials) {
    if (!plan.year) {
        return true;
    }
    const auto day = day_of(value_at(row, column), serials);
    return day && day->year == *plan.year;
}

// Text is not parsed even when it looks like a number, so such rows drop out of sums and scatters;
// so do NaN and infinities, which would spoil a whole group.
std::optional<double> number_of(const nlohmann::json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<TimeUnit> resolve_unit(const Grouping& grouping, bool serials, const FieldRows& data) {
    if (!grouping.time) {
        return std::nullopt;
    }
    if (grouping.unit) {
        return grouping.unit;
    }
    // The bounds start crossed, so first <= last holds only after a date was found; with none the
    // unit is months. Rows of every year count towards the span, because the year filter is not
    // applied here.
    long long first = std::numeric_limits<long long>::max();
    long long last = std::numeric_limits<long long>::min();
    const auto column = data.index(grouping.field);
    for (const auto& row : data.rows) {
        if (const auto day = day_of(value_at(row, column), serials)) {
            const auto days = days_from_civil(day->year, day->month, day->day);
            first = std::min(first, days);
            last = std::max(last, days);
        }
    }
    return first <= last ? unit_for_span(first, last) : TimeUnit::kMonth;
}

}  // namespace

std::size_t FieldRows::index(const std::string& field) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == field) {
            return i;
        }
    }
    return fields.size();
}

std::vector<std::string> fields_of(const ChartPlan& plan) {
    std::vector<std::string> out;
    // A field used twice, such as a date that is both the group and the year's field, is read
    // once; index() then finds the same column for both.
    const auto add = [&](const std::string& field) {
        if (!field.empty() && std::find(out.begin(), out.end(), field) == out.end()) {
            out.push_back(field);
        }
    };
    if (plan.group) {
        add(plan.group->field);
    }
    if (plan.series) {
        add(plan.series->field);
    }
    if (plan.year) {
        add(plan.year_field);
    }
    for (const auto& measure : plan.measures) {
        add(measure);
    }
    return out;
}

Aggregation aggregate(const ChartPlan& plan, const std::string& measure, const FieldRows& data) {
    Aggregation out;
    const bool year_serials = plan.year ? date_serials(plan, plan.year_field) : false;
    const auto year_column = data.index(plan.year_field);
    const auto measure_column = data.index(measure);
    Labeller group;
    Labeller series;
    if (plan.group) {
        group.grouping = &*plan.group;
        group.column = data.index(plan.group->field);
        group.serials = date_serials(plan, plan.group->field);
        out.unit = resolve_unit(*plan.group, group.serials, data);
        group.unit = out.unit.value_or(TimeUnit::kMonth);
    }
    if (plan.series) {
        series.grouping = &*plan.series;
        series.column = data.index(plan.series->field);
        series.serials = date_serials(plan, plan.series->field);
        series.unit = resolve_unit(*plan.series, series.serials, data).value_or(TimeUnit::kMonth);
    }
    // An empty measure counts rows whatever aggregate the plan names, and counting skips the
    // number check below, so a row with a blank measure still counts.
    const bool counting = plan.aggregate == Aggregate::kCount || measure.empty();

    // Group label -> series label -> accumulator; the labels are few, the rows many.
    std::unordered_map<std::string, std::map<std::string, Accumulator>> cells;
    bool negative = false;
    for (const auto& row : data.rows) {
        if (!in_year(plan, row, year_column, year_serials)) {
            continue;
        }
        std::string group_label = "Total";
        if (group.grouping != nullptr) {
            auto label = group.label(row);
            if (!label) {
                continue;
            }
            group_label = std::move(*label);
        }
        std::string series_label;
        if (series.grouping != nullptr) {
            auto label = series.label(row);
            if (!label) {
                continue;
            }
            series_label = std::move(*label);
        }
        double value = 1;
        if (!counting) {
            const auto number = number_of(value_at(row, measure_column));
            if (!number) {
                continue;
            }
            value = *number;
        }
        negative = negative || value < 0;
        cells[group_label][series_label].add(value);
        ++out.rows_used;
    }

    const auto how = counting ? Aggregate::kCount : plan.aggregate;
    struct Group {
        std::string label;
        double value = 0;  // the group's aggregate over every series: what orders it
        std::map<std::string, Accumulator>* series = nullptr;
    };
    std::vector<Group> groups;
    std::map<std::string, double> series_totals;
    double whole = 0;
    for (auto& [label, by_series] : cells) {
        // The group's own value is rebuilt from the cells' sums and counts, not from their
        // results: 10 and 20 in one series and 60 in another give a mean of 90 / 3 = 30, where
        // averaging the two means would give 37.5.
        Accumulator all;
        for (const auto& [series_label, cell] : by_series) {
            all.sum += cell.sum;
            all.count += cell.count;
            all.min = std::min(all.min, cell.min);
            all.max = std::max(all.max, cell.max);
            series_totals[series_label] += cell.result(how);
        }
        whole += all.sum;
        // The pointer into cells stays valid because cells is not touched again.
        groups.push_back({label, all.result(how), &by_series});
    }
    out.groups = groups.size();
    // Shares need parts that add up to the whole, so a single negative value or a mean, minimum or
    // maximum leaves it unset. It is taken before the cut below, so shares refer to the groups
    // left out as well.
    if (!negative && (how == Aggregate::kSum || how == Aggregate::kCount)) {
        out.whole = whole;
    }

    const bool time = plan.group && plan.group->time;
    // Periods are ordered by label as text, which is time order for labels such as 2024-03, and
    // are neither limited nor capped, so the axis has no cut end.
    if (time) {
        std::sort(groups.begin(), groups.end(),
                  [](const Group& a, const Group& b) { return a.label < b.label; });
    } else {
        std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
            if (a.value != b.value) {
                return plan.lowest ? a.value < b.value : a.value > b.value;
            }
            return a.label < b.label;
        });
        // The request's limit can lower the cap but not raise it: the 12 best in a pie still show
        // 8.
        std::size_t keep = plan.mark == Mark::kArc ? kMaxSlices : kMaxCategories;
        if (plan.limit) {
            keep = std::min(keep, *plan.limit);
        }
        if (groups.size() > keep) {
            groups.resize(keep);
        }
    }
    out.shown_groups = groups.size();

    // Series: the largest ones keep their colour.
    std::vector<std::pair<std::string, double>> ranked(series_totals.begin(), series_totals.end());
    // Equal totals keep the label order of the map. Totals cover the groups cut above too, so a
    // series' rank does not depend on the limit.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::map<std::string, bool> shown_series;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        shown_series[ranked[i].first] = i < kMaxSeries;
    }
    out.dropped_series = ranked.size() > kMaxSeries ? ranked.size() - kMaxSeries : 0;

    for (const auto& group_entry : groups) {
        if (!plan.series) {
            out.rows.push_back({group_entry.label, "", group_entry.value});
            continue;
        }
        for (const auto& [series_label, cell] : *group_entry.series) {
            if (shown_series[series_label]) {
                out.rows.push_back({group_entry.label, series_label, cell.result(how)});
            }
        }
    }
    return out;
}

Aggregation scatter_points(const ChartPlan& plan, const FieldRows& data) {
    Aggregation out;
    if (plan.measures.size() < 2) {
        return out;
    }
    const bool year_serials = plan.year ? date_serials(plan, plan.year_field) : false;
    const auto year_column = data.index(plan.year_field);
    const auto x_column = data.index(plan.measures[0]);
    const auto y_column = data.index(plan.measures[1]);
    const bool coloured = plan.group && !plan.group->time;
    const auto colour_column = coloured ? data.index(plan.group->field) : data.fields.size();
    std::vector<ScatterPoint> all;
    for (const auto& row : data.rows) {
        if (!in_year(plan, row, year_column, year_serials)) {
            continue;
        }
        const auto x = number_of(value_at(row, x_column));
        const auto y = number_of(value_at(row, y_column));
        if (!x || !y) {
            continue;
        }
        std::string series;
        if (coloured) {
            const auto& value = value_at(row, colour_column);
            // A point without a category is kept with an empty series, unlike aggregate(), which
            // drops such rows.
            series = value.is_null() ? "" : category_text(value);
        }
        all.push_back({*x, *y, std::move(series)});
    }
    out.point_rows = all.size();
    out.rows_used = all.size();
    if (all.size() <= kMaxPoints) {
        out.points = std::move(all);
        return out;
    }
    // An even sample across the load order, so no period of the data is favoured.
    out.points.reserve(kMaxPoints);
    for (std::size_t i = 0; i < kMaxPoints; ++i) {
        // Multiplying before dividing spreads the picks: with 1250 points the indexes run 0, 2, 5,
        // 7 and end at 1247, so they stay in range and do not repeat.
        out.points.push_back(all[i * all.size() / kMaxPoints]);
    }
    return out;
}

}  // namespace devserver::analysis
