/*
 * Copies a workbook part by part from one zip to another, swapping in longer versions of the
 * sheets that have computed columns. Such a sheet is parsed, its row-2 formulas become the heads
 * of shared formulas, and its XML is cut in two after row 2. One row text is then built, and
 * deflate_repeated joins the halves and the copies into a single compressed stream that is stored
 * as it is. A column's position in the list is its shared formula number on both sides, so
 * split_sheet and filled_row must get the same list.
 */
#include "devserver/templates/shared_formula_rows.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>
#include <unzip.h>
#include <zip.h>

#include "devserver/templates/repeated_deflate.h"
#include "devserver/templates/template_formula.h"

namespace devserver {

namespace {

// Stands where the rows below row 2 go while the rest of the sheet is written out.
constexpr std::string_view kRowsMark = "<!--filled rows-->";

// Both handle types are plain void pointers in minizip, so these separate deleters are what keeps
// a reader from being closed as a writer.
struct UnzipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// "D" of "D2", the 0-based column of a cell address.
std::optional<int> column_of(std::string_view address) {
    // Letters are digits of a base-26 number without a zero: "AB7" gives A = 1, then 1 * 26 + 2 =
    // 28, so the 0-based answer is 27.
    int column = 0;
    std::size_t i = 0;
    for (; i < address.size() && address[i] >= 'A' && address[i] <= 'Z'; ++i) {
        column = column * 26 + (address[i] - 'A' + 1);
    }
    if (i == 0) {
        return std::nullopt;
    }
    return column - 1;
}

// "A1:F2" -> "A1:F<last_row>": the sheet's used range reaches the last filled row.
std::string extended_dimension(std::string_view ref, int last_row) {
    const auto colon = ref.find(':');
    const std::string_view first = ref.substr(0, colon);
    // A one-cell range has no colon and its cell serves as both ends: with last_row 100, "A1"
    // becomes "A1:A100".
    const std::string_view last = colon == std::string_view::npos ? first : ref.substr(colon + 1);
    const auto letters = last.substr(0, last.find_first_of("0123456789"));
    return std::string(first) + ":" + std::string(letters) + std::to_string(last_row);
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// The sheet's XML split around the place of the filled rows, its row-2 formulas made
// the first cells of shared formulas.
struct SplitSheet {
    std::string before;
    std::string after;
};

Result<SplitSheet> split_sheet(const std::string& xml, const std::vector<int>& columns, int last_row) {
    pugi::xml_document doc;
    // The default flags drop comments already in the sheet, so the mark found later is the one
    // inserted below. parse_declaration keeps the sheet's own XML declaration, which saving would
    // otherwise replace with a generic one.
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration)) {
        return Failure{"No se pudo leer una hoja del libro de Excel generado."};
    }
    auto worksheet = doc.document_element();
    auto data = worksheet.child("sheetData");
    pugi::xml_node first_row;
    for (auto row = data.child("row"); row; row = row.next_sibling("row")) {
        if (std::string_view(row.attribute("r").value()) == "2") {
            first_row = row;
            break;
        }
    }
    // Row 2 has to be the last row: the added rows carry no numbers and take their place from the
    // row before them, so an existing row 3 would collide with them.
    if (!first_row || first_row.next_sibling("row")) {
        return Failure{"La hoja del libro de Excel generado no tiene la fila de fórmulas esperada."};
    }
    int found = 0;
    for (auto cell = first_row.child("c"); cell; cell = cell.next_sibling("c")) {
        const auto column = column_of(cell.attribute("r").value());
        const auto index = column ? std::find(columns.begin(), columns.end(), *column) : columns.end();
        auto formula = cell.child("f");
        if (index == columns.end() || !formula) {
            continue;
        }
        // Excel shifts a shared formula's relative references by the distance from this cell: B2*2
        // in D2 reads B3 in D3. With columns {3, 5} and last_row 100, D2 gets ref D2:D100 and si
        // 0, F2 gets F2:F100 and si 1.
        formula.append_attribute("t") = "shared";
        formula.append_attribute("ref") =
            (column_letters(*column) + "2:" + column_letters(*column) + std::to_string(last_row)).c_str();
        formula.append_attribute("si") = static_cast<int>(index - columns.begin());
        ++found;
    }
    // Without its first cell in row 2, a column's filled rows would name a shared formula that
    // nothing defines.
    if (found != static_cast<int>(columns.size())) {
        return Failure{"La hoja del libro de Excel generado no tiene la fila de fórmulas esperada."};
    }
    if (auto dimension = worksheet.child("dimension").attribute("ref")) {
        dimension = extended_dimension(dimension.value(), last_row).c_str();
    }
    // Saved, this node reads exactly as kRowsMark, so the two texts must change together.
    data.insert_child_after(pugi::node_comment, first_row).set_value("filled rows");

