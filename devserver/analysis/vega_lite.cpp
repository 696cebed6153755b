/*
 * Builds the JSON of a Vega-Lite chart from a plan and its aggregated data. vega_lite_chart sends
 * scatter plans to scatter_chart, which draws sampled points; other plans become rows of "grupo",
 * "valor" and, with a series, "serie". Both start from base, and the encodings refer to the row
 * keys by name, so a key renamed in the data must be renamed in the channels as well. The mark
 * then decides which channels carry the group, the value and the series.
 */
#include "devserver/analysis/vega_lite.h"

#include <cmath>

#include "devserver/analysis/chart_text.h"

namespace devserver::analysis {

namespace {

using nlohmann::json;

constexpr const char* kSchema = "https://vega.github.io/schema/vega-lite/v6.json";
constexpr int kHeight = 280;

// Values carry at most four decimals: averages otherwise print their full precision.
double tidy(double value) {
    // 3.33333 becomes 3.3333.
    return std::round(value * 10000) / 10000;
}

json base(Mark mark) {
    json mark_json = {{"type", mark_name(mark)}, {"tooltip", true}};
    if (mark == Mark::kLine) {
        // A line through a single period has no length to draw; the point keeps that value
        // visible.
        mark_json["point"] = true;
    } else if (mark == Mark::kArea) {
        mark_json["line"] = true;
    }
    return {{"$schema", kSchema}, {"width", "container"}, {"height", kHeight}, {"mark", mark_json}};
}

json scatter_chart(const ChartPlan& plan, const Aggregation& aggregation) {
    auto chart = base(Mark::kPoint);
    // A time grouping gives the points no colour, so neither the rows nor the encoding mention a
    // series then.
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
    // Reads measures[0] and measures[1] unchecked: a scatter plan must carry two measures, x
    // first.
    chart["encoding"] = {
        {"x", {{"field", "x"}, {"type", "quantitative"}, {"title", plan.measures[0]}}},
        {"y", {{"field", "y"}, {"type", "quantitative"}, {"title", plan.measures[1]}}},
    };
    if (coloured) {
        chart["encoding"]["color"] = {{"field", "serie"}, {"type", "nominal"}, {"title", plan.group->field}};
    }
    return chart;
}

}  // namespace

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
    }
    // Reached for a value outside the enumerators, since the switch covers the named marks.
    return "bar";
}

json vega_lite_chart(const ChartPlan& plan, const std::string& measure, const Aggregation& aggregation) {
    // Must come first: scatter data sits in aggregation.points, while the code below reads
    // aggregation.rows.
    if (plan.scatter) {
        return scatter_chart(plan, aggregation);
    }
    auto chart = base(plan.mark);
    json values = json::array();
    for (const auto& row : aggregation.rows) {
        json value = {{"grupo", row.group}, {"valor", tidy(row.value)}};
        if (plan.series) {
            value["serie"] = row.series;
        }
        values.push_back(std::move(value));
    }
    chart["data"] = {{"values", std::move(values)}};

    const auto value_title = measure_title(plan, measure);
    // Without a grouping the axis or legend is labelled "Total".
    const auto group_label = plan.group ? group_title(*plan.group, aggregation) : std::string("Total");
    const bool time = plan.group && plan.group->time;
    // The rows arrive in their order (periods ascending, categories by value): the
    // axis keeps it. Periods are "2024-03" texts, read as ordered categories, so no
    // time zone can move them to the previous day.
    json group_channel = {{"field", "grupo"},
                          {"type", time ? "ordinal" : "nominal"},
                          {"title", group_label},
                          {"sort", nullptr}};
    json value_channel = {{"field", "valor"}, {"type", "quantitative"}, {"title", value_title}};
    json encoding;
    switch (plan.mark) {
        case Mark::kArc:
            encoding["theta"] = value_channel;
            // Stacking lays the slices end to end, and `order` below arranges them by value,
            // largest first.
            encoding["theta"]["stack"] = true;
            encoding["color"] = group_channel;
            encoding["order"] = {{"field", "valor"}, {"type", "quantitative"}, {"sort", "descending"}};
            break;
        case Mark::kRect:
            encoding["x"] = group_channel;
            // Without a series the heat map has no y channel and becomes a single strip of cells.
            if (plan.series) {
                encoding["y"] = {{"field", "serie"}, {"type", "nominal"}, {"title", plan.series->field}};
            }
            encoding["color"] = value_channel;
            break;
        case Mark::kPoint:
        case Mark::kBar:
        case Mark::kLine:
        case Mark::kArea:
            encoding["x"] = group_channel;
            encoding["y"] = value_channel;
            if (plan.series) {
                encoding["color"] = {{"field", "serie"}, {"type", "nominal"}, {"title", plan.series->field}};
            }
            break;
    }
    // Arc charts have no x channel, and writing to encoding["x"] here would create one.
    if (time && plan.mark != Mark::kArc && plan.mark != Mark::kRect) {
        encoding["x"]["axis"] = {{"labelAngle", -45}};
    }
    chart["encoding"] = std::move(encoding);
    return chart;
}

}  // namespace devserver::analysis
