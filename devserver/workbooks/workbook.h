#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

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

// A sheet as the data model sees it: the header row names the fields, the rows below
// hold the data (one value per field, null when empty).
struct Table {
    std::string name;
    std::vector<std::string> fields;
    std::vector<std::vector<nlohmann::json>> rows;
    std::vector<SkippedColumn> skipped;

    // Position of a field, compared as the data model compares names; npos when absent.
    std::size_t field_index(std::string_view field) const;
};

// The workbook's sheets turned into tables: the first non-empty row is the header;
// sheets without one are left out; fully empty rows are dropped.
std::vector<Table> tables_from_grids(const std::vector<SheetGrid>& grids);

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

// Field names compare without regard to case or surrounding and repeated spaces.
std::string field_key(std::string_view name);

}  // namespace devserver
