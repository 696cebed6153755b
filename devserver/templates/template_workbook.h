#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/common/result.h"

namespace devserver {

// Rows 2 to 501 of every sheet carry the formulas: a month of a small
// business's sales fits, and a 50-table schema with a formula in every fifth column
// stays under a second to write and under 3 MB (bench/templates.bench.mjs); twice the
// rows doubled both. Rows typed below work too, just without the prepared formulas
// (copying the last prepared row down extends them); their type checks and drop-downs
// are there (kTemplateCheckedRows).
inline constexpr int kTemplateDataRows = 500;

// The type checks and drop-downs cover every row the loader reads from a sheet (its
// default limit, 100,000 rows under the header): one range each, a few bytes however many
// rows, so a row typed below the prepared ones is still checked.
inline constexpr int kTemplateCheckedRows = 100000;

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
