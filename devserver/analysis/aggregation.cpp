/*
 * Turns rows of JSON values into what a chart draws. Both entry points first build a RowFilter,
 * which resolves the plan's periods against the data, writes their labels into the result and then
 * decides row by row what is kept. aggregate() sorts the kept rows into cells by group and series
 * label, merges the cells into groups, orders, fills or caps them, and flattens them into rows.
 * scatter_points() keeps one point per row instead and thins them out at the end. A field that was
 * not read behaves as a column of nulls.
 */
#include "devserver/analysis/aggregation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "devserver/analysis/spanish_text.h"
#include "devserver/analysis/time_phrases.h"
#include "devserver/workbooks/excel_dates.h"

namespace devserver::analysis {

namespace {

// Running figures of one cell. Cells can be merged without losing anything because the mean is
// only worked out at the end: a cell holding 10 and one holding 20 and 30 merge to 60 over 3 rows,
// a mean of 20, where averaging the two means would give 17.5. Until a value is added, min and max
// are infinities, so check count before drawing them.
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
    void merge(const Accumulator& other) {
        sum += other.sum;
        count += other.count;
        min = std::min(min, other.min);
        max = std::max(max, other.max);
    }
    // A count is returned as the sum because counting adds the value 1 for each row. The mean of
    // no rows is 0.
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

// Reads past the end of a row give a shared null, so the fields.size() that FieldRows::index
// returns for an absent field needs no check by the callers. The result is a reference into the
// row and lives only as long as it does.
const nlohmann::json& value_at(const Row& row, std::size_t index) {
    static const nlohmann::json none;
    return index < row.size() ? row[index] : none;
}

// The flag passed to day_of for this field: set when its profile marks serial days or is merely
// numeric. A field without a profile gives false.
bool date_serials(const ChartPlan& plan, const std::string& field) {
    const auto* profile = plan.entity != nullptr ? plan.entity->field(field) : nullptr;
    return profile != nullptr && (profile->serial_days || profile->numeric);
}

// "por fecha" without a unit: days for a couple of months of data, months for a few
// years, years beyond.
TimeUnit unit_for_span(long long first_day, long long last_day) {
    // The difference leaves out one end: 1 January to 4 March of a common year is 62, still drawn
    // by days although it touches 63 of them. The limit for months is 1098 days.
    const auto span = last_day - first_day;
    if (span <= 62) {
        return TimeUnit::kDay;
    }
    return span <= 3 * 366 ? TimeUnit::kMonth : TimeUnit::kYear;
}

// Starts inverted, first above last, so that empty() holds until a day is added and the first day
// sets both ends. An empty span's ends are not days and must not be used as such.
struct Span {
    long long first = std::numeric_limits<long long>::max();
    long long last = std::numeric_limits<long long>::min();
    bool empty() const { return first > last; }
};

// Scans every row, before any filter is applied, and passes over values that day_of cannot read as
// a day.
Span span_of(const FieldRows& data, const std::string& field, bool serials) {
    Span span;
    const auto column = data.index(field);
    for (const auto& row : data.rows) {
        if (const auto day = day_of(value_at(row, column), serials)) {
            const auto days = day_number(*day);
            span.first = std::min(span.first, days);
            span.last = std::max(span.last, days);
        }
    }
    return span;
}

// The group or series label of a row: none when the row has no value for it.
struct Labeller {
    const Grouping* grouping = nullptr;
    std::size_t column = 0;
    bool serials = false;
    TimeUnit unit = TimeUnit::kMonth;
    // Periods compared against each other line up by their place in the year: "03" is
    // March of each of them, "T2" the second quarter.
    bool within_year = false;

