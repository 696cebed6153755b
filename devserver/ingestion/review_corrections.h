#pragma once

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

// The values a plan gives for the first `limit` rows of a table (all rows without it).
std::vector<nlohmann::json> fill_values(Datasets& datasets, const std::string& tenant_id, const Table& table,
                                        const nlohmann::json& plan, std::optional<std::size_t> limit = {});

// Fills the fields of the chosen options into the tables (values computed over every
// row, columns used as another field renamed). Answers a problem when required fields
// are still missing afterwards, the ones whose option was "omit" aside.
std::optional<WorkbookProblem> apply_corrections(Datasets& datasets, const std::string& tenant_id,
                                                 std::vector<Table>& tables, const nlohmann::json& options,
                                                 const std::vector<std::string>& chosen);

// What the plans compute with, for the learners that find them too: a number value,
// the "*", "+" and "-" of a "formula" plan, and the joined texts of a "concat" one.
std::optional<double> as_number(const nlohmann::json& value);
std::optional<double> apply_op(const std::string& op, double a, double b);
std::string joined(const nlohmann::json& a, const nlohmann::json& b, const std::string& separator);

}  // namespace devserver
