#pragma once

#include <string_view>

#include "devserver/workbooks/workbook.h"
#include "devserver/workbooks/workbook_limits.h"

namespace devserver {

// Reads a legacy Excel workbook (.xls): Excel 97 and later from their "Workbook" stream
// record by record (biff8_reader.h), older ones with FreeXL. FreeXL opens paths only, so
// the bytes pass through a private temporary file that is removed at once.
GridsOrProblem read_xls(std::string_view bytes, const WorkbookLimits& limits);

}  // namespace devserver
