#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver::testing {

// One sheet of a generated workbook: rows of JSON scalars written as the matching cell
// type (null leaves the cell empty).
struct SheetSpec {
    std::string name;
    std::vector<std::vector<nlohmann::json>> rows;
};

// The bytes of an .xlsx written by libxlsxwriter. With `inline_strings` the texts are
// written into the cells instead of the shared string table.
std::string make_xlsx(const std::vector<SheetSpec>& sheets, bool inline_strings = false);

// How a legacy .xls fixture is written.
struct XlsOptions {
    // Texts in the shared string table (LABELSST), split into CONTINUE records of at most
    // `record_limit` bytes as Excel splits its own at 8224; otherwise LABEL records.
    bool shared_strings = false;
    std::size_t record_limit = 8224;
    // An Excel 5 "Book" stream beside the "Workbook" one, as files saved for both
    // versions carry; it holds the same sheets, empty.
    bool excel5_stream_too = false;
};

// The bytes of a legacy .xls (BIFF8 in a compound file) holding texts, numbers and
// booleans, as Excel 97-2003 writes them; no tool here writes that format, so the
// fixture does.
std::string make_xls(const std::vector<SheetSpec>& sheets, const XlsOptions& options = {});

// An .xlsx of one sheet "Hoja" whose worksheet part holds `sheet_xml` as its sheet data,
// plus any other parts: cells written exactly as a test needs them.
std::string xlsx_with_sheet(const std::string& sheet_xml,
                            std::vector<std::pair<std::string, std::string>> more = {});

// The bytes of a zip holding the given parts (name, content), written with minizip.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& parts);

}  // namespace devserver::testing
