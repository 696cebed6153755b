#include "devserver/analysis/chart_answers.h"

#include <cctype>

#include "devserver/analysis/aggregation.h"
#include "devserver/analysis/business_words.h"
#include "devserver/analysis/chart_text.h"
#include "devserver/analysis/guide_examples.h"
#include "devserver/analysis/reply_text.h"
#include "devserver/analysis/request_reader.h"
#include "devserver/analysis/spanish_text.h"
#include "devserver/analysis/vega_lite.h"

namespace devserver {

namespace {

using analysis::EntityProfile;

std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += i + 1 == items.size() ? " o " : ", ";
        }
        out += items[i];
    }
    return out;
}

// What can be asked: the entities with rows and a couple of requests about them.
std::string what_can_be_asked(const std::vector<EntityProfile>& profiles, const std::string& lead) {
    if (profiles.empty()) {
        return "Todavía no hay datos cargados para hacer gráficos. Carga un Excel y luego pide, por ejemplo, "
               "«Total por Región en barras» o «Evolución de Total por mes».";
    }
    std::vector<std::string> entities;
    std::vector<std::string> examples;
    for (const auto& profile : profiles) {
        entities.push_back(analysis::display_name(profile.entity.name));
        for (const auto& example : analysis::example_candidates(profile)) {
            if (examples.size() < 2) {
                examples.push_back("«" + example + "»");
                break;
            }
        }
    }
    std::string text = lead + " Puedes preguntar sobre " + listed(entities) +
                       ": qué medir (un total, un promedio o cuántos registros), por qué agruparlo "
                       "y en qué período";
    if (!examples.empty()) {
        text += "; por ejemplo, " + listed(examples);
    }
    return text + ".";
}

// The request's own spelling of a folded word ("región" for "region"), or the folded word.
std::string as_typed(std::string_view request, const std::string& folded) {
    std::string piece;
    const auto matches = [&] { return !piece.empty() && analysis::folded_words(piece) == folded; };
    for (const char c : request) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::isalnum(byte) != 0) {
            piece += c;
            continue;
        }
        if (matches()) {
            return piece;
        }
        piece.clear();
    }
    return matches() ? piece : folded;
}

// "No encontré «región» en Ventas; agrupé por Cliente.": said before the finding when the
// request grouped by something the entity does not have.
std::string unknown_group_note(std::string_view request, const analysis::ChartPlan& plan) {
    std::vector<std::string> asked;
    for (const auto& word : plan.unknown_groups) {
        asked.push_back("«" + as_typed(request, word) + "»");
    }
    std::string note =
        "No encontré " + listed(asked) + " en " + analysis::display_name(plan.entity->entity.name);
    if (plan.group) {
        note += "; agrupé por " + plan.group->field;
    }
    return note + ".";
}

// The words of a request that name nothing in any entity: "«clima», «mañana»".
std::string unknown_words(std::string_view request) {
    std::vector<std::string> out;
    const auto folded = analysis::words(request);
    const auto typed = analysis::typed_words(request);
    for (std::size_t i = 0; i < folded.size() && out.size() < 3; ++i) {
        if (!analysis::filler_word(folded[i]) && !analysis::month_of_word(folded[i])) {
            out.push_back("«" + (typed.size() == folded.size() ? typed[i] : folded[i]) + "»");
        }
    }
    return listed(out);
}

}  // namespace

ChartAnswer answer_chart_request(Datasets& datasets, const std::string& tenant_id, std::string_view request) {
    using namespace analysis;
    auto profiles = profile_entities(datasets, tenant_id);
    auto plan = read_chart_request(request, profiles);
    // A word left unread may be a value the sample of rows missed: read the categories'
    // values from every row and the request again.
    if (!plan || !plan->notes.empty() || !plan->refusal.empty()) {
        for (auto& profile : profiles) {
            complete_values(datasets, profile);
        }
        plan = read_chart_request(request, profiles);
    }
    if (!plan) {
        const auto unknown = unknown_words(request);
        return {what_can_be_asked(
                    profiles, unknown.empty() ? "No encontré en tus datos nada que responda a ese pedido."
                                              : "No encontré en tus datos nada que responda a ese pedido (" +
                                                    unknown + ")."),
                {}};
    }
    if (!plan->refusal.empty()) {
        // Any chart would answer another question: none is drawn.
        return {what_can_be_asked(profiles, plan->refusal + " No dibujé ningún gráfico."), {}};
    }
    // Only the fields the chart needs are read: a large entity is never parsed whole.
    FieldRows rows;
    rows.fields = fields_of(*plan);
    rows.rows = datasets.columns(plan->entity->entity, rows.fields);
    ChartAnswer answer;
    // One chart per measure; a scatter draws both of its measures at once and counting
    // draws none, so each is one chart of the empty measure.
    std::vector<std::string> measures = plan->measures;
    if (plan->scatter || measures.empty()) {
        measures = {std::string()};
    }
    for (const auto& measure : measures) {
        const auto aggregation =
            plan->scatter ? scatter_points(*plan, rows) : aggregate(*plan, measure, rows);
        if (aggregation.rows.empty() && aggregation.points.empty()) {
            continue;
        }
        const auto& shown = plan->scatter ? std::string() : measure;
        if (answer.reply.empty()) {
            std::string reply = understood_line(*plan, shown, aggregation);
            if (!plan->unknown_groups.empty()) {
                reply += " " + unknown_group_note(request, *plan);
            }
            for (const auto& note : plan->notes) {
                reply += " " + note;
            }
            if (const auto finding = chart_finding(*plan, shown, aggregation); !finding.empty()) {
                reply += " " + finding;
            }
            answer.reply = std::move(reply);
        }
        answer.charts.push_back({chart_title(*plan, shown, aggregation),
                                 vega_lite_chart(*plan, shown, aggregation),
                                 chart_explanation(*plan, shown, aggregation)});
    }
    if (answer.charts.empty()) {
        std::string why = "No hay filas de " + display_name(plan->entity->entity.name);
        const auto empty = aggregate(*plan, std::string(), rows);
        if (!empty.period_label.empty()) {
            why += " con " + plan->period_field + " en " + empty.period_label;
        }
        why += " para ese gráfico.";
        answer.reply = what_can_be_asked(profiles, why);
    }
    return answer;
}

}  // namespace devserver
