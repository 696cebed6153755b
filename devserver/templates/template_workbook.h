#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/common/result.h"

namespace devserver {

// Every row the loader reads from a sheet (its default limit, 100,000 rows under the
// header) carries the computed columns, the type checks and the drop-downs. The checks are
// one range each; the formulas are shared, written once in row 2 with one short, alike
// cell per row below (shared_formula_rows.h), so the file stays small however many rows.
inline constexpr int kTemplateDataRows = 100000;

// Valid, distinct sheet names for the given table names, in the same order: at most
// 31 characters, none of []:*?/\, no apostrophe at either end, not "History" (Excel
// keeps that one), distinct without regard to case ("ventas (2)" after "Ventas").
std::vector<std::string> sheet_names(const std::vector<std::string>& table_names);

// The table's self-numbering key: the first of "id", "<table>_id", "id_<table>" that
// is a column of an integer type, as the designer picks the primary key; -1 when the
// table has none.
int key_column(const nlohmann::json& table);

// The upload template of a schema definition ({tables, relations}): one sheet per
// table with its header row, the key column numbering itself, every formula column
// filled down, whole-number and decimal validations by type and, on each relation's
// source column, a drop-down of the related sheet's key column. Fails with a Spanish
// sentence when a formula cannot be written as Excel's.
Result<std::string> build_template_workbook(const nlohmann::json& definition);

}  // namespace devserver
