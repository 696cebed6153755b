// A review's options: for each missing field, the candidates offered in the client's
// shape with a preview of the values each would give.
#include "devserver/ingestion/review_options.h"

#include <algorithm>
#include <map>
#include <set>

#include "devserver/datasets/entity_names.h"

namespace devserver {

namespace {

// Enough history to learn how a field was made, without reading a big entity whole.
constexpr std::size_t kHistoryRows = 2000;
constexpr std::size_t kPreviewRows = 3;

// The samples are texts whatever the type of the values. The plan is stored whole, because
// apply_corrections computes it again over all the rows, not from this preview.
nlohmann::json option_json(std::size_t number, const Candidate& candidate, const MissingField& missing,
                           const std::string& error_id, bool recommended,
                           const std::vector<nlohmann::json>& preview) {
    nlohmann::json samples = nlohmann::json::array();
    for (const auto& value : preview) {
        samples.push_back(value_text(value));
    }
    return {{"id", "opt-" + std::to_string(number)}, {"kind", candidate.kind}, {"entity", missing.entity},
            {"targetField", missing.field},          {"resolves", {error_id}}, {"recommended", recommended},
            {"explanation", candidate.explanation},  {"preview", samples},     {"plan", candidate.plan}};
}

// "Ventas (2)", or the first number after it that no entity of the tenant holds.
std::string free_entity_name(Datasets& datasets, const std::string& tenant_id, const std::string& name) {
    // Ends at the first free number: if "Ventas (2)" is held and "Ventas (3)" is not, the answer
    // is "Ventas (3)".
    for (int n = 2;; ++n) {
        auto candidate = name + " (" + std::to_string(n) + ")";
        if (!datasets.find(tenant_id, candidate)) {
            return candidate;
        }
    }
}

// The exact comparison is enough, since draft_review writes "entity" from the same gap.entity it
// asks about here.
bool is_apart(const nlohmann::json& options, const std::string& entity) {
    return std::any_of(options.begin(), options.end(), [&](const nlohmann::json& option) {
        return option.value("kind", "") == "new_entity" && option.value("entity", "") == entity;
    });
}

// The pointer leads into `tables`, so it holds only while that vector is unchanged. Of several
// sheets with the same key, the first one is taken.
const Table* table_named(const std::vector<Table>& tables, std::string_view name) {
    for (const auto& table : tables) {
        if (entity_key(table.name) == entity_key(name)) {
            return &table;
        }
    }
    return nullptr;
}

}  // namespace

// Goes over `missing` twice: first to offer whole sheets as new tables, then to offer ways to fill
// each field. The order matters, since the second pass reads the first one's options to decide on
// recommendations. Both share `number`, which keeps the ids unique. A gap whose entity or sheet
// isn't found adds neither option nor error.
ReviewDraft draft_review(Datasets& datasets, const ReviewContext& context, const std::vector<Table>& tables,
                         const std::vector<MissingField>& missing) {
    ReviewDraft draft;
    std::size_t number = 0;
    std::map<std::string, History> histories;
    // A sheet that shares its name with an entity but few of its columns is first offered
    // as a table of its own.
    std::set<std::string> offered_apart;
    for (const auto& gap : missing) {
        const auto entity = datasets.find(context.tenant_id, gap.entity);
        const Table* table = table_named(tables, gap.entity);
        // The insert comes last so that an entity is marked only once its sheet is known to exist.
        // Its later gaps stop here, which leaves at most one such option per entity.
        if (!entity || table == nullptr || !offered_apart.insert(entity->id).second) {
            continue;
        }
        std::size_t shared = 0;
        for (const auto& field : entity->fields) {
            // Counts the entity's fields found in the sheet; extra columns of the sheet play no
            // part.
            shared += table->field_index(field.name) != std::string::npos ? 1U : 0U;
        }
        // Doubling avoids the rounding of a division: 2 of 5 gives 4 < 5 and is offered apart,
        // while 3 of 6 gives 6 >= 6 and is not.
        if (shared * 2 >= entity->fields.size()) {
            continue;
        }
        nlohmann::json resolves = nlohmann::json::array();
        // This one option settles all the gaps of the entity, so it lists each of them, spelled
        // exactly like error_id in the second pass.
        for (const auto& other : missing) {
            if (other.entity == gap.entity) {
                resolves.push_back("missing:" + other.entity + "." + other.field);
            }
        }
        const auto name = free_entity_name(datasets, context.tenant_id, table->name);
        draft.options.push_back(
            {{"id", "opt-" + std::to_string(++number)},
             {"kind", "new_entity"},
             {"entity", gap.entity},
             {"targetField", "Tabla nueva"},
             {"resolves", resolves},
             {"recommended", true},
             {"explanation", "Tu hoja " + table->name + " comparte solo " + std::to_string(shared) +
                                 " de las " + std::to_string(entity->fields.size()) + " columnas de " +
                                 entity->name + ": cárgala aparte como la tabla " + name +
                                 ", sin mezclarla."},
             {"preview", nlohmann::json::array()},
             {"plan", {{"kind", "new_entity"}, {"name", name}}}});
    }
    for (const auto& gap : missing) {
        const auto entity = datasets.find(context.tenant_id, gap.entity);
        const Table* table = table_named(tables, gap.entity);
        if (!entity || table == nullptr) {
            continue;
        }
        // The first gap of an entity creates an empty History here; once read, its rows serve the
        // entity's later gaps too.
        auto& history = histories[entity->id];
        if (history.rows.empty()) {
            history.rows = datasets.rows(*entity, kHistoryRows);
        }
        const std::string error_id = "missing:" + gap.entity + "." + gap.field;
        draft.errors.push_back(error_id);
        const auto candidates = review_candidates(datasets, context, *entity, history, *table, gap.field);

        // One recommendation per field: the first strong way in the order above, none
        // when the sheet is recommended as a table of its own.
        bool recommended_one = is_apart(draft.options, gap.entity);
        for (const auto& candidate : candidates) {
            // With strong flags false, true, true only the second candidate is recommended. When a
            // new table is offered, recommended_one starts as true and none is.
            const bool recommended = candidate.strong && !recommended_one;
            recommended_one = recommended_one || recommended;
            // An "omit" plan has no values to show; fill_values would answer nulls for it, so the
            // preview is left empty instead.
            const auto preview = candidate.kind == "omit" ? std::vector<nlohmann::json>{}
                                                          : fill_values(datasets, context.tenant_id, *table,
                                                                        candidate.plan, kPreviewRows);
            draft.options.push_back(option_json(++number, candidate, gap, error_id, recommended, preview));
        }
    }
    // Covers all the tables, also those without gaps. These entries only inform: no option is tied
    // to them.
    for (const auto& table : tables) {
        for (const auto& skipped : table.skipped) {
            draft.unresolved.push_back(
                {{"field", table.name + " · " + skipped.field}, {"reason", skipped.reason}});
        }
    }
    return draft;
}

}  // namespace devserver
