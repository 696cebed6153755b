/*
 * Puts a computed chart into Spanish words: titles, an explanation of how the figures were made,
 * and a leading finding. The public functions read the plan (what was asked) and the aggregation
 * (what came out) and build a new string, keeping no state between calls. chart_finding is the
 * dispatcher: it deals with scatter plots, empty results and ungrouped charts first, then hands
 * the rows to the finding for series, periods or categories. Those three take the front row
 * without testing for one, so they depend on that order.
 */
#include "devserver/analysis/chart_text.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "devserver/analysis/spanish_text.h"
#include "devserver/analysis/time_phrases.h"

namespace devserver::analysis {

namespace {

// An empty measure name means rows are counted, whatever the aggregate says, so the texts test
// this before they look at the aggregate.
bool counting(const ChartPlan& plan, const std::string& measure) {
    return plan.aggregate == Aggregate::kCount || measure.empty();
}

std::string aggregate_word(Aggregate aggregate) {
    switch (aggregate) {
        case Aggregate::kSum:
            return "suma";
        case Aggregate::kMean:
            return "promedio";
        case Aggregate::kCount:
            return "conteo";
        case Aggregate::kMin:
            return "mínimo";
        case Aggregate::kMax:
            return "máximo";
    }
    return "suma";
}

// True when periods are compared along a time axis. The group labels are then positions inside a
// year, such as "03" or "T1", and not full buckets such as "2024-03".
bool within_year(const ChartPlan& plan) {
    return !plan.compared.empty() && plan.group && plan.group->time;
}

// The measure as the subject of a sentence: "Total", "El promedio de Precio".
std::string subject(const ChartPlan& plan, const std::string& measure) {
    if (counting(plan, measure)) {
        return "El número de registros";
    }
    switch (plan.aggregate) {
        case Aggregate::kMean:
            return "El promedio de " + measure;
        case Aggregate::kMin:
            return "El mínimo de " + measure;
        case Aggregate::kMax:
            return "El máximo de " + measure;
        case Aggregate::kSum:
        case Aggregate::kCount:
            break;
    }
    return measure;
}

// "12.345,50 de Total", "34 registros", "un promedio de 45,20 de Precio".
std::string amount(const ChartPlan& plan, const std::string& measure, double value) {
    if (counting(plan, measure)) {
        // The singular has a tolerance because the value is a double: anything within 0.005 of 1
        // is "registro", while 0 and 2 take "registros".
        return spanish_number(value) + (std::fabs(value - 1) < 0.005 ? " registro" : " registros");
    }
    switch (plan.aggregate) {
        case Aggregate::kMean:
            return "un promedio de " + spanish_number(value) + " de " + measure;
        case Aggregate::kMin:
            return "un mínimo de " + spanish_number(value) + " de " + measure;
        case Aggregate::kMax:
            return "un máximo de " + spanish_number(value) + " de " + measure;
        case Aggregate::kSum:
        case Aggregate::kCount:
            break;
    }
    return spanish_number(value) + " de " + measure;
}

// Rounds to a whole percentage: 30 of 200 is 0.15, times 100, so "15 %". The caller must rule out
// a whole of zero, as category_finding does.
std::string percent(double part, double whole) {
    return spanish_number(std::round(part / whole * 100)) + " %";
}

std::string label_text(const ChartPlan& plan, const std::string& label) {
    if (within_year(plan)) {
        // A two-character label without a T is a month number: "03" becomes month_name(3). "T1"
        // has two characters as well, and std::stoi would throw on it.
        return label.size() == 2 && label[0] != 'T' ? month_name(static_cast<unsigned>(std::stoi(label)))
                                                    : label;
    }
    return plan.group && plan.group->time ? period_text(label) : label;
}

std::string comparison_finding(const ChartPlan& plan, const std::string& measure,
                               const Aggregation& aggregation);

std::string category_finding(const ChartPlan& plan, const std::string& measure,
                             const Aggregation& aggregation) {
    if (plan.compare_values) {
        // An empty text means there were fewer than two things to compare, and the ranking
        // sentence below takes over.
        if (auto text = comparison_finding(plan, measure, aggregation); !text.empty()) {
            return text;
        }
    }
    const auto& rows = aggregation.rows;
    // The ranking is read off the row order, with no sorting here: the first row is taken as the
    // leader, or as the lowest when plan.lowest is set.
    const auto& first = rows.front();
    std::string text = label_text(plan, first.group);
    text += plan.lowest ? " es el más bajo con " : " lidera con ";
    text += amount(plan, measure, first.amount);
    // The share needs a known, positive whole to divide by. A lone group is left out because it
    // would only be told that it is the whole total.
    if (aggregation.whole && *aggregation.whole > 0 && aggregation.groups > 1) {
        text += " (" + percent(first.amount, *aggregation.whole) + " del total)";
    }
    text += ".";
    if (rows.size() > 1) {
        text += (plan.lowest ? " Luego viene " : " Le sigue ") + label_text(plan, rows[1].group) + " con " +
                spanish_number(rows[1].amount) + ".";
    }
    if (aggregation.other_groups > 0) {
        text += " Las " + spanish_number(static_cast<double>(aggregation.other_groups)) +
                " porciones más chicas van juntas en «" + kOthers + "».";
    }
    return text;
}

std::string time_finding(const ChartPlan& plan, const std::string& measure, const Aggregation& aggregation) {
    const auto& rows = aggregation.rows;
    const bool weeks = aggregation.unit == TimeUnit::kWeek;
    // The lambda hides the namespace function of the same name, hence the analysis:: inside it. A
    // week bucket is just the date of its Monday, so the prefix tells it from a single day.
    const auto period_text = [weeks](const std::string& bucket) {
        return (weeks ? "la semana del " : "") + analysis::period_text(bucket);
    };
    if (rows.size() == 1) {
        return subject(plan, measure) + " fue de " + spanish_number(rows.front().value) + " en " +
               period_text(rows.front().group) + ".";
    }
    const auto& first = rows.front();
    const auto& last = rows.back();
    std::string text = subject(plan, measure) + " pasó de " + spanish_number(first.value) + " en " +
                       period_text(first.group) + " a " + spanish_number(last.value) + " en " +
                       period_text(last.group);
    // The percentage needs a positive start: zero cannot be divided by, and a negative one would
    // turn the sign round. From 800 to 1000 gives 200 / 800 * 100 = 25, shown as "+25 %".
    if (first.value > 0) {
        const double change = std::round((last.value - first.value) / first.value * 100);
        text += " (" + std::string(change > 0 ? "+" : "") + spanish_number(change) + " %)";
    }
    text += ".";
    const AggregateRow* peak = &rows.front();
    for (const auto& row : rows) {
        if (row.value > peak->value) {
            peak = &row;
        }
    }
    // Addresses are compared, not values: a peak at either end is already in the sentence above.
    // For 5, 9, 7 the middle period is added; for 5, 7, 9 nothing is.
    if (peak != &first && peak != &last) {
        text += " El punto más alto fue " + period_text(peak->group) + ", con " +
                spanish_number(peak->value) + ".";
    }
    return text;
}

// "2025: 900 de Importe; 2026: 1.200 de Importe. Diferencia de 2026 respecto de 2025: +300
// (+33 %).": two periods compared, and by how much.
std::string difference(const ChartPlan& plan, const std::string& measure, const std::string& a,
                       double a_value, const std::string& b, double b_value) {
    std::string text = a + ": " + amount(plan, measure, a_value) + "; " + b + ": " +
                       amount(plan, measure, b_value) + ". Diferencia de " + b + " respecto de " + a + ": " +
                       std::string(b_value - a_value > 0 ? "+" : "") + spanish_number(b_value - a_value);
    if (a_value > 0) {
        const double change = std::round((b_value - a_value) / a_value * 100);
        text += " (" + std::string(change > 0 ? "+" : "") + spanish_number(change) + " %)";
    }
    return text + ".";
}

// Adds up the rows of each compared thing and words the first two totals, periods in date order
// and values by size. With fewer than two it returns an empty string, which category_finding and
// series_finding take as the signal to use their own sentence.
std::string comparison_finding(const ChartPlan& plan, const std::string& measure,
                               const Aggregation& aggregation) {
    // The compared things in the order asked, each with its aggregate over the groups
    // shown (a sum of sums, a count of counts; otherwise the aggregate of its rows).
    std::vector<std::pair<std::string, double>> totals;
    // Where the compared names sit depends on the chart. Periods without a grouping, or compared
    // values without a series, are themselves the groups, so the name is in row.group; otherwise
    // it is in row.series.
    const bool as_groups = (!plan.compared.empty() && !plan.group) ||
                           (plan.compare_values && !plan.series && plan.compared.empty());
    for (const auto& row : aggregation.rows) {
        const auto& name = as_groups ? row.group : row.series;
        // A linear search over a vector keeps the order of first appearance, which a map keyed by
        // name would replace with alphabetical order.
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == name; });
        if (it == totals.end()) {
            totals.emplace_back(name, 0);
            it = totals.end() - 1;
        }
        it->second += row.amount;
    }
    if (totals.size() < 2) {
        return {};
    }
    const bool additive = plan.aggregate == Aggregate::kSum || counting(plan, measure);
    // Means, minima and maxima cannot be added across groups: means of 10 and 20 would make a
    // senseless 30. The text then names the two and gives no figure.
    if (!additive) {
        return "Se comparan " + totals[0].first + " y " + totals[1].first + " grupo a grupo.";
    }
    if (!plan.compared.empty()) {
        // Periods: the later one against the earlier.
        const auto& starts = aggregation.compared_starts;
        const auto& labels = aggregation.compared_series;
        // The two vectors run in parallel, so a label's index in one finds its start in the other.
        // A label that is not found counts as 0.
        const auto start_of = [&](const std::string& label) {
            const auto it = std::find(labels.begin(), labels.end(), label);
            return it == labels.end() ? 0 : starts[static_cast<std::size_t>(it - labels.begin())];
        };
        // difference() takes its first value as the base, so the earlier period has to go there
        // for growth to read as a rise.
        if (start_of(totals[0].first) > start_of(totals[1].first)) {
            std::swap(totals[0], totals[1]);
        }
        return difference(plan, measure, totals[0].first, totals[0].second, totals[1].first,
                          totals[1].second);
    }
    // Values: the larger one, and by how much.
    if (totals[1].second > totals[0].second) {
        std::swap(totals[0], totals[1]);
    }
    std::string text = totals[0].first + ": " + amount(plan, measure, totals[0].second) + "; " +
                       totals[1].first + ": " + amount(plan, measure, totals[1].second) + ". " +
                       totals[0].first + " supera a " + totals[1].first + " en " +
                       spanish_number(totals[0].second - totals[1].second);
    // The percentage is relative to the smaller value, and the swap above has put the larger one
    // first, hence the fixed plus sign: 1200 against 900 is 300 / 900, "+33 %".
    if (totals[1].second > 0) {
        text += " (+" +
                spanish_number(std::round((totals[0].second - totals[1].second) / totals[1].second * 100)) +
                " %)";
    }
    return text + ".";
}

