#pragma once

#include <string_view>

#include "devserver/workbooks/workbook.h"

namespace devserver {

// Reads a legacy Excel workbook (.xls, BIFF) with FreeXL. FreeXL opens paths only, so
// the bytes pass through a private temporary file that is removed at once.
GridsOrProblem read_xls(std::string_view bytes);

}  // namespace devserver
