#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/analysis/chart_plan.h"
#include "devserver/analysis/field_roles.h"

namespace devserver::dashboards {

// What a template needs from one entity. A role is filled by the field of the entity
// whose name and values fit it best; a role with hints only by a field whose name says so.
enum class RoleKind {
    kMeasure,   // a number to add up
    kMoney,     // an amount of money: a field named so, or quantity × unit price
    kDate,      // dates, however the workbook held them
    kCategory,  // something to group by
    kKey,       // something that identifies (a customer, a product): counted distinct
};

struct Role {
    RoleKind kind = RoleKind::kMeasure;
    // Folded words the field's name must hold one of; none: any field of the kind.
    std::vector<const char*> hints;
    // What the suggestion says is missing when no field fills the role.
    const char* missing = "";
};

// A key figure's computation.
enum class Figure {
    kSum,       // of the measure
    kMean,      // of the measure
    kMax,       // of the measure
    kCount,     // rows
    kDistinct,  // distinct values of the key
    kTopShare,  // the largest category's share of the measure's sum, in percent
};

// The periods of a date axis, chosen from the span of the data: a coarse axis reads
// months (years beyond a few years), a fine one days, weeks beyond a few months, or
// months beyond a few years. The two never pick the same periods.
enum class Grain { kCoarse, kFine };

// One widget of a template. Roles are indexes into the template's roles; a widget is
// drawn only when every role it names is filled.
struct WidgetDefinition {
    std::string id;
    std::string type;   // "kpi" or the chart's mark
    std::string title;  // key figures only; charts are titled from what they show
    // Key figures.
    Figure figure = Figure::kSum;
    std::string format = "number";
    // The figure of the last complete month, with its change against the month before
    // (and said so in the title); the whole data's, without a trend, when that cannot
    // be told. Otherwise always the whole data's, never with a trend.
    bool monthly = false;
    // Charts: the aggregate and the groupings.
    analysis::Aggregate aggregate = analysis::Aggregate::kSum;
    analysis::Mark mark = analysis::Mark::kBar;
    // Charts over time: how fine the date's periods on the axis are.
    std::optional<Grain> grain;
    std::optional<std::size_t> group;   // role grouping the axis (or the slices)
    std::optional<std::size_t> series;  // role drawn as colours
    std::optional<std::size_t> limit;   // most categories shown
    bool lowest = false;                // the limit keeps the lowest values
    // Roles the widget reads: the measure (none: counting), the date, the key counted.
    std::optional<std::size_t> measure;
    std::optional<std::size_t> date;
    std::optional<std::size_t> key;
    int width = 3;
    int height = 2;

    std::vector<std::size_t> roles() const;
};

struct DashboardTemplate {
    std::string slug;
    std::string name;
    std::string icon;
    std::string category;
    std::string description;
    std::vector<Role> roles;
    std::vector<WidgetDefinition> widgets;
    // What one row is, in chart titles that count rows: "Operaciones por mes".
    std::string rows_noun = "Registros";

    nlohmann::json to_json() const;  // {slug, name, icon, category, description}
    // What an instance lists before it is drawn: {id, type, title, width, height} each.
    nlohmann::json outline_json() const;
};

// Every template, the one most users start from first.
const std::vector<DashboardTemplate>& catalog();
const DashboardTemplate* find_template(const std::string& slug);

}  // namespace devserver::dashboards
