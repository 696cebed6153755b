#pragma once

#include <string_view>

#include "devserver/workbooks/workbook.h"
#include "devserver/workbooks/workbook_limits.h"

namespace devserver {

// Reads an Office Open XML workbook (.xlsx) held in memory: its worksheets in
// workbook order, with shared, inline and formula strings, numbers and booleans.
GridsOrProblem read_xlsx(std::string_view bytes, const WorkbookLimits& limits);

}  // namespace devserver
