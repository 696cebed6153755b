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

// An office suite that saves a template writes every computed cell out in full (about
// 90 bytes of XML each in LibreOffice, more per row), so the computed columns of a large
// schema filled down 100,000 rows would give a saved file over the upload limit. The
// computed cells of a workbook are kept within this budget, never fewer than
// kTemplateMinFormulaRows rows a sheet: a two-table schema keeps every row, fifty tables
// of seven computed columns 5,000 rows each. The type checks and drop-downs always cover
// every row: a range costs nothing.
inline constexpr long kTemplateComputedCells = 1'000'000;
inline constexpr int kTemplateMinFormulaRows = 5000;

// How many data rows get the computed columns when the workbook's sheets hold
// `computed_columns` of them in all.
int template_formula_rows(long computed_columns);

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