    // A time value that cannot be read as a day gives no label, just as null does, and aggregate()
    // then skips the row.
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
        // Dropping the first five characters removes the year and its dash: "2024-03" becomes
        // "03". Any unit other than the quarter is cut to months here, and aggregate() reports the
        // same unit in out.unit, so the two must change together.
        if (within_year) {
            auto bucket = bucket_of(*day, unit == TimeUnit::kQuarter ? TimeUnit::kQuarter : TimeUnit::kMonth);
            return bucket.substr(5);
        }
        return bucket_of(*day, unit);
    }
};

// Only JSON numbers count: text that looks like a number gives none, and so do infinities and NaN,
// which would spoil every sum they reached.
std::optional<double> number_of(const nlohmann::json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

// A unit named by the plan wins; otherwise the length of the whole column's span decides, and
// months are used when it holds no readable day. None means the grouping is not by time.
std::optional<TimeUnit> resolve_unit(const Grouping& grouping, bool serials, const FieldRows& data) {
    if (!grouping.time) {
        return std::nullopt;
    }
    if (grouping.unit) {
        return grouping.unit;
    }
    const auto span = span_of(data, grouping.field, serials);
    return span.empty() ? TimeUnit::kMonth : unit_for_span(span.first, span.last);
}

// The filters, the period and the compared periods, resolved against the data.
class RowFilter {
public:
    // Keeps a reference to the plan, which must outlive the filter. columns_ runs parallel to
    // plan.filters, and keeps() walks both with one index.
    RowFilter(const ChartPlan& plan, const FieldRows& data, Aggregation& out) : plan_(plan) {
        for (const auto& filter : plan.filters) {
            columns_.push_back(data.index(filter.field));
        }
        if (plan.period || !plan.compared.empty()) {
            serials_ = date_serials(plan, plan.period_field);
            date_column_ = data.index(plan.period_field);
            const auto span = span_of(data, plan.period_field, serials_);
            // Periods are resolved against the latest day found in the data, not today's date.
            // With no readable day, 0 stands in for it.
            const auto last = span.empty() ? 0 : span.last;
            if (plan.period) {
                period_ = resolve(*plan.period, last);
                out.period_label = resolved_label(*plan.period, *period_);
            }
            // compared_ and labels_ grow in step, since keeps() uses the position of the matching
            // period to pick its label. The three lists in the result follow the same order.
            for (const auto& period : plan.compared) {
                const auto days = resolve(period, last);
                compared_.push_back(days);
                labels_.push_back(short_label(period, days));
                out.compared_labels.push_back(resolved_label(period, days));
                out.compared_series.push_back(labels_.back());
                out.compared_starts.push_back(days.first);
            }
        }
    }

    // Whether the row is kept; `series` is set to the compared period it falls in.
    bool keeps(const Row& row, std::string& series) const {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const auto& value = value_at(row, columns_[i]);
            const auto& filter = plan_.filters[i];
            // A null is never listed, so it fails a filter that includes values and passes one
            // that excludes them.
            const bool listed = !value.is_null() && std::find(filter.values.begin(), filter.values.end(),
                                                              category_text(value)) != filter.values.end();
            // One test serves both kinds of filter: an including one rejects the row when its
            // value is not listed, an excluding one when it is. All the filters must pass.
            if (listed == filter.exclude) {
                return false;
            }
        }
        if (!period_ && compared_.empty()) {
            return true;
        }
        // Once a period is in play, a row without a readable date cannot be placed and is dropped.
        const auto day = day_of(value_at(row, date_column_), serials_);
        if (!day) {
            return false;
        }
        const auto days = day_number(*day);
        if (period_ && (days < period_->first || days > period_->last)) {
            return false;
        }
        if (compared_.empty()) {
            return true;
        }
        // Both ends are inclusive. The first period that holds the day takes the row, so
        // overlapping periods never count it twice.
        for (std::size_t i = 0; i < compared_.size(); ++i) {
            if (days >= compared_[i].first && days <= compared_[i].last) {
                series = labels_[i];
                return true;
            }
        }
        return false;
    }

    const std::vector<std::string>& labels() const { return labels_; }

private:
    // A compared period as a legend names it: "2025", "marzo de 2026", "de enero a junio de 2026".
    static std::string short_label(const Period& period, const Days& days) {
        // A period with both ends given keeps the label it came with; the others are named from
        // the days they resolved to.
        if (period.first && period.last) {
            return period.label;
        }
        const auto first = day_from_number(days.first);
        const auto last = day_from_number(days.last);
        if (period.unit == TimeUnit::kYear && period.count == 1) {
            return std::to_string(first.year);
        }
        if (first.year == last.year && first.month == last.month) {
            return month_name(first.month) + " de " + std::to_string(first.year);
        }
        return resolved_label(period, days);
    }

    const ChartPlan& plan_;
    std::vector<std::size_t> columns_;
    bool serials_ = false;
    std::size_t date_column_ = 0;
    std::optional<Days> period_;
    std::vector<Days> compared_;
    std::vector<std::string> labels_;
};

// The buckets from the first to the last, each one: a month without rows is a month.
std::vector<std::string> every_bucket(const std::string& first, const std::string& last, TimeUnit unit) {
    std::vector<std::string> out;
    // Labels go through the first day of their bucket to become days that can be stepped. If
    // either cannot be read, the list is empty.
    const auto start = day_of(nlohmann::json(bucket_start(first)), false);
    const auto end = day_of(nlohmann::json(bucket_start(last)), false);
    if (!start || !end) {
        return out;
    }
    auto day = *start;
    // The guard bounds the list at 5000 buckets, whatever the distance between the two ends.
    for (std::size_t guard = 0; guard < 5000; ++guard) {
        const auto bucket = bucket_of(day, unit);
        out.push_back(bucket);
        // Labels are compared as text, which works because the year comes first and the parts have
        // fixed width. Using >= rather than == also ends the loop if a step passes the last
        // bucket.
        if (bucket >= last) {
            break;
        }
        day = day_from_number(period_after(day, unit));
    }
    return out;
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
    // A field with several uses, say as group and as filter, is read once, and empty names are
    // skipped. Positions follow the order of first use, so look them up with FieldRows::index.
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
    for (const auto& filter : plan.filters) {
        add(filter.field);
    }
    if (plan.period || !plan.compared.empty()) {
        add(plan.period_field);
    }
    for (const auto& measure : plan.measures) {
        add(measure);
    }
    return out;
}

// An empty measure counts rows whatever aggregate the plan names. The filter comes first because
// its constructor fills the period labels in the result, and these are there even when no row is
// kept: the reply for an empty chart uses them.
Aggregation aggregate(const ChartPlan& plan, const std::string& measure, const FieldRows& data) {
    Aggregation out;
    const RowFilter filter(plan, data, out);
    const bool comparing = !plan.compared.empty();
    const auto measure_column = data.index(measure);
    Labeller group;
    Labeller series;
    if (plan.group) {
        group.grouping = &*plan.group;
        group.column = data.index(plan.group->field);
        group.serials = date_serials(plan, plan.group->field);
        // The unit comes from all the rows, not just those the filters keep, so narrowing a
        // request by category does not change its time axis.
        out.unit = resolve_unit(*plan.group, group.serials, data);
        group.unit = out.unit.value_or(TimeUnit::kMonth);
        group.within_year = comparing && plan.group->time;
        if (group.within_year) {
            out.unit = group.unit == TimeUnit::kQuarter ? TimeUnit::kQuarter : TimeUnit::kMonth;
        }
    }
    // Compared periods take precedence over the plan's own series, which is then not read at all.
    if (plan.series && !comparing) {
        series.grouping = &*plan.series;
        series.column = data.index(plan.series->field);
        series.serials = date_serials(plan, plan.series->field);
        series.unit = resolve_unit(*plan.series, series.serials, data).value_or(TimeUnit::kMonth);
    }
    const bool counting = plan.aggregate == Aggregate::kCount || measure.empty();
    // Compared periods are the colours when something else is the axis, else the axis.
    const bool periods_as_series = comparing && plan.group.has_value();
    const bool periods_as_groups = comparing && !plan.group;

    // Group label -> series label -> accumulator; the labels are few, the rows many.
    std::unordered_map<std::string, std::map<std::string, Accumulator>> cells;
    bool negative = false;
    for (const auto& row : data.rows) {
        std::string period;
        if (!filter.keeps(row, period)) {
            continue;
        }
        // With neither a grouping nor compared periods, every row falls in the single group
        // "Total".
        std::string group_label = periods_as_groups ? period : "Total";
        if (group.grouping != nullptr) {
            auto label = group.label(row);
            if (!label) {
                continue;
            }
            group_label = std::move(*label);
        }
        std::string series_label = periods_as_series ? period : std::string();
        if (series.grouping != nullptr) {
            auto label = series.label(row);
            if (!label) {
                continue;
            }
            series_label = std::move(*label);
        }
        double value = 1;
        if (!counting) {
            // Rows without a usable number are left out altogether, so they do not pull a mean
            // down or add to rows_used. Counting never looks at the measure.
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
    const bool additive = how == Aggregate::kSum || how == Aggregate::kCount;
    struct Group {
        std::string label;
        Accumulator all;
        double value = 0;  // the group's aggregate over every series: what orders it
        std::map<std::string, Accumulator> series;
    };
    std::vector<Group> groups;
    std::map<std::string, double> series_totals;
    double whole = 0;
    for (auto& [label, by_series] : cells) {
        Group entry{label, {}, 0, std::move(by_series)};
        for (const auto& [series_label, cell] : entry.series) {
            entry.all.merge(cell);
            // Adds up the results of each group, so for a mean this is a sum of means. It serves
            // only to rank the series and is never drawn.
            series_totals[series_label] += cell.result(how);
        }
        whole += entry.all.sum;
        entry.value = entry.all.result(how);
        groups.push_back(std::move(entry));
    }
    out.groups = groups.size();
    // Left unset for means and extremes, and once any kept value is negative, because parts could
    // then exceed the whole. Without it, share() below passes amounts through unchanged.
    if (!negative && additive) {
        out.whole = whole;
    }

    const bool time = plan.group && plan.group->time;
    if (time || periods_as_groups) {
        std::sort(groups.begin(), groups.end(),
                  [](const Group& a, const Group& b) { return a.label < b.label; });
        if (periods_as_groups) {
            // In the order the request named them.
            const auto& order = filter.labels();
            const auto rank = [&](const std::string& label) {
                return std::find(order.begin(), order.end(), label) - order.begin();
            };
            // Each label here came from the filter's own list, so rank always finds it.
            std::sort(groups.begin(), groups.end(),
                      [&](const Group& a, const Group& b) { return rank(a.label) < rank(b.label); });
        }
        // Labels cut to their place in the year cannot be turned back into dates, so compared
        // periods are not filled. A single group has no gap to fill.
        if (time && plan.fill_gaps && !group.within_year && groups.size() > 1 && out.unit) {
            std::vector<Group> filled;
            std::size_t next = 0;
            for (const auto& bucket : every_bucket(groups.front().label, groups.back().label, *out.unit)) {
                // Both lists ascend, so one forward index is enough. Groups "2024-01" and
                // "2024-03" meet the buckets 01, 02 and 03: the first and last are moved across,
                // and "2024-02" is added empty, making filled_gaps 1.
                if (next < groups.size() && groups[next].label == bucket) {
                    filled.push_back(std::move(groups[next++]));
                } else {
                    Group empty{bucket, {}, 0, {}};
                    filled.push_back(std::move(empty));
                    ++out.filled_gaps;
                }
            }
            groups = std::move(filled);
        }
    } else {
        std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
            // Equal values fall back to the label; otherwise their order, and which of them
            // survive the cut, would depend on the hash map.
            if (a.value != b.value) {
                return plan.lowest ? a.value < b.value : a.value > b.value;
            }
            return a.label < b.label;
        });
        // The limit applies only in this branch: time axes and compared periods are never
        // shortened by it.
        std::size_t keep = plan.limit.value_or(kMaxCategories);
        // A pie keeps every slice; beyond a few, the smaller ones become one "Otros".
        const bool pie = plan.mark == Mark::kArc && additive && !plan.series && !plan.limit;
        // Twelve groups become seven slices plus one "Otros" that merges the other five, so eight
        // are drawn; exactly eight stay as they are. Only sums and counts qualify, as their merged
        // slice still adds up to the whole.
        if (pie && groups.size() > kMaxSlices) {
            Group others{kOthers, {}, 0, {}};
            for (std::size_t i = kMaxSlices - 1; i < groups.size(); ++i) {
                others.all.merge(groups[i].all);
                ++out.other_groups;
            }
            others.value = others.all.result(how);
            others.series[""] = others.all;
            groups.resize(kMaxSlices - 1);
            groups.push_back(std::move(others));
        } else if (groups.size() > keep) {
            groups.resize(keep);
        }
    }
    out.shown_groups = groups.size();

    // Series: the largest ones keep their colour.
    std::vector<std::pair<std::string, double>> ranked(series_totals.begin(), series_totals.end());
    // Being stable, the sort leaves equal totals in the map's alphabetical order, so the same data
    // keeps the same series. The totals include groups cut above.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::map<std::string, bool> shown_series;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        shown_series[ranked[i].first] = i < kMaxSeries;
    }
    out.dropped_series = ranked.size() > kMaxSeries ? ranked.size() - kMaxSeries : 0;

