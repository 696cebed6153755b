/*
 * Builds the Spanish wording of dashboard titles and labels from field profiles, widget
 * definitions and the ChartWords the renderer fills in. A chart title is put together from a
 * subject, a grouping phrase and an optional note on how many groups are shown. Field names reach
 * it already turned into labels, with words meaning "code" removed. The functions keep no state,
 * so call order matters only through the strings passed in.
 */
#include "devserver/dashboards/dashboard_titles.h"

#include <cctype>

#include "devserver/analysis/spanish_text.h"
#include "devserver/dashboards/field_fit.h"

namespace devserver::dashboards {

namespace {

// An empty measure counts rows whatever the aggregate says, matching chart_widget, which then
// reads the cube's count column even for a sum.
bool counts_rows(const WidgetDefinition& widget, const ChartWords& words) {
    return widget.aggregate == analysis::Aggregate::kCount || words.measure.empty();
}

// What the chart adds up, counts or averages: "Importe", "Operaciones", "Importe promedio".
std::string subject(const WidgetDefinition& widget, const ChartWords& words) {
    if (counts_rows(widget, words)) {
        return words.rows_noun;
    }
    switch (widget.aggregate) {
        case analysis::Aggregate::kMean:
            return words.measure + " promedio";
        case analysis::Aggregate::kMin:
            return words.measure + " mínimo";
        case analysis::Aggregate::kMax:
            return words.measure + " máximo";
        case analysis::Aggregate::kSum:
        // A count has already returned above; a sum needs no suffix, so the plain measure label
        // stands.
        case analysis::Aggregate::kCount:
            break;
    }
    return words.measure;
}

std::string lower_first(std::string text) {
    // The cast matters: passing a negative char to isupper or tolower is undefined, and UTF-8
    // bytes of accented letters can be negative.
    if (!text.empty() && std::isupper(static_cast<unsigned char>(text[0])) != 0) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// The first word of a field's name, as it stands inside a sentence: "Precio unitario" -> "precio".
std::string first_word(const analysis::FieldProfile& field) {
    auto label = analysis::display_name(field.name);
    const auto space = label.find(' ');
    return lower_first(space == std::string::npos ? label : label.substr(0, space));
}

}  // namespace

std::string chart_title(const WidgetDefinition& widget, const ChartWords& words) {
    // A period wins over a group label.
    std::string by = "por " + (words.period ? period_word(*words.period) : words.group);
    if (!words.series.empty()) {
        by += " y " + words.series;
    }
    std::string title;
    switch (widget.mark) {
        case analysis::Mark::kArc:
            title = "Participación de " + subject(widget, words) + " " + by;
            break;
        case analysis::Mark::kRect:
            title = "Mapa de calor de " + subject(widget, words) + " " + by;
            break;
        case analysis::Mark::kBar:
        case analysis::Mark::kLine:
        case analysis::Mark::kArea:
        case analysis::Mark::kPoint:
            title = subject(widget, words) + " " + by;
            break;
        case analysis::Mark::kText:
            // A single figure groups nothing.
            title = subject(widget, words);
            break;
    }
    // Set when groups were left out: top = 10 adds " (los 10 mayores)", or "menores" when the
    // widget ranks the lowest.
    if (words.top) {
        title += " (los " + std::to_string(*words.top) + (widget.lowest ? " menores)" : " mayores)");
    }
    return title;
}

std::string monthly_title(const std::string& title, const std::string& month) {
    return title + " · " + month;
}

std::string worked_out_title(const std::string& title, const analysis::FieldProfile& quantity,
                             const analysis::FieldProfile& price) {
    return title + " (" + first_word(quantity) + " × " + first_word(price) + ")";
}

std::string field_label(const analysis::FieldProfile& field) {
    if (!says_code(field)) {
        return analysis::display_name(field.name);
    }
    // Drop the words of the name that say "code", keeping the others as written.
    std::string kept;
    std::string word;
    // Tests each word by itself through a profile holding just that word, so one code word doesn't
    // condemn the rest. "de" and "del" go too, as they would dangle once their noun is dropped.
    const auto flush = [&] {
        if (word.empty()) {
            return;
        }
        analysis::FieldProfile alone;
        alone.name_words = analysis::words(word);
        const auto folded = analysis::folded_words(word);
        if (!says_code(alone) && folded != "de" && folded != "del") {
            kept += (kept.empty() ? "" : " ") + word;
        }
        word.clear();
    };
    for (const char c : field.name) {
        if (c == ' ' || c == '_' || c == '-' || c == '.') {
            flush();
        } else {
            word += c;
        }
    }
    // The last word has no separator after it, so it is flushed here.
    flush();
    // A name made up solely of dropped words falls back to its full form, so the label isn't
    // blank.
    return kept.empty() ? analysis::display_name(field.name) : analysis::display_name(kept);
}

// render_dashboard also uses this text as the computed column's name.
std::string product_label(const analysis::FieldProfile& quantity, const analysis::FieldProfile& price) {
    return analysis::display_name(quantity.name) + " × " + lower_first(analysis::display_name(price.name));
}

}  // namespace devserver::dashboards