    StringWriter out;
    doc.save(out, "", pugi::format_raw);
    const auto mark = out.text.find(kRowsMark);
    if (mark == std::string::npos) {
        return Failure{"No se pudo escribir una hoja del libro de Excel."};
    }
    return SplitSheet{out.text.substr(0, mark), out.text.substr(mark + kRowsMark.size())};
}

// One row below row 2: an empty cell for each column up to the last computed one, the
// shared formula's reference in the computed ones.
std::string filled_row(const std::vector<int>& columns) {
    std::string row = "<row>";
    std::size_t next = 0;
    // Cells have no addresses, so empty ones keep the count: columns {1, 3} give an empty cell, si
    // 0, an empty cell, si 1. The list must be ascending without repeats, since the loop ends only
    // when each entry has been met in turn.
    for (int column = 0; next < columns.size(); ++column) {
        if (columns[next] == column) {
            row += "<c><f t=\"shared\" si=\"" + std::to_string(next) + "\"/></c>";
            ++next;
        } else {
            row += "<c/>";
        }
    }
    return row + "</row>";
}

bool write(void* zip, std::string_view bytes) {
    return zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
}

// The part the reader is on, whole.
std::optional<std::string> read_current(void* unzip) {
    if (unzOpenCurrentFile(unzip) != UNZ_OK) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(unzip, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(read));
    }
    // A negative count is a read error, and closing after a full read also checks the CRC, so
    // damaged data gives none instead of a shortened part.
    const bool complete = read == 0 && unzCloseCurrentFile(unzip) == UNZ_OK;
    return complete ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

// The 0-based sheet of "xl/worksheets/sheet<N>.xml", when the part is one.
std::optional<std::size_t> sheet_index(std::string_view part) {
    constexpr std::string_view prefix = "xl/worksheets/sheet";
    constexpr std::string_view suffix = ".xml";
    if (!part.starts_with(prefix) || !part.ends_with(suffix)) {
        return std::nullopt;
    }
    // "xl/worksheets/sheet3.xml" leaves "3", hence index 2; "sheet0.xml" is not counted as a
    // sheet.
    const auto digits = part.substr(prefix.size(), part.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const auto number = std::stoul(std::string(digits));
    return number >= 1 ? std::optional<std::size_t>(number - 1) : std::nullopt;
}

}  // namespace

Status fill_shared_formula_rows(const std::filesystem::path& from, const std::filesystem::path& to,
                                const std::vector<SheetFormulaColumns>& sheets, int last_row) {
    const Failure unreadable{"No se pudo leer el libro de Excel generado."};
    const Failure unwritable{"No se pudo escribir el libro de Excel."};
    UnzipHandle in(unzOpen64(from.c_str()));
    // Creating the target empties a file already there, so it must not be the source.
    ZipHandle out(zipOpen64(to.c_str(), APPEND_STATUS_CREATE));
    if (!in || !out) {
        return in ? unwritable : unreadable;
    }
    for (int at = unzGoToFirstFile(in.get()); at == UNZ_OK; at = unzGoToNextFile(in.get())) {
        unz_file_info64 info{};
        char name[512];
        if (unzGetCurrentFileInfo64(in.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return unreadable;
        }
        const auto text = read_current(in.get());
        if (!text) {
            return unreadable;
        }
        const auto sheet = sheet_index(name);
        const bool filled = sheet && *sheet < sheets.size() && !sheets[*sheet].columns.empty();
        zip_fileinfo file{};
        file.tmz_date.tm_sec = info.tmu_date.tm_sec;
        file.tmz_date.tm_min = info.tmu_date.tm_min;
        file.tmz_date.tm_hour = info.tmu_date.tm_hour;
        file.tmz_date.tm_mday = info.tmu_date.tm_mday;
        file.tmz_date.tm_mon = info.tmu_date.tm_mon;
        file.tmz_date.tm_year = info.tmu_date.tm_year;
        // last_row must be at least 2: 100 asks for 98 copies, rows 3 to 100, and 2 asks for none.
        if (filled) {
            const auto& columns = sheets[*sheet].columns;
            auto split = split_sheet(*text, columns, last_row);
            if (!split) {
                return Failure{split.error()};
            }
            // Rows 3 to last_row, deflated as the one row repeated that they are.
            const auto deflated = deflate_repeated(split->before, filled_row(columns),
                                                   static_cast<std::size_t>(last_row - 2), split->after);
            // The final 1 opens the entry raw: minizip stores the deflated bytes untouched and
            // cannot know what they inflate to, so closing needs the original size and CRC handed
            // over.
            if (zipOpenNewFileInZip2(out.get(), name, &file, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 1) != ZIP_OK ||
                !write(out.get(), deflated.bytes) ||
                zipCloseFileInZipRaw64(out.get(), deflated.size, deflated.crc) != ZIP_OK) {
                return unwritable;
            }
            continue;
        }
        if (zipOpenNewFileInZip(out.get(), name, &file, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK ||
            !write(out.get(), *text)) {
            return unwritable;
        }
        if (zipCloseFileInZip(out.get()) != ZIP_OK) {
            return unwritable;
        }
    }
    // zipClose writes the archive's directory, so its result decides success. The deleter would
    // drop that result, and release() keeps it from closing the handle a second time.
    if (zipClose(out.release(), nullptr) != ZIP_OK) {
        return unwritable;
    }
    return success();
}

}  // namespace devserver