    // With a whole of 120, an amount of 30 becomes 25. The whole was summed before any limit, so
    // the shares shown after a cut can add up to less than 100. A whole of zero leaves the amount
    // as it is, avoiding a division by zero.
    const auto share = [&](double value) {
        return plan.share && out.whole && *out.whole > 0 ? value / *out.whole * 100 : value;
    };
    const bool with_series = plan.series.has_value() || periods_as_series;
    for (const auto& group_entry : groups) {
        if (!with_series) {
            // A filled gap has no rows behind it and is drawn as 0. With a series grouping it has
            // no cells either, so it yields no row.
            const double value = group_entry.all.count > 0 ? group_entry.value : 0;
            out.rows.push_back({group_entry.label, "", share(value), value});
            continue;
        }
        // Compared periods each have a bar, even where one of them had no rows.
        std::vector<std::string> names;
        if (periods_as_series) {
            names = filter.labels();
        } else {
            for (const auto& [series_label, cell] : group_entry.series) {
                names.push_back(series_label);
            }
        }
        for (const auto& name : names) {
            const auto cell = group_entry.series.find(name);
            if (cell == group_entry.series.end()) {
                // Zero is a true sum or count for a period without rows, but would be a false
                // mean, minimum or maximum, so those get no bar.
                if (periods_as_series && additive) {
                    out.rows.push_back({group_entry.label, name, 0, 0});
                }
                continue;
            }
            // Compared periods are all drawn, whatever their rank; the cap on series applies only
            // to a series taken from a field.
            if (periods_as_series || shown_series[name]) {
                const double value = cell->second.result(how);
                out.rows.push_back({group_entry.label, name, share(value), value});
            }
        }
    }
    return out;
}

