/*
 * Recognises a workbook by its leading bytes, hands it to the matching reader, and turns the cell
 * grids it gets back into tables with named fields. For each grid, tables_of_sheets takes a
 * layout, from the header row the user chose or else from find_table, and table_with_layout cuts
 * the table out along it. Emptiness is judged through table_value throughout, so a cell holding
 * only spaces counts as null. Names are compared through field_key, both when repeated columns are
 * dropped and when a field is looked up later.
 */
#include "devserver/workbooks/workbook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <set>

#include "devserver/workbooks/table_layout.h"
#include "devserver/workbooks/workbook_limits.h"
#include "devserver/workbooks/xls_reader.h"
#include "devserver/workbooks/xlsx_reader.h"

namespace devserver {

namespace {

constexpr std::string_view kZipSignature{"PK\x03\x04", 4};
constexpr std::string_view kCompoundSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

// Turns a column position counted from 0 into sheet letters. These digits run from A to Z with no
// zero among them, so 1 is taken off before each division: 25 gives "Z", while 26 becomes 27,
// leaves 0 ("A") and carries 1 ("A" again), giving "AA".
std::string column_letters(std::size_t index) {
    std::string letters;
    ++index;
    while (index > 0) {
        const auto rest = (index - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + rest));
        index = (index - 1) / 26;
    }
    return letters;
}

// Compares plain bytes, so the locale plays no part and the bytes of multi-byte UTF-8 characters
// never match.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Surrounding spaces off and inner runs of spaces made one.
std::string tidy(std::string_view text) {
    std::string out;
    bool pending_space = false;
    for (const char c : text) {
        if (is_space(c)) {
            // A space is owed only once some text is out, which drops the leading ones, and it is
            // paid only before the next character, which drops the trailing ones: " a  b " gives
            // "a b".
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) {
            out.push_back(' ');
            pending_space = false;
        }
        out.push_back(c);
    }
    return out;
}

// Rows of a grid may differ in length, so a column past the end of its row reads as null. The null
// is static because a reference to it is returned.
const nlohmann::json& at(const std::vector<nlohmann::json>& row, std::size_t column) {
    static const nlohmann::json empty;
    return column < row.size() ? row[column] : empty;
}

// "Peso" over "(en kg)" is "Peso (en kg)"; over "kg", "Peso (kg)".
std::string with_units(const std::string& name, const nlohmann::json& units) {
    const std::string unit = tidy(value_text(table_value(units)));
    if (unit.empty()) {
        return name;
    }
    // The empty unit has returned by now, so front() and back() have a character to look at.
    const bool enclosed =
        (unit.front() == '(' && unit.back() == ')') || (unit.front() == '[' && unit.back() == ']');
    return name + (enclosed ? " " + unit : " (" + unit + ")");
}

// Builds the table a layout describes, without judging the layout. A header row at or past end_row
// leaves the width at 0, and the table then has neither fields nor rows; a units row has to lie
// inside the grid, since it is indexed unchecked.
Table table_with_layout(const SheetGrid& grid, const SheetLayout& layout) {
    Table table;
    table.name = tidy(grid.name);
    table.header_row = layout.header_row;
    table.units_row = layout.units_row;
    table.notes_skipped = layout.notes_above + layout.notes_below;
    const auto end_row = std::min(layout.end_row, grid.rows.size());
    std::size_t width = 0;
    for (std::size_t r = layout.header_row; r < end_row; ++r) {
        width = std::max(width, grid.rows[r].size());
    }
    const auto has_data_below = [&](std::size_t column) {
        for (std::size_t r = layout.first_data_row; r < end_row; ++r) {
            if (!table_value(at(grid.rows[r], column)).is_null()) {
                return true;
            }
        }
        return false;
    };

    std::vector<std::size_t> kept;
    std::set<std::string> seen;
    for (std::size_t column = 0; column < width; ++column) {
        std::string name = tidy(value_text(at(grid.rows[layout.header_row], column)));
        if (name.empty()) {
            // A column without a heading is reported only when it holds data; an empty one is
            // dropped silently.
            if (has_data_below(column)) {
                table.skipped.push_back({"Columna " + column_letters(column),
                                         "La columna no tiene encabezado; sus valores no se cargarán."});
            }
            continue;
        }
        if (layout.units_row) {
            name = with_units(name, at(grid.rows[*layout.units_row], column));
        }
        // Checked after the units are added, so "Peso" in kg and "Peso" in lb are two fields,
        // while "Peso" and " PESO " with the same units are one and the first column wins.
        if (!seen.insert(field_key(name)).second) {
            table.skipped.push_back({name, "La columna está repetida; solo se carga la primera."});
            continue;
        }
        table.fields.push_back(name);
        // Grows in step with table.fields: kept[i] is the grid column of fields[i], which is what
        // lines up each row's values with the names.
        kept.push_back(column);
    }
    for (std::size_t r = layout.first_data_row; r < end_row; ++r) {
        std::vector<nlohmann::json> row;
        row.reserve(kept.size());
        bool any = false;
        for (const auto column : kept) {
            row.push_back(table_value(at(grid.rows[r], column)));
            any = any || !row.back().is_null();
        }
        // Only kept columns count here, so a row whose sole values sit in skipped columns is
        // dropped too.
        if (any) {
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

constexpr std::size_t kChoicePreviewRows = 3;

std::vector<std::string> preview_of(const Table& table) {
    const auto line = [](const std::vector<std::string>& values) {
        std::string out;
        for (const auto& value : values) {
            out += (out.empty() ? "" : " · ") + value;
        }
        return out;
    };
    std::vector<std::string> lines{line(table.fields)};
    for (std::size_t r = 0; r < table.rows.size() && r < kChoicePreviewRows; ++r) {
        std::vector<std::string> values;
        for (const auto& value : table.rows[r]) {
            values.push_back(value_text(value));
        }
        lines.push_back(line(values));
    }
    return lines;
}

}  // namespace

// Goes through the fields in order and returns the first match. Tables built by table_with_layout
// hold no two fields with the same key, so there the match is the only one.
std::size_t Table::field_index(std::string_view field) const {
    const auto key = field_key(field);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (field_key(fields[i]) == key) {
            return i;
        }
    }
    return std::string::npos;
}

SheetTables tables_of_sheets(const std::vector<SheetGrid>& grids, const ChosenHeaders& chosen) {
    SheetTables out;
    for (const auto& grid : grids) {
        // The lookup uses the tidied name because that is the name the table carries, and so the
        // one ChosenHeaders is keyed by.
        const auto choice = chosen.find(tidy(grid.name));
        const auto layout =
            choice != chosen.end() ? layout_with_header(grid, choice->second) : find_table(grid);
        if (!layout) {
            // A sheet left empty on purpose is no news; one with only notes on it is.
            const bool blank = std::all_of(grid.rows.begin(), grid.rows.end(), [](const auto& row) {
                return std::all_of(row.begin(), row.end(),
                                   [](const nlohmann::json& value) { return table_value(value).is_null(); });
            });
            if (!blank) {
                out.left_out.push_back(tidy(grid.name));
            }
            continue;
        }
        auto table = table_with_layout(grid, *layout);
        for (const auto row : layout->header_choices) {
            // Each candidate gets a full table of its own, built only for its preview. Just the
            // header and the first data row move, so candidate row 4 takes its data from row 5 on;
            // the rest of the layout stays as found.
            auto header = *layout;
            header.header_row = row;
            header.first_data_row = row + 1;
            table.header_choices.push_back({row, preview_of(table_with_layout(grid, header))});
        }
        if (!table.fields.empty()) {
            out.tables.push_back(std::move(table));
        }
    }
    return out;
}

std::vector<Table> tables_from_grids(const std::vector<SheetGrid>& grids) {
    return tables_of_sheets(grids).tables;
}

// Trims the ends only and leaves inner runs of spaces alone, unlike tidy: " a  b " gives "a  b".
// Values that are not strings come back unchanged.
nlohmann::json table_value(const nlohmann::json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        std::size_t start = 0;
        std::size_t end = text.size();
        while (start < end && is_space(text[start])) {
            ++start;
        }
        while (end > start && is_space(text[end - 1])) {
            --end;
        }
        if (start == end) {
            return nullptr;
        }
        return text.substr(start, end - start);
    }
    return value;
}

GridsOrProblem read_workbook(std::string_view bytes) {
    return read_workbook(bytes, default_workbook_limits());
}

GridsOrProblem read_workbook(std::string_view bytes, const WorkbookLimits& limits) {
    try {
        // substr stops at the end of the data, so a file shorter than the signature, or an empty
        // one, simply compares unequal.
        if (bytes.substr(0, kZipSignature.size()) == kZipSignature) {
            return read_xlsx(bytes, limits);
        }
        if (bytes.substr(0, kCompoundSignature.size()) == kCompoundSignature) {
            return read_xls(bytes, limits);
        }
    } catch (const std::bad_alloc&) {
        // read_workbook_isolated recognises this exact detail and rewords it with the memory the
        // reader was given, so the shared constant has to be used here.
        return WorkbookProblem{"workbook_too_large", std::string(kOutOfMemoryDetail)};
    }
    return WorkbookProblem{"invalid_file", "El archivo no es un libro de Excel (.xlsx o .xls)."};
}

std::string value_text(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "true" : "false";
    }
    if (value.is_number_integer()) {
        return std::to_string(value.get<std::int64_t>());
    }
    if (value.is_number_unsigned()) {
        return std::to_string(value.get<std::uint64_t>());
    }
    if (value.is_number_float()) {
        char text[32];
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3". The longest
        // result, with sign, point and a three-digit exponent, fits well within the 32 bytes.
        std::snprintf(text, sizeof text, "%.15g", value.get<double>());
        return text;
    }
    return {};
}

