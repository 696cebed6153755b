/*
 * Writes the Spanish sentence that tells the user how a request was read. understood_line builds
 * it left to right: what is measured, the grouping and series, the filters, the period or compared
 * periods, and last how many groups are shown. It mixes the plan, which holds what was asked, with
 * the aggregation, which holds what came out, such as the unit and the group counts. The helpers
 * return bare fragments, and understood_line adds the commas between them and the full stop.
 */
#include "devserver/analysis/reply_text.h"

#include "devserver/analysis/spanish_text.h"
#include "devserver/analysis/time_phrases.h"

namespace devserver::analysis {

namespace {

// A scatter plan must carry two measures, as both are indexed without a check; the request reader
// fills them in read_scatter. The counting texts need plan.entity to be set. Share is tested
// before the aggregate, so a share names the measure and not how it was aggregated.
std::string what_is_measured(const ChartPlan& plan, const std::string& measure) {
    if (plan.scatter) {
        return "Relación entre " + plan.measures[0] + " y " + plan.measures[1];
    }
    const bool counting = plan.aggregate == Aggregate::kCount || measure.empty();
    if (plan.share) {
        return counting ? "Porcentaje de registros de " + display_name(plan.entity->entity.name)
                        : "Porcentaje del total de " + measure;
    }
    if (counting) {
        return "Número de registros de " + display_name(plan.entity->entity.name);
    }
    switch (plan.aggregate) {
        case Aggregate::kMean:
            return "Promedio de " + measure;
        case Aggregate::kMax:
            return "Máximo de " + measure;
        case Aggregate::kMin:
            return "Mínimo de " + measure;
        case Aggregate::kSum:
        case Aggregate::kCount:
            break;
    }
    return "Suma de " + measure;
}

// The unit the aggregation reports wins over the one in the plan, with month as the last fallback.
// The date field is named when the entity has several, as in "mes de Fecha de pago".
std::string grouping_text(const ChartPlan& plan, const Grouping& grouping, const Aggregation& aggregation) {
    if (!grouping.time) {
        return grouping.field;
    }
    std::string text = unit_noun(aggregation.unit.value_or(grouping.unit.value_or(TimeUnit::kMonth)));
    if (plan.entity != nullptr && plan.entity->with_role(FieldRole::kDate).size() > 1) {
        text += " de " + grouping.field;
    }
    return text;
}

// Puts last before the final item and commas between the others: Lima, Cusco and Puno with " y "
// give "Lima, Cusco y Puno". One item comes back bare, and an empty list gives empty text.
std::string joined(const std::vector<std::string>& items, const std::string& last) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : (i + 1 == items.size() ? last : ", ")) + items[i];
    }
    // "frente a el año anterior" is said "frente al año anterior".
    for (auto at = out.find(" a el "); at != std::string::npos; at = out.find(" a el ", at)) {
        // Six characters become four and the search resumes at the same place, so the loop ends.
        out.replace(at, 6, " al ");
    }
    return out;
}

std::string filter_text(const ChartPlan& plan, const ValueFilter& filter) {
    const auto* field = plan.entity != nullptr ? plan.entity->field(filter.field) : nullptr;
    if (field != nullptr && field->boolean && filter.values.size() == 1) {
        // The request reader puts the negation of a named yes/no field in the value "No", so the
        // value alone chooses the wording here.
        return std::string(filter.values.front() == "Sí" ? "solo con " : "solo sin ") + filter.field;
    }
    std::vector<std::string> values = filter.values;
    if (field != nullptr && field->numeric) {
        for (auto& value : values) {
            value = filter.field + " " + value;
        }
    }
    if (plan.compare_values && !filter.exclude && values.size() > 1) {
        return joined(values, " frente a ");
    }
    return (filter.exclude ? "sin " : "solo ") + joined(values, filter.exclude ? " ni " : " y ");
}

}  // namespace

std::string understood_line(const ChartPlan& plan, const std::string& measure,
                            const Aggregation& aggregation) {
    std::string text = what_is_measured(plan, measure);
    if (plan.group && !plan.scatter) {
        text += " por " + grouping_text(plan, *plan.group, aggregation);
        if (plan.series) {
            text += " y " + grouping_text(plan, *plan.series, aggregation);
        }
    } else if (plan.scatter && plan.group) {
        text += ", un color por " + plan.group->field;
    }
    for (const auto& filter : plan.filters) {
        text += ", " + filter_text(plan, filter);
    }
    if (!aggregation.period_label.empty()) {
        text += ", solo " + aggregation.period_label;
    }
    if (!aggregation.compared_labels.empty()) {
        text += ", " + joined(aggregation.compared_labels, " frente a ");
    }
    // With 30 of 45 groups shown this adds "los 30 mayores de 45". An explicit limit skips it,
    // having its own wording below.
    if (!plan.limit && plan.group && !plan.group->time && aggregation.other_groups == 0 &&
        aggregation.shown_groups < aggregation.groups) {
        // The chart's cap: said here, so a cut list is never taken for the whole.
        text += ", los " + std::to_string(aggregation.shown_groups) +
                (plan.lowest ? " menores de " : " mayores de ") + std::to_string(aggregation.groups);
    }
    if (plan.limit && plan.group && !plan.group->time) {
        const bool one = *plan.limit == 1;
        text += one ? (plan.lowest ? ", el menor" : ", el mayor")
                    : ", los " + std::to_string(*plan.limit) + (plan.lowest ? " menores" : " mayores");
    }
    return text + ".";
}

}  // namespace devserver::analysis