// With fewer than two measures the result is empty, which the callers take as nothing to draw.
// Only the first two are plotted.
Aggregation scatter_points(const ChartPlan& plan, const FieldRows& data) {
    Aggregation out;
    if (plan.measures.size() < 2) {
        return out;
    }
    const RowFilter filter(plan, data, out);
    const auto x_column = data.index(plan.measures[0]);
    const auto y_column = data.index(plan.measures[1]);
    // A category grouping colours the points; a time grouping is ignored. Rows without a category
    // stay, under an empty series name.
    const bool coloured = plan.group && !plan.group->time;
    const auto colour_column = coloured ? data.index(plan.group->field) : data.fields.size();
    std::vector<ScatterPoint> all;
    for (const auto& row : data.rows) {
        std::string period;
        if (!filter.keeps(row, period)) {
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
            series = value.is_null() ? "" : category_text(value);
        }
        all.push_back({*x, *y, std::move(series)});
    }
    out.point_rows = all.size();
    out.rows_used = all.size();
    // Worked out before sampling, from every point. For (1,2), (2,4) and (3,6) the means are 2 and
    // 4, sxy is 4, sxx 2 and syy 8, so the result is 4 / sqrt(16) = 1. Fewer than two points leave
    // it unset.
    if (all.size() >= 2) {
        const auto n = static_cast<double>(all.size());
        double sx = 0;
        double sy = 0;
        for (const auto& p : all) {
            sx += p.x;
            sy += p.y;
        }
        double sxy = 0;
        double sxx = 0;
        double syy = 0;
        for (const auto& p : all) {
            sxy += (p.x - sx / n) * (p.y - sy / n);
            sxx += (p.x - sx / n) * (p.x - sx / n);
            syy += (p.y - sy / n) * (p.y - sy / n);
        }
        // When one axis is constant its spread is zero and the formula would divide by zero; 0 is
        // reported instead.
        out.correlation = sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
    }
    if (all.size() <= kMaxPoints) {
        out.points = std::move(all);
        return out;
    }
    // An even sample across the load order, so no period of the data is favoured.
    out.points.reserve(kMaxPoints);
    for (std::size_t i = 0; i < kMaxPoints; ++i) {
        // Multiplying before dividing keeps the fraction of the step: 1200 points give the indexes
        // 0, 2, 4, 7 and so on up to 1197. With more points than kMaxPoints, no index repeats or
        // passes the end.
        out.points.push_back(all[i * all.size() / kMaxPoints]);
    }
    return out;
}

}  // namespace devserver::analysis
