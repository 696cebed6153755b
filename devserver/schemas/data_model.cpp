/*
 * Maps a schema definition in JSON to the plan of a data model: tables and their columns become
 * entities with typed fields, then relations become links. Both halves fill one plan and read the
 * JSON through list_of and text_of. A link is judged on its own four names, without looking up the
 * entities.
 */
#include "devserver/schemas/data_model.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "devserver/schemas/definition_text.h"

namespace devserver {

// The word is lower-cased and trimmed before the lookup, so " Decimal " gives "number"; an empty
// or unlisted word, such as "date", gives "text".
std::string field_kind_of(const std::string& column_type) {
    static constexpr std::array<std::string_view, 9> kNumeric{
        "integer", "int", "bigint", "long", "decimal", "numeric", "float", "double", "number"};
    const auto word = lower_trimmed(column_type);
    return std::find(kNumeric.begin(), kNumeric.end(), word) != kNumeric.end() ? "number" : "text";
}

DataModelPlan plan_data_model(const nlohmann::json& definition) {
    DataModelPlan plan;
    for (const auto& table : list_of(definition, "tables")) {
        EntityDefinition entity{text_of(table, "name"), {}};
        if (entity.name.empty()) {
            continue;
        }
        for (const auto& column : list_of(table, "columns")) {
            const auto name = text_of(column, "name");
            if (!name.empty()) {
                entity.fields.push_back({name, field_kind_of(text_of(column, "type"))});
            }
        }
        plan.entities.push_back(std::move(entity));
    }
    for (const auto& relation : list_of(definition, "relations")) {
        LinkDefinition link{text_of(relation, "from_table"), text_of(relation, "from_column"),
                            text_of(relation, "to_table"), text_of(relation, "to_column")};
        if (!link.source_entity.empty() && !link.source_field.empty() && !link.target_entity.empty() &&
            !link.target_field.empty()) {
            plan.links.push_back(std::move(link));
        }
    }
    return plan;
}

}  // namespace devserver