std::string series_finding(const ChartPlan& plan, const std::string& measure,
                           const Aggregation& aggregation) {
    if (!plan.compared.empty() || plan.compare_values) {
        if (auto text = comparison_finding(plan, measure, aggregation); !text.empty()) {
            return text;
        }
    }
    // Two answers are worked out: the series with the largest sum and the single highest row. They
    // can differ: with A at 10 and 1 and B at 6 and 7, the highest row is A's 10, but B leads with
    // 13.
    std::map<std::string, double> totals;
    for (const auto& row : aggregation.rows) {
        totals[row.series] += row.value;
    }
    auto best = totals.begin();
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        if (it->second > best->second) {
            best = it;
        }
    }
    const AggregateRow* top = &aggregation.rows.front();
    for (const auto& row : aggregation.rows) {
        if (row.value > top->value) {
            top = &row;
        }
    }
    std::string text = "El valor más alto es " + spanish_number(top->value) + " (" +
                       label_text(plan, top->group) + ", " + top->series + ").";
    if (plan.aggregate == Aggregate::kSum || counting(plan, measure)) {
        text += " En conjunto destaca " + best->first + " con " + amount(plan, measure, best->second) + ".";
    }
    return text;
}

// Pearson's r in two passes, the means first and then the products of deviations. For (1,2),
// (2,4), (3,6) the means are 2 and 4, sxy is 4, sxx 2 and syy 8, so r is 4 / sqrt(16) = 1.
double correlation(const std::vector<ScatterPoint>& points) {
    const auto n = static_cast<double>(points.size());
    double sx = 0;
    double sy = 0;
    for (const auto& p : points) {
        sx += p.x;
        sy += p.y;
    }
    const double mx = sx / n;
    const double my = sy / n;
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (const auto& p : points) {
        sxy += (p.x - mx) * (p.y - my);
        sxx += (p.x - mx) * (p.x - mx);
        syy += (p.y - my) * (p.y - my);
    }
    // If one axis does not vary, its sum of squares is 0 and the quotient is undefined, so 0
    // stands for no relation. An empty vector ends here too, as its loops add nothing.
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

// Needs two measures in the plan. The aggregation's own correlation is used when present; the
// drawn points are the fallback.
std::string scatter_finding(const ChartPlan& plan, const Aggregation& aggregation) {
    // Two points that differ in both x and y lie on a line and give r of 1 or -1, so fewer than
    // three rows prove nothing.
    if (aggregation.point_rows < 3) {
        return "Hay muy pocos puntos para ver una relación entre " + plan.measures[0] + " y " +
               plan.measures[1] + ".";
    }
    // Over every row, not only the points drawn.
    const double r = aggregation.correlation.value_or(correlation(aggregation.points));
    // Rounding is for display alone, and the thresholds below use the exact r: 0.697 is shown
    // rounded to 0.7 but still counts as "moderada".
    const std::string r_text = "(r = " + spanish_number(std::round(r * 100) / 100) + ")";
    const double strength = std::fabs(r);
    if (strength < 0.2) {
        return "No se ve una relación clara entre " + plan.measures[0] + " y " + plan.measures[1] + " " +
               r_text + ".";
    }
    const std::string degree = strength >= 0.7 ? "fuerte" : (strength >= 0.4 ? "moderada" : "débil");
    return "La relación entre " + plan.measures[0] + " y " + plan.measures[1] + " es " +
           (r > 0 ? "positiva" : "negativa") + " y " + degree + " " + r_text + ".";
}

}  // namespace