nlohmann::json number_value(double number) {
    constexpr double kExact = 9007199254740992.0;  // 2^53: every integer below is exact
    // 12.0 becomes the integer 12, while 3.5 and whole numbers from 2^53 up stay floating point.
    // The bound also keeps the cast within the range of int64.
    if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < kExact) {
        return static_cast<std::int64_t>(number);
    }
    if (!std::isfinite(number)) {
        // JSON has no notation for infinity or NaN, so they become an empty cell.
        return nullptr;
    }
    return number;
}

// Falls back to the plain number whenever the format does not suit the value: a date serial that
// iso_from_serial gives nothing for, or a time outside [0, 1). With a time format, 0.5 becomes a
// time text and 1.25 stays 1.25.
nlohmann::json formatted_number(double number, NumberFormatKind kind, bool date1904) {
    switch (kind) {
        case NumberFormatKind::kDate:
            if (auto iso = iso_from_serial(number, date1904)) {
                return *iso;
            }
            break;
        case NumberFormatKind::kTime:
            if (number >= 0 && number < 1) {
                return time_from_serial(number);
            }
            break;
        case NumberFormatKind::kPlain:
            break;
    }
    return number_value(number);
}

// Lowercases ASCII letters only, so " Peso  NETO " gives "peso neto" but "Á" and "á" remain
// different.
std::string field_key(std::string_view name) {
    std::string key = tidy(name);
    for (auto& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

}  // namespace devserver
