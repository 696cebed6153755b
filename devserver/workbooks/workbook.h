#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/workbooks/excel_dates.h"

namespace devserver {

// One worksheet as read from the file: a grid of cell values, rows and columns as they
// sit in the sheet (gaps are null). Values are JSON scalars: numbers, texts (date and
// time cells as ISO text: "2024-03-02", "2024-03-02T08:30:00", "08:30:00"), booleans,
// or null for an empty cell.
struct SheetGrid {
    std::string name;
    std::vector<std::vector<nlohmann::json>> rows;
};

// Why a file could not be read as a workbook. `kind` is a short machine word and
// `detail` the Spanish sentence the user sees.
struct WorkbookProblem {
    std::string kind;
    std::string detail;
};

using GridsOrProblem = std::variant<std::vector<SheetGrid>, WorkbookProblem>;

// A column the reader had to leave out, with the reason in the user's words.
struct SkippedColumn {
    std::string field;
    std::string reason;
};

// A row that could head a sheet's table, with the lines it would give: the fields, then
// the first records, their values joined by " · ".
struct HeaderChoice {
    std::size_t row = 0;
    std::vector<std::string> preview;
};

// A sheet as the data model sees it: the header row names the fields, the rows below
// hold the data (one value per field, null when empty).
struct Table {
    std::string name;
    std::vector<std::string> fields;
    std::vector<std::vector<nlohmann::json>> rows;
    std::vector<SkippedColumn> skipped;

    // Where the table sat in its sheet (rows counted from 0): its header, a units row
    // read into the field names, and how many non-empty rows around it were left out.
    std::size_t header_row = 0;
    std::optional<std::size_t> units_row{};
    std::size_t notes_skipped = 0;
    // Two or more when the sheet does not tell which row is the header; the table is
    // read with the first until the user chooses.
    std::vector<HeaderChoice> header_choices{};

    // Position of a field, compared as the data model compares names; npos when absent.
    std::size_t field_index(std::string_view field) const;
};

// The workbook's sheets turned into tables (table_layout.h finds each among its titles
// and notes), and the names of the sheets left out for holding nothing table-like.
struct SheetTables {
    std::vector<Table> tables;
    std::vector<std::string> left_out;
};

// Header rows the user chose, by sheet name as the table carries it.
using ChosenHeaders = std::map<std::string, std::size_t>;

SheetTables tables_of_sheets(const std::vector<SheetGrid>& grids, const ChosenHeaders& chosen = {});

// The tables alone; fully empty rows are dropped.
std::vector<Table> tables_from_grids(const std::vector<SheetGrid>& grids);

// A cell as the data model takes it: texts without surrounding spaces, and those made
// only of spaces as empty (null).
nlohmann::json table_value(const nlohmann::json& value);

struct WorkbookLimits;

// Reads .xlsx (zip) or .xls (BIFF) bytes, told apart by their signature, never by the
// file name, in this process and within the limits (the default ones without). An
// upload is read in a process of its own instead (workbook_isolation.h): FreeXL is not
// safe with hostile files.
GridsOrProblem read_workbook(std::string_view bytes);
GridsOrProblem read_workbook(std::string_view bytes, const WorkbookLimits& limits);

// The text of a cell value as a person reads it: "12", "3.5", "abc", "true"; "" for null.
std::string value_text(const nlohmann::json& value);

// A number as stored: integral values become integers so they read and compare as such.
nlohmann::json number_value(double number);

// A number cell's value as its format shows it: dates and times reach the data model as
// the text a person reads ("2024-03-02", "08:30:00"), not as a day count.
nlohmann::json formatted_number(double number, NumberFormatKind kind, bool date1904);

// Field names compare without regard to case or surrounding and repeated spaces.
std::string field_key(std::string_view name);

}  // namespace devserver
