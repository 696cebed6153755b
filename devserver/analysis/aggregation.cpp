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

const nlohmann::json& field_of(const nlohmann::json& row, const std::string& field) {
    static const nlohmann::json none;
    const auto it = row.find(field);
    return it == row.end() ? none : *it;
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
    const auto span = last_day - first_day;
    if (span <= 62) {
        return TimeUnit::kDay;
    }
    return span <= 3 * 366 ? TimeUnit::kMonth : TimeUnit::kYear;
}

// The group or series label of a row: none when the row has no value for it.
struct Labeller {
    const Grouping* grouping = nullptr;
    bool serials = false;
    TimeUnit unit = TimeUnit::kMonth;

    std::optional<std::string> label(const nlohmann::json& row) const {
        const auto& value = field_of(row, grouping->field);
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

bool in_year(const ChartPlan& plan, const nlohmann::json& row, bool serials) {
    if (!plan.year) {
        return true;
    }
    const auto day = day_of(field_of(row, plan.year_field), serials);
    return day && day->year == *plan.year;
}

std::optional<double> number_of(const nlohmann::json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<TimeUnit> resolve_unit(const Grouping& grouping, bool serials,
                                     const std::vector<nlohmann::json>& rows) {
    if (!grouping.time) {
        return std::nullopt;
    }
    if (grouping.unit) {
        return grouping.unit;
    }
    long long first = std::numeric_limits<long long>::max();
    long long last = std::numeric_limits<long long>::min();
    for (const auto& row : rows) {
        if (const auto day = day_of(field_of(row, grouping.field), serials)) {
            const auto days = days_from_civil(day->year, day->month, day->day);
            first = std::min(first, days);
            last = std::max(last, days);
        }
    }
    return first <= last ? unit_for_span(first, last) : TimeUnit::kMonth;
}

}  // namespace

Aggregation aggregate(const ChartPlan& plan, const std::string& measure,
                      const std::vector<nlohmann::json>& rows) {
    Aggregation out;
    const bool year_serials = plan.year ? date_serials(plan, plan.year_field) : false;
    Labeller group;
    Labeller series;
    if (plan.group) {
        group.grouping = &*plan.group;
        group.serials = date_serials(plan, plan.group->field);
        out.unit = resolve_unit(*plan.group, group.serials, rows);
        group.unit = out.unit.value_or(TimeUnit::kMonth);
    }
    if (plan.series) {
        series.grouping = &*plan.series;
        series.serials = date_serials(plan, plan.series->field);
        series.unit = resolve_unit(*plan.series, series.serials, rows).value_or(TimeUnit::kMonth);
    }
    const bool counting = plan.aggregate == Aggregate::kCount || measure.empty();

    // Group label -> series label -> accumulator; the labels are few, the rows many.
    std::unordered_map<std::string, std::map<std::string, Accumulator>> cells;
    bool negative = false;
    for (const auto& row : rows) {
        if (!in_year(plan, row, year_serials)) {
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
            const auto number = number_of(field_of(row, measure));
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
        Accumulator all;
        for (const auto& [series_label, cell] : by_series) {
            all.sum += cell.sum;
            all.count += cell.count;
            all.min = std::min(all.min, cell.min);
            all.max = std::max(all.max, cell.max);
            series_totals[series_label] += cell.result(how);
        }
        whole += all.sum;
        groups.push_back({label, all.result(how), &by_series});
    }
    out.groups = groups.size();
    if (!negative && (how == Aggregate::kSum || how == Aggregate::kCount)) {
        out.whole = whole;
    }

    const bool time = plan.group && plan.group->time;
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

Aggregation scatter_points(const ChartPlan& plan, const std::vector<nlohmann::json>& rows) {
    Aggregation out;
    if (plan.measures.size() < 2) {
        return out;
    }
    const bool year_serials = plan.year ? date_serials(plan, plan.year_field) : false;
    const bool coloured = plan.group && !plan.group->time;
    std::vector<ScatterPoint> all;
    for (const auto& row : rows) {
        if (!in_year(plan, row, year_serials)) {
            continue;
        }
        const auto x = number_of(field_of(row, plan.measures[0]));
        const auto y = number_of(field_of(row, plan.measures[1]));
        if (!x || !y) {
            continue;
        }
        std::string series;
        if (coloured) {
            const auto& value = field_of(row, plan.group->field);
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
        out.points.push_back(all[i * all.size() / kMaxPoints]);
    }
    return out;
}

}  // namespace devserver::analysis
