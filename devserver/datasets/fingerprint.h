#pragma once

#include <string>

#include "devserver/workbooks/workbook.h"

namespace devserver {

// What a sheet holds, as a hash: its field names and its rows' values as read, never the
// file's name or bytes. Two sheets get the same fingerprint when they bring the same
// rows under the same fields, whatever the order of the rows or the columns and
// whatever the case or spacing of the headers (the data model compares names that
// way), so a file saved again, renamed or re-sorted is still recognised.
std::string content_fingerprint(const Table& table);

}  // namespace devserver
