/*
 * Builds the Vega-Lite JSON that draws an aggregation. vega_lite_chart sends scatter plans and
 * single figures to their own builders and handles the grouped charts itself; all three start from
 * base, which sets the schema, size, mark and Spanish locale. Rows are copied inline under the
 * field names "grupo", "valor", "serie", "fecha" and "cantidad", and the encodings refer to them
 * by those same strings, so a field must be renamed in both places.
 */
#include "devserver/analysis/vega_lite.h"

#include <cmath>

#include "devserver/analysis/chart_text.h"
#include "devserver/analysis/spanish_text.h"

namespace devserver::analysis {

namespace {

using nlohmann::json;

constexpr const char* kSchema = "https://vega.github.io/schema/vega-lite/v6.json";
constexpr int kHeight = 280;

// Values carry at most four decimals: averages otherwise print their full precision.
double tidy(double value) {
    // Four decimals are kept by scaling: 12.34567 becomes 123456.7, rounds to 123457 and ends as
    // 12.3457.
    return std::round(value * 10000) / 10000;
}

// Dates and numbers as Spanish readers write them: the client draws axis labels with
// the chart's own locale ("mar 2026", "12.345,5").
json spanish_locale() {
    // The lists are positional: days start on Sunday and months in January, as the d3 formats
    // behind Vega expect, so a reordered entry would mislabel dates.
    return {{"number", {{"decimal", ","}, {"thousands", "."}, {"grouping", {3}}, {"currency", {"", " $"}}}},
            {"time",
             {{"dateTime", "%A, %e de %B de %Y, %X"},
              {"date", "%d/%m/%Y"},
              {"time", "%H:%M:%S"},
              {"periods", {"AM", "PM"}},
              {"days", {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"}},
              {"shortDays", {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"}},
              {"months",
               {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
                "octubre", "noviembre", "diciembre"}},
              {"shortMonths",
               {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"}}}}};
}

json base(Mark mark) {
    json mark_json = {{"type", mark_name(mark)}, {"tooltip", true}};
    if (mark == Mark::kLine) {
        // A line needs two values to be visible; the points also show a series that has only one.
        mark_json["point"] = true;
    } else if (mark == Mark::kArea) {
        mark_json["line"] = true;
    }
    return {{"$schema", kSchema},
            {"width", "container"},
            {"height", kHeight},
            {"mark", mark_json},
            {"config", {{"locale", spanish_locale()}}}};
}

// A period's time unit and label format on a temporal axis; UTC, so no time zone moves a
// month's first day into the month before.
std::pair<const char*, const char*> time_unit_of(TimeUnit unit) {
    // Weeks use the same unit as days, so they are placed and labelled by a full date. Quarters
    // read as "T2 2026".
    switch (unit) {
        case TimeUnit::kDay:
            return {"utcyearmonthdate", "%e %b %Y"};
        case TimeUnit::kWeek:
            return {"utcyearmonthdate", "%e %b %Y"};
        case TimeUnit::kMonth:
            return {"utcyearmonth", "%b %Y"};
        case TimeUnit::kQuarter:
            return {"utcyearquarter", "T%q %Y"};
        case TimeUnit::kYear:
            return {"utcyear", "%Y"};
    }
    return {"utcyearmonth", "%b %Y"};
}

// One number, large: the answer to a request that groups nothing.
json figure_chart(const std::string& value_title, const Aggregation& aggregation) {
    auto chart = base(Mark::kText);
    chart["height"] = 120;
    chart["mark"]["fontSize"] = 44;
    chart["mark"]["fontWeight"] = "bold";
    // Only the first row is shown, and an aggregation without rows shows 0.
    const double value = aggregation.rows.empty() ? 0 : aggregation.rows.front().value;
    // json::array states outright that the data is a list, here of a single row.
    chart["data"] = {{"values", json::array({{{"grupo", "Total"}, {"valor", tidy(value)}}})}};
    // The format groups thousands, rounds to two decimals and drops trailing zeros; with the
    // locale, 1234.5 reads "1.234,5".
    chart["encoding"] = {
        {"text",
         {{"field", "valor"}, {"type", "quantitative"}, {"title", value_title}, {"format", ",.2~f"}}}};
    return chart;
}

// Draws `aggregation.points`, not its rows. The plan must hold at least two measures: the first
// goes on x and the second on y.
json scatter_chart(const ChartPlan& plan, const Aggregation& aggregation) {
    auto chart = base(Mark::kPoint);
    // Only a category colours the points; a group over time is left out of the chart.
    const bool coloured = plan.group && !plan.group->time;
    json values = json::array();
    for (const auto& point : aggregation.points) {
        json row = {{"x", tidy(point.x)}, {"y", tidy(point.y)}};
        if (coloured) {
            row["serie"] = point.series;
        }
        values.push_back(std::move(row));
    }
    chart["data"] = {{"values", std::move(values)}};
    chart["encoding"] = {
        {"x", {{"field", "x"}, {"type", "quantitative"}, {"title", plan.measures[0]}}},
        {"y", {{"field", "y"}, {"type", "quantitative"}, {"title", plan.measures[1]}}},
    };
    if (coloured) {
        chart["encoding"]["color"] = {{"field", "serie"}, {"type", "nominal"}, {"title", plan.group->field}};
    }
    return chart;
}

// "03" -> "marzo", "T2" -> "T2": a place in the year, as the axis names it.
std::string period_of_year(const std::string& label) {
    // Two characters that do not start with "T" are taken as a month number and must be digits,
    // since std::stoi throws otherwise. Other labels pass through unchanged.
    if (label.size() == 2 && label[0] != 'T') {
        return month_name(static_cast<unsigned>(std::stoi(label)));
    }
    return label;
}

}  // namespace

// These strings go into the chart's "mark" as they are, so they must stay valid Vega-Lite names.
std::string mark_name(Mark mark) {
    switch (mark) {
        case Mark::kBar:
            return "bar";
        case Mark::kLine:
            return "line";
        case Mark::kArea:
            return "area";
        case Mark::kArc:
            return "arc";
        case Mark::kPoint:
            return "point";
        case Mark::kRect:
            return "rect";
        case Mark::kText:
            return "text";
    }
    return "bar";
}

json vega_lite_chart(const ChartPlan& plan, const std::string& measure, const Aggregation& aggregation) {
    // Scatter plans leave before `measure` is used, because they take both measures from the plan.
    if (plan.scatter) {
        return scatter_chart(plan, aggregation);
    }
    const auto value_title = measure_title(plan, measure);
    if (plan.mark == Mark::kText) {
        return figure_chart(value_title, aggregation);
    }
    auto chart = base(plan.mark);
    const bool comparing = !plan.compared.empty();
    // Colour separates either the plan's series or the compared periods. When periods are compared
    // without a group, they are the groups themselves and need no colour.
    const bool coloured = plan.series.has_value() || (comparing && plan.group.has_value());
    // Periods compared within the year ("03" of 2025 and of 2026) are named, not dated.
    const bool within_year = comparing && plan.group && plan.group->time;
    // Compared periods have to share places on the axis: with real dates, March 2025 and March
    // 2026 would lie a year apart instead of together under "marzo".
    const bool time = plan.group && plan.group->time && !within_year;
    json values = json::array();
    for (const auto& row : aggregation.rows) {
        json value = {{"grupo", within_year ? period_of_year(row.group) : row.group},
                      {"valor", tidy(row.value)}};
        if (time) {
            // "fecha" is added beside "grupo", since the temporal axis needs a date while the
            // share tooltip still shows the group's label.
            value["fecha"] = bucket_start(row.group);
        }
        if (plan.share) {
            // With shares, "valor" is the percentage, so the amount behind it travels in its own
            // field for the tooltip.
            value["cantidad"] = tidy(row.amount);
        }
        if (coloured) {
            value["serie"] = row.series;
        }
        values.push_back(std::move(value));
    }
    chart["data"] = {{"values", std::move(values)}};

    const auto group_label = plan.group ? group_title(*plan.group, aggregation) : std::string("Período");
    // The rows arrive in their order (periods ascending, categories by value): the
    // axis keeps it. Periods are dates on a temporal axis, so a month without rows keeps
    // its place.
    json group_channel = {{"field", "grupo"}, {"type", "nominal"}, {"title", group_label}, {"sort", nullptr}};
    if (time) {
        // Months are assumed when the aggregation names no unit.
        const auto [unit, format] = time_unit_of(aggregation.unit.value_or(TimeUnit::kMonth));
        group_channel = {{"field", "fecha"},
                         {"type", "temporal"},
                         {"timeUnit", unit},
                         {"title", group_label},
                         {"axis", {{"format", format}, {"labelAngle", -45}}}};
    }
    json value_channel = {{"field", "valor"}, {"type", "quantitative"}, {"title", value_title}};
    if (plan.share) {
        value_channel["title"] = "Porcentaje de " + value_title;
    }
    // Without a series field the colours stand for compared periods, hence the title.
    const std::string series_title = plan.series ? plan.series->field : std::string("Período");
    json encoding;
    switch (plan.mark) {
        case Mark::kArc:
            encoding["theta"] = value_channel;
            // Stacking lays the slices end to end around the circle, and the order channel puts
            // the largest first.
            encoding["theta"]["stack"] = true;
            encoding["color"] = group_channel;
            encoding["order"] = {{"field", "valor"}, {"type", "quantitative"}, {"sort", "descending"}};
            break;
        case Mark::kRect:
            // A heat map: the colour carries the value, so the series takes the y axis. Without a
            // series there is a single strip of cells.
            encoding["x"] = group_channel;
            if (coloured) {
                encoding["y"] = {{"field", "serie"}, {"type", "nominal"}, {"title", series_title}};
            }
            encoding["color"] = value_channel;
            break;
        // Text charts have already returned above; the case is here so that the switch names each
        // mark.
        case Mark::kText:
        case Mark::kPoint:
        case Mark::kBar:
        case Mark::kLine:
        case Mark::kArea:
            encoding["x"] = group_channel;
            encoding["y"] = value_channel;
            if (coloured) {
                encoding["color"] = {
                    {"field", "serie"}, {"type", "nominal"}, {"title", series_title}, {"sort", nullptr}};
                // Compared bars stand side by side, not stacked.
                if (plan.mark == Mark::kBar && (comparing || plan.compare_values)) {
                    encoding["xOffset"] = {{"field", "serie"}, {"type", "nominal"}, {"sort", nullptr}};
                }
            }
            break;
    }
    if (plan.share) {
        // An explicit tooltip channel takes the place of the mark's default one, to show the
        // percentage with one decimal next to the amount it stands for.
        encoding["tooltip"] = json::array(
            {{{"field", "grupo"}, {"type", "nominal"}, {"title", group_label}},
             {{"field", "valor"}, {"type", "quantitative"}, {"title", "Porcentaje"}, {"format", ".1f"}},
             {{"field", "cantidad"}, {"type", "quantitative"}, {"title", value_title}, {"format", ",.2~f"}}});
    }
    chart["encoding"] = std::move(encoding);
    return chart;
}

}  // namespace devserver::analysis
