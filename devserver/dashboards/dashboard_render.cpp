#include "devserver/dashboards/dashboard_render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_set>

#include "devserver/analysis/aggregation.h"
#include "devserver/analysis/chart_text.h"
#include "devserver/analysis/date_values.h"
#include "devserver/analysis/spanish_text.h"
#include "devserver/analysis/vega_lite.h"
#include "devserver/dashboards/dashboard_matching.h"
#include "devserver/workbooks/workbook.h"

namespace devserver::dashboards {

namespace {

using analysis::EntityProfile;
using analysis::FieldProfile;
using analysis::FieldRole;
using analysis::FieldRows;
using nlohmann::json;

constexpr int kNoMonth = -1;
// Px of a grid unit, and what the card's frame and title take of the chart's box.
constexpr int kUnitPx = 40;
constexpr int kFramePx = 110;
constexpr int kMinChartPx = 120;

double tidy(double value) {
    return std::round(value * 10000) / 10000;
}

const json& value_at(const std::vector<json>& row, std::size_t index) {
    static const json none;
    return index < row.size() ? row[index] : none;
}

std::optional<double> number_of(const json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

bool serial_dates(const FieldProfile& field) {
    return field.serial_days || field.numeric;
}

// What one widget reads, resolved to columns of the rows read.
struct Columns {
    std::size_t measure = 0;
    std::size_t key = 0;
    std::size_t group = 0;
};

// A key figure over the rows whose month is `month` (every row when none).
std::optional<double> figure_value(const WidgetDefinition& widget, const FieldRows& data,
                                   const Columns& columns, const std::vector<int>& months,
                                   std::optional<int> month) {
    double sum = 0;
    double max = -std::numeric_limits<double>::infinity();
    std::size_t numbers = 0;
    std::size_t rows = 0;
    std::unordered_set<std::string> distinct;
    std::map<std::string, double> by_group;
    for (std::size_t r = 0; r < data.rows.size(); ++r) {
        if (month && months[r] != *month) {
            continue;
        }
        const auto& row = data.rows[r];
        ++rows;
        switch (widget.figure) {
            case Figure::kCount:
                break;
            case Figure::kDistinct:
                if (const auto& value = value_at(row, columns.key); !value.is_null()) {
                    distinct.insert(value_text(value));
                }
                break;
            case Figure::kSum:
            case Figure::kMean:
            case Figure::kMax:
            case Figure::kTopShare:
                if (const auto number = number_of(value_at(row, columns.measure))) {
                    sum += *number;
                    max = std::max(max, *number);
                    ++numbers;
                    if (widget.figure == Figure::kTopShare) {
                        const auto& group = value_at(row, columns.group);
                        if (!group.is_null()) {
                            by_group[value_text(group)] += *number;
                        }
                    }
                }
                break;
        }
    }
    switch (widget.figure) {
        case Figure::kCount:
            return static_cast<double>(rows);
        case Figure::kDistinct:
            return static_cast<double>(distinct.size());
        case Figure::kSum:
            return sum;
        case Figure::kMean:
            return numbers > 0 ? std::optional(sum / static_cast<double>(numbers)) : std::nullopt;
        case Figure::kMax:
            return numbers > 0 ? std::optional(max) : std::nullopt;
        case Figure::kTopShare: {
            if (by_group.empty() || sum <= 0) {
                return std::nullopt;
            }
            double top = 0;
            for (const auto& [label, total] : by_group) {
                top = std::max(top, total);
            }
            return top / sum * 100;
        }
    }
    return std::nullopt;
}

std::string month_text(int month) {
    const int year = month / 12;
    const int number = month % 12 + 1;
    const auto bucket = std::to_string(year) + (number < 10 ? "-0" : "-") + std::to_string(number);
    // "octubre de 2026" reads "octubre 2026" after "vs.".
    auto text = analysis::period_text(bucket);
    if (const auto at = text.find(" de "); at != std::string::npos) {
        text.replace(at, 4, " ");
    }
    return text;
}

// The last complete month of the data and the one before it, when both hold rows.
std::optional<int> last_complete_month(const std::vector<int>& months, int open_month) {
    int last = kNoMonth;
    for (const int month : months) {
        if (month != kNoMonth && month < open_month) {
            last = std::max(last, month);
        }
    }
    if (last == kNoMonth) {
        return std::nullopt;
    }
    const bool previous_has_rows = std::find(months.begin(), months.end(), last - 1) != months.end();
    return previous_has_rows ? std::optional(last) : std::nullopt;
}

// Sums and counts per month and category, one row per combination of the data: charts
// adding up or counting by month or category read these few rows instead of every row
// of the entity. Columns: the date (the month's first day), the other fields read, the
// measure's sum (null when no row of the cell had a number) and the rows counted.
const std::string kSumColumn =
    "\x1f"
    "suma";
const std::string kCountColumn =
    "\x1f"
    "registros";

struct Cube {
    FieldRows rows;
    std::string date_field;  // empty when there is no date
    std::string measure;     // empty when the template has none
};

struct Context {
    const DashboardTemplate& dashboard;
    const Match& match;
    FieldRows data;
    std::vector<int> months;         // each row's month, kNoMonth without a date
    std::optional<int> trend_month;  // the last complete month, when a trend can be told
    Cube cube;
};

std::string month_start(int month) {
    const int number = month % 12 + 1;
    return std::to_string(month / 12) + (number < 10 ? "-0" : "-") + std::to_string(number) + "-01";
}

Cube build_cube(const Context& ctx, const std::string& date_field) {
    Cube cube;
    cube.date_field = date_field;
    for (std::size_t i = 0; i < ctx.dashboard.roles.size(); ++i) {
        if (ctx.dashboard.roles[i].kind == RoleKind::kMeasure && ctx.match.fields[i] != nullptr) {
            cube.measure = ctx.match.fields[i]->name;
            break;
        }
    }
    std::vector<std::size_t> kept;  // columns of the data grouped by
    for (std::size_t i = 0; i < ctx.data.fields.size(); ++i) {
        const auto& field = ctx.data.fields[i];
        if (field != date_field && field != cube.measure) {
            kept.push_back(i);
        }
    }
    const auto measure_column = ctx.data.index(cube.measure);
    struct Cell {
        int month = kNoMonth;
        std::vector<json> values;
        double sum = 0;
        std::size_t numbers = 0;
        std::size_t count = 0;
    };
    std::vector<Cell> cells;
    std::unordered_map<std::string, std::size_t> index;
    std::string key;
    for (std::size_t r = 0; r < ctx.data.rows.size(); ++r) {
        const auto& row = ctx.data.rows[r];
        key = std::to_string(ctx.months[r]);
        for (const auto column : kept) {
            key += '\x1f';
            key += value_at(row, column).dump();
        }
        auto [at, added] = index.try_emplace(key, cells.size());
        if (added) {
            Cell cell;
            cell.month = ctx.months[r];
            for (const auto column : kept) {
                cell.values.push_back(value_at(row, column));
            }
            cells.push_back(std::move(cell));
        }
        auto& cell = cells[at->second];
        ++cell.count;
        if (const auto number = number_of(value_at(row, measure_column))) {
            cell.sum += *number;
            ++cell.numbers;
        }
    }
    if (!date_field.empty()) {
        cube.rows.fields.push_back(date_field);
    }
    for (const auto column : kept) {
        cube.rows.fields.push_back(ctx.data.fields[column]);
    }
    cube.rows.fields.push_back(kSumColumn);
    cube.rows.fields.push_back(kCountColumn);
    for (auto& cell : cells) {
        std::vector<json> row;
        if (!date_field.empty()) {
            row.emplace_back(cell.month == kNoMonth ? json() : json(month_start(cell.month)));
        }
        for (auto& value : cell.values) {
            row.push_back(std::move(value));
        }
        row.emplace_back(cell.numbers > 0 ? json(cell.sum) : json());
        row.emplace_back(cell.count);
        cube.rows.rows.push_back(std::move(row));
    }
    return cube;
}

bool drawable(const WidgetDefinition& widget, const Match& match) {
    if (match.entity == nullptr) {
        return false;
    }
    const auto roles = widget.roles();
    return std::all_of(roles.begin(), roles.end(), [&](std::size_t role) {
        return role < match.fields.size() && match.fields[role] != nullptr;
    });
}

const std::string& field_of(const Context& ctx, std::optional<std::size_t> role) {
    static const std::string none;
    return role ? ctx.match.fields[*role]->name : none;
}

json kpi_widget(const WidgetDefinition& widget, const Context& ctx) {
    json out = {{"id", widget.id},        {"type", widget.type},     {"title", widget.title},
                {"value", nullptr},       {"format", widget.format}, {"width", widget.width},
                {"height", widget.height}};
    if (!drawable(widget, ctx.match)) {
        return out;
    }
    const Columns columns{ctx.data.index(field_of(ctx, widget.measure)),
                          ctx.data.index(field_of(ctx, widget.key)),
                          ctx.data.index(field_of(ctx, widget.group))};
    const auto value = figure_value(widget, ctx.data, columns, ctx.months, std::nullopt);
    if (value) {
        out["value"] = tidy(*value);
    }
    // A share changes meaning from month to month (its leader may change): no trend.
    if (!ctx.trend_month || widget.figure == Figure::kTopShare) {
        return out;
    }
    const auto last = figure_value(widget, ctx.data, columns, ctx.months, *ctx.trend_month);
    const auto before = figure_value(widget, ctx.data, columns, ctx.months, *ctx.trend_month - 1);
    if (last && before && *before != 0) {
        out["trend"] = std::round((*last - *before) / std::abs(*before) * 1000) / 10;
        out["trendLabel"] = "vs. " + month_text(*ctx.trend_month - 1);
    }
    return out;
}

json chart_widget(const WidgetDefinition& widget, const Context& ctx) {
    json out = {{"id", widget.id}, {"type", widget.type},   {"title", "Gráfico sin datos"},
                {"spec", nullptr}, {"width", widget.width}, {"height", widget.height}};
    if (!drawable(widget, ctx.match)) {
        return out;
    }
    analysis::ChartPlan plan;
    plan.entity = ctx.match.entity;
    plan.aggregate = widget.aggregate;
    const auto& measure = field_of(ctx, widget.measure);
    if (!measure.empty()) {
        plan.measures.push_back(measure);
    }
    if (widget.time_unit) {
        plan.group = analysis::Grouping{field_of(ctx, widget.date), true, widget.time_unit};
    } else if (widget.group) {
        plan.group = analysis::Grouping{field_of(ctx, widget.group), false, std::nullopt};
    }
    if (widget.series) {
        plan.series = analysis::Grouping{field_of(ctx, widget.series), false, std::nullopt};
    }
    plan.limit = widget.limit;
    plan.lowest = widget.lowest;
    plan.mark = widget.mark;
    plan.mark_asked = true;
    // Sums and counts by month or category come from the cube: the same groups, far fewer
    // rows. Means, and days, need every row.
    const bool from_cube =
        (widget.aggregate == analysis::Aggregate::kSum || widget.aggregate == analysis::Aggregate::kCount) &&
        (!widget.time_unit || (*widget.time_unit == analysis::TimeUnit::kMonth &&
                               field_of(ctx, widget.date) == ctx.cube.date_field));
    analysis::Aggregation aggregation;
    if (from_cube) {
        auto summed = plan;
        summed.aggregate = analysis::Aggregate::kSum;
        const bool counting = widget.aggregate == analysis::Aggregate::kCount || measure.empty();
        summed.measures = {counting ? kCountColumn : kSumColumn};
        aggregation = analysis::aggregate(summed, summed.measures[0], ctx.cube.rows);
    } else {
        aggregation = analysis::aggregate(plan, measure, ctx.data);
    }
    out["title"] = analysis::chart_title(plan, measure, aggregation);
    if (aggregation.rows.empty()) {
        return out;
    }
    auto spec = analysis::vega_lite_chart(plan, measure, aggregation);
    // The card is `height` grid units tall; the chart fills what its frame leaves.
    spec["height"] = std::max(kMinChartPx, widget.height * kUnitPx - kFramePx);
    out["spec"] = std::move(spec);
    return out;
}

}  // namespace

int month_index(int year, unsigned month) {
    return year * 12 + static_cast<int>(month) - 1;
}

int current_month() {
    const std::chrono::year_month_day today{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return month_index(static_cast<int>(today.year()), static_cast<unsigned>(today.month()));
}

RenderedDashboard render_dashboard(const DashboardTemplate& dashboard, Datasets& datasets,
                                   const std::string& tenant_id, int open_month) {
    const auto entities = analysis::profile_entities(datasets, tenant_id);
    const auto match = match_template(dashboard, entities);
    Context ctx{dashboard, match, {}, {}, std::nullopt, {}};
    RenderedDashboard out;

    // The date trends are read from: the template's own, else the entity's first.
    const FieldProfile* trend_date = nullptr;
    if (match.entity != nullptr) {
        out.matched_entity = match.entity->entity.name;
        for (std::size_t i = 0; i < dashboard.roles.size(); ++i) {
            if (dashboard.roles[i].kind == RoleKind::kDate) {
                trend_date = match.fields[i];
            }
        }
        if (trend_date == nullptr) {
            trend_date = match.entity->first(FieldRole::kDate);
        }
        // Only the fields some widget reads, in one pass over the rows.
        for (const auto* field : match.fields) {
            if (field != nullptr && std::find(ctx.data.fields.begin(), ctx.data.fields.end(), field->name) ==
                                        ctx.data.fields.end()) {
                ctx.data.fields.push_back(field->name);
            }
        }
        if (trend_date != nullptr && std::find(ctx.data.fields.begin(), ctx.data.fields.end(),
                                               trend_date->name) == ctx.data.fields.end()) {
            ctx.data.fields.push_back(trend_date->name);
        }
        if (!ctx.data.fields.empty()) {
            ctx.data.rows = datasets.columns(match.entity->entity, ctx.data.fields);
        }
    }
    if (trend_date != nullptr) {
        const auto column = ctx.data.index(trend_date->name);
        const bool serials = serial_dates(*trend_date);
        ctx.months.reserve(ctx.data.rows.size());
        for (const auto& row : ctx.data.rows) {
            const auto day = analysis::day_of(value_at(row, column), serials);
            ctx.months.push_back(day ? month_index(day->year, day->month) : kNoMonth);
        }
        ctx.trend_month = last_complete_month(ctx.months, open_month);
    } else {
        ctx.months.assign(ctx.data.rows.size(), kNoMonth);
    }
    if (match.entity != nullptr) {
        ctx.cube = build_cube(ctx, trend_date != nullptr ? trend_date->name : std::string());
    }

    for (const auto& widget : dashboard.widgets) {
        out.widgets.push_back(widget.type == "kpi" ? kpi_widget(widget, ctx) : chart_widget(widget, ctx));
    }
    return out;
}

}  // namespace devserver::dashboards
