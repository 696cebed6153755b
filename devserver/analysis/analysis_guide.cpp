/*
 * Builds the guide to what can be asked: for each entity its measures, its dimensions, whether it
 * has a date and a few example requests. Candidates are written from the entity's field names,
 * then run through the same reader and aggregation that answer real requests, and only those that
 * draw something are kept. The rows for these trials are read once per entity and shared by all
 * its candidates.
 */
#include "devserver/analysis/aggregation.h"
#include "devserver/analysis/chart_answers.h"
#include "devserver/analysis/guide_examples.h"
#include "devserver/analysis/request_reader.h"
#include "devserver/analysis/spanish_text.h"

namespace devserver {

namespace analysis {

namespace {

constexpr std::size_t kMaxExamples = 4;
// Rows an example is tried on: a chart from a part of the rows proves one from all of
// them (examples never filter), and the guide stays quick on large entities.
constexpr std::size_t kTrialRows = 400;

std::vector<std::string> names(const std::vector<const FieldProfile*>& fields) {
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (const auto* field : fields) {
        out.push_back(field->name);
    }
    return out;
}

// Whether the reader takes the example to this entity and draws something from `rows`.
bool answered(const std::string& example, const EntityProfile& entity, const std::vector<EntityProfile>& all,
              const FieldRows& rows) {
    // Entities are compared by address, so `entity` must be an element of `all`, not a copy. A
    // refusal, a note or an unknown group also fails the example: it should be understood in full.
    const auto plan = read_chart_request(example, all);
    if (!plan || plan->entity != &entity || !plan->refusal.empty() || !plan->notes.empty() ||
        !plan->unknown_groups.empty()) {
        return false;
    }
    if (plan->scatter) {
        return !scatter_points(*plan, rows).points.empty();
    }
    // Trying the first measure is enough, since one chart with rows proves the example.
    const auto measure = plan->measures.empty() ? std::string() : plan->measures.front();
    return !aggregate(*plan, measure, rows).rows.empty();
}

}  // namespace

// The order is a ranking: the guide keeps the first ones that work, and the chart answers quote an
// entity's first candidate. Each condition also guards the indexes used in its text. Nothing is
// tried out here.
std::vector<std::string> example_candidates(const EntityProfile& entity) {
    const auto measures = entity.measures_headline_first();
    const auto dimensions = entity.with_role(FieldRole::kDimension);
    const bool dated = entity.first(FieldRole::kDate) != nullptr;
    std::vector<std::string> out;
    if (!measures.empty() && !dimensions.empty()) {
        out.push_back(measures[0]->name + " por " + dimensions[0]->name + " en barras");
    }
    if (!measures.empty() && dated) {
        out.push_back("Evolución de " + measures[0]->name + " por mes");
    }
    if (measures.size() >= 2) {
        out.push_back("Dispersión de " + measures[0]->name + " y " + measures[1]->name);
    }
    if (!measures.empty() && dimensions.size() >= 2) {
        out.push_back(measures[0]->name + " por " + dimensions[1]->name + " en torta");
    }
    if (!dimensions.empty()) {
        out.push_back("Cuántos registros hay por " + dimensions[0]->name);
    }
    if (measures.empty() && dated) {
        out.push_back("Cuántos registros hay por mes");
    }
    if (!measures.empty() && !dimensions.empty()) {
        out.push_back(measures[0]->name + " por " + dimensions[0]->name + ", los 5 mejores");
    }
    return out;
}

// The entity goes before the first " por ", so that it follows the measure: for an entity shown as
// "Ventas", "Total por Región en barras" becomes "Total de Ventas por Región en barras". Without a
// " por " it goes at the end.
std::string naming_entity(const std::string& example, const EntityProfile& entity) {
    const auto by = example.find(" por ");
    if (by == std::string::npos) {
        return example + " en " + display_name(entity.entity.name);
    }
    return example.substr(0, by) + " de " + display_name(entity.entity.name) + example.substr(by);
}

}  // namespace analysis

std::vector<GuideTopic> analysis_guide(Datasets& datasets, const std::string& tenant_id) {
    using namespace analysis;
    const auto profiles = profile_entities(datasets, tenant_id);
    std::vector<GuideTopic> topics;
    for (const auto& profile : profiles) {
        GuideTopic topic;
        topic.entity = profile.entity.name;
        topic.display_name = display_name(profile.entity.name);
        topic.measures = names(profile.with_role(FieldRole::kMeasure));
        topic.dimensions = names(profile.with_role(FieldRole::kDimension));
        topic.has_period = profile.first(FieldRole::kDate) != nullptr;
        FieldRows rows;
        // Every field is read, not just those of one plan, so that each candidate finds its
        // columns in the same rows.
        for (const auto& field : profile.fields) {
            rows.fields.push_back(field.name);
        }
        rows.rows = datasets.columns(profile.entity, rows.fields, kTrialRows);
        for (const auto& candidate : example_candidates(profile)) {
            if (topic.examples.size() >= kMaxExamples) {
                break;
            }
            // The shorter wording is tried first; the one naming the entity is the fallback, for
            // instance when another entity has the same fields and the reader picks that one. Each
            // candidate gives at most one example.
            for (const auto& example : {candidate, naming_entity(candidate, profile)}) {
                if (answered(example, profile, profiles, rows)) {
                    topic.examples.push_back(example);
                    break;
                }
            }
        }
        topics.push_back(std::move(topic));
    }
    return topics;
}

}  // namespace devserver