std::string measure_title(const ChartPlan& plan, const std::string& measure) {
    if (counting(plan, measure)) {
        return "Registros (conteo)";
    }
    return measure + " (" + aggregate_word(plan.aggregate) + ")";
}

std::string group_title(const Grouping& grouping, const Aggregation& aggregation) {
    if (!grouping.time) {
        return grouping.field;
    }
    // A time grouping without a unit is treated as monthly, as in the title and the explanation.
    switch (aggregation.unit.value_or(TimeUnit::kMonth)) {
        case TimeUnit::kDay:
            return "Día";
        case TimeUnit::kWeek:
            return "Semana";
        case TimeUnit::kQuarter:
            return "Trimestre";
        case TimeUnit::kYear:
            return "Año";
        case TimeUnit::kMonth:
            break;
    }
    return "Mes";
}

// Built from the inside out: the measure, the grouping, the series, then the share and the
// periods. "Participación de" is added after the grouping so that it covers the whole phrase.
std::string chart_title(const ChartPlan& plan, const std::string& measure, const Aggregation& aggregation) {
    if (plan.scatter) {
        return plan.measures[1] + " frente a " + plan.measures[0];
    }
    std::string what = counting(plan, measure)
                           ? "Registros de " + display_name(plan.entity->entity.name)
                           : (plan.aggregate == Aggregate::kSum ? measure : "Promedio de " + measure);
    // Replaces the "Promedio de" that the expression above gives to whatever is neither a count
    // nor a sum.
    if (plan.aggregate == Aggregate::kMin && !counting(plan, measure)) {
        what = "Mínimo de " + measure;
    } else if (plan.aggregate == Aggregate::kMax && !counting(plan, measure)) {
        what = "Máximo de " + measure;
    }
    std::string title;
    if (plan.group && plan.group->time) {
        title = "Evolución de " + what + " por " + unit_noun(aggregation.unit.value_or(TimeUnit::kMonth));
    } else if (plan.group) {
        title = what + " por " + plan.group->field;
    } else {
        title = what;
    }
    if (plan.series) {
        title += " y " + plan.series->field;
    }
    if (plan.share) {
        title = "Participación de " + title;
    }
    if (!aggregation.compared_labels.empty()) {
        title += ": " + aggregation.compared_labels.front();
        for (std::size_t i = 1; i < aggregation.compared_labels.size(); ++i) {
            const auto& label = aggregation.compared_labels[i];
            // Spanish contracts "a" and "el", so the article is cut off and "al" written: "el mes
            // pasado" becomes " frente al mes pasado".
            title += label.rfind("el ", 0) == 0 ? " frente al " + label.substr(3) : " frente a " + label;
        }
    }
    if (!aggregation.period_label.empty()) {
        // A label of four characters is taken for a year and reads " en 2024"; other lengths
        // follow a comma.
        const bool year = aggregation.period_label.size() == 4;
        title += (year ? " en " : ", ") + aggregation.period_label;
    }
    return title;
}

