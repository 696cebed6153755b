#pragma once

#include <string>
#include <string_view>

#include "devserver/workbooks/workbook.h"
#include "devserver/workbooks/workbook_limits.h"

namespace devserver {

// How a reader process hands back what it read: a tagged, length-prefixed byte stream
// (little-endian counts, UTF-8 texts). The reading side trusts nothing in it: every count
// is held to the bytes left and to the limits before anything is allocated.
std::string encode_read(const GridsOrProblem& read);

// The read, or a problem of kind "unreadable_file" when the bytes are not a whole,
// valid stream within the limits.
GridsOrProblem decode_read(std::string_view bytes, const WorkbookLimits& limits);

}  // namespace devserver
