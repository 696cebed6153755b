#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/datasets/datasets.h"
#include "devserver/workbooks/workbook.h"

namespace devserver {

// A required field that a sheet of the new workbook lacks: the entity of that name
// had it in every earlier load (Datasets::required_fields).
struct MissingField {
    std::string entity;  // the entity's own spelling
    std::string field;   // the entity's own spelling
};

std::vector<MissingField> missing_required_fields(Datasets& datasets, const std::string& tenant_id,
                                                  const std::vector<Table>& tables);

// The corrections offered for the missing fields, in the client's review shape, each
// option with one more member, "plan": how to compute the values (never sent out).
struct ReviewDraft {
    nlohmann::json options = nlohmann::json::array();
    nlohmann::json unresolved = nlohmann::json::array();
    nlohmann::json errors = nlohmann::json::array();
};

struct ReviewContext {
    std::string tenant_id;
    std::string file_name;
    std::int64_t uploaded_ms = 0;
};

ReviewDraft draft_review(Datasets& datasets, const ReviewContext& context, const std::vector<Table>& tables,
                         const std::vector<MissingField>& missing);

// Fills the fields of the chosen options into the tables (values computed over every
// row, columns used as another field renamed). Answers a problem when required fields
// are still missing afterwards, the ones whose option was "omit" aside.
std::optional<WorkbookProblem> apply_corrections(Datasets& datasets, const std::string& tenant_id,
                                                 std::vector<Table>& tables, const nlohmann::json& options,
                                                 const std::vector<std::string>& chosen);

// The values a plan gives for the first `limit` rows of a table (all rows without it).
std::vector<nlohmann::json> fill_values(Datasets& datasets, const std::string& tenant_id, const Table& table,
                                        const nlohmann::json& plan, std::optional<std::size_t> limit = {});

// Field names as a person compares them: folded (text::fold: case and accents off, "ñ"
// kept), letters and digits only.
std::string loose_name(std::string_view name);

}  // namespace devserver
