#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "devserver/workbooks/workbook.h"

namespace devserver {

// Where a sheet's table sits among the titles and notes around it. Rows are counted from
// 0 as in the grid; "notes" are the non-empty rows left out above and below the table.
struct SheetLayout {
    std::size_t header_row = 0;
    std::optional<std::size_t> units_row;  // a units or description row read into the header
    std::size_t first_data_row = 0;
    std::size_t end_row = 0;  // one past the table's last row
    std::size_t notes_above = 0;
    std::size_t notes_below = 0;
    // The rows that could each be the header when the sheet does not tell; the first is
    // the one `header_row` holds until the user chooses.
    std::vector<std::size_t> header_choices;
};

// Finds the table of a sheet: the longest run of rows with two or more values is the
// table; rows with fewer values than half its width at its top are titles; of the text
// rows that open it, the widest first is the header, a text row under it that only labels
// its number columns (or only holds parenthesised texts) is its units row, and two full
// rows of texts over typed columns leave the choice to the user. A sheet with one column
// is a list under its first value. None when the sheet holds nothing table-like: no
// values, or a lone text with nothing under it.
std::optional<SheetLayout> find_table(const SheetGrid& grid);

// The layout with the header the user chose (a row of the grid that holds values).
std::optional<SheetLayout> layout_with_header(const SheetGrid& grid, std::size_t header_row);

}  // namespace devserver
