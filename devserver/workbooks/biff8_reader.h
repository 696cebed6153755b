#pragma once

#include <optional>
#include <string_view>

#include "devserver/workbooks/workbook.h"
#include "devserver/workbooks/workbook_limits.h"

namespace devserver {

// Reads the "Workbook" stream of an Excel 97-2003 file (BIFF8): every cell as its record
// encodes it (numbers, texts from the shared string table across its CONTINUE records or
// from the cell itself, booleans, formulas' cached results), numbers with a date or time
// format as ISO text. None when the stream is not BIFF8 (older files are FreeXL's) or
// its records do not hold together; a limit passed is the budget's problem.
std::optional<GridsOrProblem> read_biff8(std::string_view stream, const WorkbookLimits& limits);

}  // namespace devserver
