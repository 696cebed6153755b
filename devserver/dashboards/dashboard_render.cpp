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
#include "devserver/dashboards/dashboard_titles.h"
#include "devserver/dashboards/date_grain.h"
#include "devserver/dashboards/field_fit.h"
#include "devserver/workbooks/excel_dates.h"
#include "devserver/workbooks/workbook.h"

namespace devserver::dashboards {

namespace {

using analysis::EntityProfile;
using analysis::FieldProfile;
using analysis::FieldRole;
using analysis::FieldRows;
using nlohmann::json;

// Lies below the index of every month from year 0 on, so it cannot be mistaken for a real month of
// the data.
constexpr int kNoMonth = -1;
// Px of a grid unit, and what the card's frame and title take of the chart's box.
constexpr int kUnitPx = 40;
// Subtracted once per chart, whatever its height in grid units.
constexpr int kFramePx = 110;
// Floor for short cards: 4 units give 4 * 40 - 110 = 50 px, which is raised to 120.
constexpr int kMinChartPx = 120;

// Keeps four decimals, so 33.333333 is sent as 33.3333 and sums don't show floating-point tails.
double tidy(double value) {
    return std::round(value * 10000) / 10000;
}

// A row may be shorter than the field list, and an index may lie past its end; both read as null.
// The static null lets the function return a reference that outlives the call.
const json& value_at(const std::vector<json>& row, std::size_t index) {
    static const json none;
    return index < row.size() ? row[index] : none;
}

// Strings and booleans are not numbers here, even a text such as "12". Infinities and NaN are
// dropped too, since one of them would spoil a whole sum.
std::optional<double> number_of(const json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

// The answer is handed to day_of, which then knows that a plain number in this field stands for a
// date.
bool serial_dates(const FieldProfile& field) {
    return field.serial_days || field.numeric;
}

// What one widget reads, resolved to columns of the rows read.
struct Columns {
    // Positions in FieldRows::fields. They mean something just for the roles the widget's figure
    // reads; figure_value leaves the others alone.
    std::size_t measure = 0;
    std::size_t key = 0;
    std::size_t group = 0;
};

// A key figure over the rows whose month is `month` (every row when none).
std::optional<double> figure_value(const WidgetDefinition& widget, const FieldRows& data,
                                   const Columns& columns, const std::vector<int>& months,
                                   std::optional<int> month) {
    // Starts below any finite number, so a column of negative values still gets its true maximum;
    // `numbers` tells whether it was ever replaced.
    double sum = 0;
    double max = -std::numeric_limits<double>::infinity();
    std::size_t numbers = 0;
    std::size_t rows = 0;
    std::unordered_set<std::string> distinct;
    std::map<std::string, double> by_group;
    for (std::size_t r = 0; r < data.rows.size(); ++r) {
        // `months` runs parallel to the rows, one entry for each, so the same index serves both.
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
                    // Values are compared by their text, and nulls don't count as a value: Norte,
                    // Norte, null and Sur give 2.
                    distinct.insert(value_text(value));
                }
                break;
            case Figure::kSum:
            case Figure::kMean:
            case Figure::kMax:
            case Figure::kTopShare:
                // Cells without a number are skipped rather than taken as 0, so they don't pull a
                // mean down: 10, null and 20 average 15.
                if (const auto number = number_of(value_at(row, columns.measure))) {
                    sum += *number;
                    max = std::max(max, *number);
                    ++numbers;
                    if (widget.figure == Figure::kTopShare) {
                        const auto& group = value_at(row, columns.group);
                        if (!group.is_null()) {
                            // A row with a number but no group still went into `sum` above, so the
                            // share is of the whole total. With A = 50, B = 40 and 10 without a
                            // group, the top share is 50 / 100 * 100 = 50.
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
            // With no numbers at all the sum is 0, whereas mean and maximum have no value then.
            return sum;
        case Figure::kMean:
            return numbers > 0 ? std::optional(sum / static_cast<double>(numbers)) : std::nullopt;
        case Figure::kMax:
            return numbers > 0 ? std::optional(max) : std::nullopt;
        case Figure::kTopShare: {
            // A share of a zero or negative total has no meaning, and this also keeps the division
            // below from dividing by zero.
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

// Undoes month_index: 24321 / 12 is 2026 and 24321 % 12 + 1 is 10, which makes the bucket
// "2026-10".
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
    // Takes the latest month before `open_month` and does not fall back to an earlier pair. With
    // October open and rows in August, September and October the answer is September; without rows
    // in August there is no answer, even if June and July have some.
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
// The leading control character keeps these two names apart from ordinary fields called "suma" or
// "registros". A hex escape takes in all the hex digits after it, so the split literal ends it at
// 1f.
const std::string kCountColumn =
    "\x1f"
    "registros";

// `date_field` is compared with a chart's own date before the cube is used for it, because the
// months in the cube were taken from that one field.
struct Cube {
    FieldRows rows;
    std::string date_field;  // empty when there is no date
    std::string measure;     // empty when the template has none
};

// Columns added to the rows read: money worked out from units and price, and the week a
// row's date falls in.
const std::string kWeekColumn =
    "\x1f"
    "semana";

// How one role is read: its column in the rows read (the field, or the worked-out
// money), its label in titles, and the field naming what a code identifies.
struct RoleColumn {
    std::string column;
    std::string label;
    const FieldProfile* names = nullptr;
    std::map<std::string, std::string> name_of;  // code -> its name, from the rows read
};

struct Context {
    const DashboardTemplate& dashboard;
    const Match& match;
    FieldRows data;
    std::vector<RoleColumn> roles;  // one per role of the template
    const FieldProfile* date = nullptr;
    std::vector<int> months;         // each row's month, kNoMonth without a date
    std::optional<int> trend_month;  // the last complete month, when a trend can be told
    long long span_days = 0;         // from the first date to the last
    Cube cube;
};

// Gives a full date, as in 24321 to "2026-10-01", so that grouping by month can read it like any
// other date of the data.
std::string month_start(int month) {
    const int number = month % 12 + 1;
    return std::to_string(month / 12) + (number < 10 ? "-0" : "-") + std::to_string(number) + "-01";
}

Cube build_cube(const Context& ctx, const std::string& date_field) {
    Cube cube;
    cube.date_field = date_field;
    for (std::size_t i = 0; i < ctx.dashboard.roles.size(); ++i) {
        const auto kind = ctx.dashboard.roles[i].kind;
        if ((kind == RoleKind::kMeasure || kind == RoleKind::kMoney) && ctx.match.fields[i] != nullptr) {
            cube.measure = ctx.roles[i].column;
            break;
        }
    }
    std::vector<std::size_t> kept;  // columns of the data grouped by
    for (std::size_t i = 0; i < ctx.data.fields.size(); ++i) {
        const auto& field = ctx.data.fields[i];
        if (field != date_field && field != cube.measure && field != kWeekColumn) {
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

// Has to hold before field_of is used, since that follows the field pointers without checking
// them.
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
    return role ? ctx.roles[*role].column : none;
}

// "Categorías" counts kinds; a count of another grouping says what it counts.
std::string kpi_title(const WidgetDefinition& widget, const Context& ctx) {
    if (widget.figure == Figure::kDistinct && widget.key) {
        const auto role = *widget.key;
        const auto* field = ctx.match.fields[role];
        if (ctx.dashboard.roles[role].kind == RoleKind::kCategory &&
            ctx.dashboard.roles[role].hints.empty() && !says_category(*field)) {
            return "Valores distintos de " + ctx.roles[role].label;
        }
    }
    // Money worked out from units and price says so.
    if (widget.measure && ctx.match.factors[*widget.measure] != nullptr) {
        return worked_out_title(widget.title, *ctx.match.fields[*widget.measure],
                                *ctx.match.factors[*widget.measure]);
    }
    return widget.title;
}

json kpi_widget(const WidgetDefinition& widget, const Context& ctx) {
    json out = {{"id", widget.id},        {"type", widget.type},     {"title", widget.title},
                {"value", nullptr},       {"format", widget.format}, {"width", widget.width},
                {"height", widget.height}};
    if (!drawable(widget, ctx.match)) {
        return out;
    }
    out["title"] = kpi_title(widget, ctx);
    const Columns columns{ctx.data.index(field_of(ctx, widget.measure)),
                          ctx.data.index(field_of(ctx, widget.key)),
                          ctx.data.index(field_of(ctx, widget.group))};
    // A monthly figure and its trend cover the same month, and the title names it.
    if (widget.monthly && ctx.trend_month) {
        const auto last = figure_value(widget, ctx.data, columns, ctx.months, *ctx.trend_month);
        const auto before = figure_value(widget, ctx.data, columns, ctx.months, *ctx.trend_month - 1);
        if (last && before && *before != 0) {
            out["title"] = monthly_title(out["title"].get<std::string>(), month_text(*ctx.trend_month));
            out["value"] = tidy(*last);
            out["trend"] = std::round((*last - *before) / std::abs(*before) * 1000) / 10;
            out["trendLabel"] = "vs. " + month_text(*ctx.trend_month - 1);
            return out;
        }
    }
    // Otherwise the whole data's figure, which no month's change describes.
    if (const auto value = figure_value(widget, ctx.data, columns, ctx.months, std::nullopt)) {
        out["value"] = tidy(*value);
    }
    return out;
}

analysis::TimeUnit unit_of(Period period) {
    switch (period) {
        case Period::kDay:
        case Period::kWeek:  // weeks are read as the day each one starts
            return analysis::TimeUnit::kDay;
        case Period::kMonth:
            return analysis::TimeUnit::kMonth;
        case Period::kYear:
            return analysis::TimeUnit::kYear;
    }
    return analysis::TimeUnit::kMonth;
}

// A pie shows the whole: the slices left out are one more, "Otros".
bool add_others(analysis::Aggregation& aggregation) {
    if (!aggregation.whole || aggregation.groups <= aggregation.shown_groups) {
        return false;
    }
    double shown = 0;
    for (const auto& row : aggregation.rows) {
        shown += row.value;
    }
    const double rest = *aggregation.whole - shown;
    if (rest > 0) {
        aggregation.rows.push_back({"Otros", "", rest});
    }
    return true;
}

// Codes on the axis read as the names they stand for; two codes of one name keep both.
void name_groups(analysis::Aggregation& aggregation, const RoleColumn& role) {
    if (role.name_of.empty()) {
        return;
    }
    std::map<std::string, std::size_t> uses;
    for (const auto& [code, name] : role.name_of) {
        ++uses[name];
    }
    for (auto& row : aggregation.rows) {
        const auto name = role.name_of.find(row.group);
        if (name != role.name_of.end() && !name->second.empty()) {
            row.group = uses[name->second] > 1 ? name->second + " (" + row.group + ")" : name->second;
        }
    }
}

// The date axis: its title, and labels thinned to a few evenly spaced periods.
void shape_date_axis(json& spec, Period period, const analysis::Aggregation& aggregation) {
    if (!spec.contains("encoding") || !spec["encoding"].contains("x")) {
        return;
    }
    std::vector<std::string> labels;
    for (const auto& row : aggregation.rows) {
        if (labels.empty() || labels.back() != row.group) {
            labels.push_back(row.group);
        }
    }
    auto& x = spec["encoding"]["x"];
    auto title = period_word(period);
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    x["title"] = title;
    x["axis"]["values"] = thinned_labels(labels);
    x["axis"]["labelOverlap"] = true;
}

// Every channel drawing the groups is titled with the grouping's label.
void title_groups(json& spec, const std::string& label) {
    for (auto& [channel, encoding] : spec["encoding"].items()) {
        if (encoding.is_object() && encoding.value("field", "") == "grupo") {
            encoding["title"] = label;
        }
    }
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
    std::optional<Period> period;
    if (widget.grain) {
        period = period_for(*widget.grain, ctx.span_days);
        const auto& column = *period == Period::kWeek ? kWeekColumn : field_of(ctx, widget.date);
        plan.group = analysis::Grouping{column, true, unit_of(*period)};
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
    // Sums and counts by month, year or category come from the cube: the same groups, far
    // fewer rows. Means, days and weeks need every row.
    const bool from_cube =
        (widget.aggregate == analysis::Aggregate::kSum || widget.aggregate == analysis::Aggregate::kCount) &&
        (!period || ((*period == Period::kMonth || *period == Period::kYear) &&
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
    ChartWords words;
    words.measure = widget.measure ? ctx.roles[*widget.measure].label : std::string();
    words.rows_noun = ctx.dashboard.rows_noun;
    words.period = period;
    if (!period && widget.group) {
        words.group = ctx.roles[*widget.group].label;
        name_groups(aggregation, ctx.roles[*widget.group]);
        const bool whole_pie = widget.mark == analysis::Mark::kArc && add_others(aggregation);
        if (!whole_pie && aggregation.groups > aggregation.shown_groups) {
            words.top = aggregation.shown_groups;
        }
    }
    if (widget.series) {
        words.series = ctx.roles[*widget.series].label;
    }
    out["title"] = chart_title(widget, words);
    if (aggregation.rows.empty()) {
        return out;
    }
    auto spec = analysis::vega_lite_chart(plan, measure, aggregation);
    if (!words.group.empty()) {
        title_groups(spec, words.group);
    }
    if (period && widget.mark != analysis::Mark::kArc) {
        shape_date_axis(spec, *period, aggregation);
    }
    if (widget.series && spec["encoding"].contains("color") &&
        spec["encoding"]["color"].value("field", "") == "serie") {
        spec["encoding"]["color"]["title"] = words.series;
    }
    if (widget.series && widget.mark == analysis::Mark::kRect && spec["encoding"].contains("y")) {
        spec["encoding"]["y"]["title"] = words.series;
    }
    // The card is `height` grid units tall; the chart fills what its frame leaves.
    spec["height"] = std::max(kMinChartPx, widget.height * kUnitPx - kFramePx);
    out["spec"] = std::move(spec);
    return out;
}

void add_field(FieldRows& data, const FieldProfile* field) {
    if (field != nullptr &&
        std::find(data.fields.begin(), data.fields.end(), field->name) == data.fields.end()) {
        data.fields.push_back(field->name);
    }
}

// Money worked out from units and price, as a column of its own.
void add_product_column(Context& ctx, const std::string& column, const FieldProfile& quantity,
                        const FieldProfile& price) {
    const auto q = ctx.data.index(quantity.name);
    const auto p = ctx.data.index(price.name);
    ctx.data.fields.push_back(column);
    for (auto& row : ctx.data.rows) {
        const auto units = number_of(value_at(row, q));
        const auto each = number_of(value_at(row, p));
        row.emplace_back(units && each ? json(*units * *each) : json());
    }
}

// Each code's name as the rows read hold it; nothing when a code has two names.
std::map<std::string, std::string> names_of_codes(const FieldRows& data, const std::string& code_field,
                                                  const std::string& name_field) {
    std::map<std::string, std::string> out;
    const auto code = data.index(code_field);
    const auto name = data.index(name_field);
    for (const auto& row : data.rows) {
        const auto& key = value_at(row, code);
        const auto& text = value_at(row, name);
        if (key.is_null() || text.is_null()) {
            continue;
        }
        const auto [at, added] = out.try_emplace(value_text(key), value_text(text));
        if (!added && at->second != value_text(text)) {
            return {};
        }
    }
    return out;
}

}  // namespace

// October 2026 is 2026 * 12 + 10 - 1 = 24321; December 2025 and January 2026 are 24311 and 24312,
// with no gap between them.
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
    Context ctx{dashboard, match, {}, {}, nullptr, {}, std::nullopt, 0, {}};
    RenderedDashboard out;

    ctx.roles.resize(dashboard.roles.size());
    if (match.entity != nullptr) {
        out.matched_entity = match.entity->entity.name;
        // The date trends and date axes are read from: the template's own.
        for (std::size_t i = 0; i < dashboard.roles.size(); ++i) {
            if (dashboard.roles[i].kind == RoleKind::kDate && ctx.date == nullptr) {
                ctx.date = match.fields[i];
            }
        }
        // Only the fields some widget reads, in one pass over the rows.
        for (std::size_t i = 0; i < dashboard.roles.size(); ++i) {
            const auto* field = match.fields[i];
            if (field == nullptr) {
                continue;
            }
            auto& role = ctx.roles[i];
            role.column = field->name;
            role.label = field_label(*field);
            add_field(ctx.data, field);
            add_field(ctx.data, match.factors[i]);
            const auto kind = dashboard.roles[i].kind;
            if (kind == RoleKind::kKey || (kind == RoleKind::kCategory && says_code(*field))) {
                role.names = name_field_for(*field, *match.entity);
                add_field(ctx.data, role.names);
            }
        }
        if (!ctx.data.fields.empty()) {
            ctx.data.rows = datasets.columns(match.entity->entity, ctx.data.fields);
        }
        for (std::size_t i = 0; i < dashboard.roles.size(); ++i) {
            auto& role = ctx.roles[i];
            if (match.factors[i] != nullptr) {
                role.label = product_label(*match.fields[i], *match.factors[i]);
                role.column = role.label;
                add_product_column(ctx, role.column, *match.fields[i], *match.factors[i]);
            }
            if (role.names != nullptr) {
                role.name_of = names_of_codes(ctx.data, role.column, role.names->name);
            }
        }
    }
    ctx.months.assign(ctx.data.rows.size(), kNoMonth);
    if (ctx.date != nullptr) {
        const auto column = ctx.data.index(ctx.date->name);
        const bool serials = serial_dates(*ctx.date);
        long long first = std::numeric_limits<long long>::max();
        long long last = std::numeric_limits<long long>::min();
        ctx.data.fields.push_back(kWeekColumn);
        for (std::size_t r = 0; r < ctx.data.rows.size(); ++r) {
            auto& row = ctx.data.rows[r];
            const auto day = analysis::day_of(value_at(row, column), serials);
            if (!day) {
                row.emplace_back();
                continue;
            }
            ctx.months[r] = month_index(day->year, day->month);
            const auto days = days_from_civil(day->year, day->month, day->day);
            first = std::min(first, days);
            last = std::max(last, days);
            row.emplace_back(iso_day(week_start(days)));
        }
        ctx.span_days = first <= last ? last - first : 0;
        ctx.trend_month = last_complete_month(ctx.months, open_month);
    }
    if (match.entity != nullptr) {
        ctx.cube = build_cube(ctx, ctx.date != nullptr ? ctx.date->name : std::string());
    }

    for (const auto& widget : dashboard.widgets) {
        out.widgets.push_back(widget.type == "kpi" ? kpi_widget(widget, ctx) : chart_widget(widget, ctx));
    }
    return out;
}

}  // namespace devserver::dashboards
