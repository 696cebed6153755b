#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/datasets/datasets.h"

namespace devserver {

// What a schema definition turns into when it becomes the tenant's data model: one
// entity per table with a field per column (formula columns too: the template fills
// them, so workbooks bring their values), and one link per relation.
struct DataModelPlan {
    std::vector<EntityDefinition> entities;
    std::vector<LinkDefinition> links;
};

// Field kinds by column type: the numeric type words ("integer", "decimal" and their
// synonyms) hold numbers, every other type holds text. Tables without a name are
// skipped, as are columns without one and relations naming a blank part.
DataModelPlan plan_data_model(const nlohmann::json& definition);

// The data-model kind of a column type word ("number" or "text").
std::string field_kind_of(const std::string& column_type);

}  // namespace devserver