std::string chart_explanation(const ChartPlan& plan, const std::string& measure,
                              const Aggregation& aggregation) {
    const std::string entity = display_name(plan.entity->entity.name);
    std::string text;
    if (plan.scatter) {
        text = "Cada punto es una fila de " + entity + ": " + plan.measures[0] + " en el eje horizontal y " +
               plan.measures[1] + " en el vertical.";
        if (aggregation.point_rows > aggregation.points.size()) {
            text += " Se muestran " + spanish_number(static_cast<double>(aggregation.points.size())) +
                    " de " + spanish_number(static_cast<double>(aggregation.point_rows)) +
                    " filas, tomadas a intervalos regulares.";
        }
    } else {
        if (counting(plan, measure)) {
            text = "Conteo de registros de " + entity;
        } else {
            std::string how = aggregate_word(plan.aggregate);
            // Capitalises by ASCII offset: 's' - 'a' + 'A' is 'S'. This holds while the words from
            // aggregate_word begin with a plain lowercase letter; an accented one takes two bytes
            // in UTF-8 and would be garbled.
            how[0] = static_cast<char>(how[0] - 'a' + 'A');
            if (plan.aggregate == Aggregate::kMin || plan.aggregate == Aggregate::kMax) {
                how = plan.aggregate == Aggregate::kMin ? "Mínimo" : "Máximo";
            }
            text = how + " de " + measure + " en " + entity;
        }
        if (plan.group && plan.group->time) {
            text +=
                " por " + unit_noun(aggregation.unit.value_or(TimeUnit::kMonth)) + " de " + plan.group->field;
        } else if (plan.group) {
            text += " por " + plan.group->field;
            text += plan.lowest ? ", de menor a mayor" : ", de mayor a menor";
        }
        if (plan.series) {
            text += ", con un color por " + plan.series->field;
        }
        text += ".";
        if (plan.share) {
            text += " Cada valor es su porcentaje del total.";
        }
        if (aggregation.other_groups > 0) {
            text += " Las " + spanish_number(static_cast<double>(aggregation.other_groups)) +
                    " porciones más chicas se suman en «" + kOthers + "».";
        }
        if (aggregation.filled_gaps > 0) {
            text += " Los períodos sin filas se muestran en cero.";
        }
        // Tells the reader that groups were cut off. It is skipped when the small ones were merged
        // into kOthers, because then none is missing, and on a time axis, which is not ranked.
        if (plan.group && !plan.group->time && aggregation.other_groups == 0 &&
            aggregation.shown_groups < aggregation.groups) {
            text += " Se muestran " + std::string("los ") +
                    spanish_number(static_cast<double>(aggregation.shown_groups)) +
                    (plan.lowest ? " más bajos de " : " más altos de ") +
                    spanish_number(static_cast<double>(aggregation.groups)) + ".";
        }
        if (aggregation.dropped_series > 0) {
            text += " Quedan fuera " + spanish_number(static_cast<double>(aggregation.dropped_series)) +
                    " valores de " + plan.series->field + " con menos peso.";
        }
    }
    for (const auto& filter : plan.filters) {
        text += std::string(filter.exclude ? " Sin filas con " : " Solo filas con ") + filter.field + " ";
        for (std::size_t i = 0; i < filter.values.size(); ++i) {
            // Joins the values as a Spanish list, with " o " before the last: three values give
            // "Lima, Cusco o Piura", and two give "Lima o Cusco".
            text += (i == 0 ? "" : (i + 1 == filter.values.size() ? " o " : ", ")) + filter.values[i];
        }
        text += ".";
    }
    if (!aggregation.period_label.empty()) {
        text += " Solo filas con " + plan.period_field + " en " + aggregation.period_label + ".";
    }
    if (plan.scatter) {
        text += " La correlación se calcula sobre las " +
                spanish_number(static_cast<double>(aggregation.point_rows)) + " filas.";
    }
    return text;
}

