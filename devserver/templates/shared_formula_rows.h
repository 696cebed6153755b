#pragma once

#include <filesystem>
#include <vector>

#include "devserver/common/result.h"

namespace devserver {

// The computed columns of one sheet, each written as a formula in row 2 of the sheet.
struct SheetFormulaColumns {
    std::vector<int> columns;  // 0-based, ascending
};

// Copies the workbook at `from` to `to` with each sheet's row-2 formulas carried down
// to `last_row` as shared formulas: row 2's cell becomes the formula's first cell over
// the column's whole range, and every row below holds a cell that only names it. Those
// rows are alike (no row or cell addresses, positions follow from order), so a hundred
// thousand of them pack into a few kilobytes. `sheets` lists the workbook's sheets in
// order (xl/worksheets/sheet1.xml first).
Status fill_shared_formula_rows(const std::filesystem::path& from, const std::filesystem::path& to,
                                const std::vector<SheetFormulaColumns>& sheets, int last_row);

}  // namespace devserver