std::string chart_finding(const ChartPlan& plan, const std::string& measure, const Aggregation& aggregation) {
    if (plan.scatter) {
        return scatter_finding(plan, aggregation);
    }
    // Has to come before the findings below, since front() on an empty vector is undefined.
    // Scatter plots are answered earlier because they use points, not rows.
    if (aggregation.rows.empty()) {
        return {};
    }
    // Without a grouping the compared periods are the rows themselves. No other sentence stands
    // behind this one, so fewer than two periods give an empty finding.
    if (!plan.group && !plan.compared.empty()) {
        return comparison_finding(plan, measure, aggregation);
    }
    if (!plan.group) {
        // subject() returns the bare measure for a sum, which would not read well before "de" and
        // the entity, so the sum is spelled out here.
        const bool summed = plan.aggregate == Aggregate::kSum && !counting(plan, measure);
        return (summed ? "La suma de " + measure : subject(plan, measure)) + " de " +
               display_name(plan.entity->entity.name) + " es " +
               spanish_number(aggregation.rows.front().value) + ".";
    }
    // plan.group is set from here on, which the time test below needs. Series and comparisons go
    // first because their rows are told apart by row.series, which the two simpler findings do not
    // look at.
    if (plan.series || !plan.compared.empty()) {
        return series_finding(plan, measure, aggregation);
    }
    if (plan.group->time) {
        return time_finding(plan, measure, aggregation);
    }
    return category_finding(plan, measure, aggregation);
}

}  // namespace devserver::analysis
