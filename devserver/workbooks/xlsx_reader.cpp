/*
 * Reads an .xlsx workbook, a zip of XML parts, from memory into one grid per worksheet. read_xlsx
 * opens the zip over a MemoryStream and loads the workbook part, the relationships that map ids to
 * sheet paths, the shared strings and the number styles; read_sheet needs the last two to turn
 * cells into values. Parts are unpacked through read_part against one shared WorkbookBudget, and a
 * problem it holds takes precedence over damage or grids. Running out of memory while parsing
 * leaves as std::bad_alloc, not as a returned problem.
 */
#include "devserver/workbooks/xlsx_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <minizip/unzip.h>
#include <pugixml.hpp>

#include "devserver/workbooks/excel_dates.h"
#include "devserver/workbooks/workbook_limits.h"

namespace devserver {

namespace {

// minizip reads through these callbacks; they serve the bytes from memory. They are C
// callbacks: nothing in them throws.
struct MemoryStream {
    // Borrowed, not copied: the bytes have to outlive the zip handle that reads them.
    std::string_view data;
    ZPOS64_T position = 0;
};

// The file name is ignored. The opaque pointer, set to the MemoryStream in read_xlsx, is handed
// back as the stream the other callbacks receive.
voidpf ZCALLBACK memory_open(voidpf opaque, const void*, int) noexcept {
    return opaque;
}

uLong ZCALLBACK memory_read(voidpf, voidpf stream, void* buffer, uLong size) noexcept {
    auto* s = static_cast<MemoryStream*>(stream);
    // The position is clamped to the size first, so a stream at its end has 0 left and the
    // unsigned subtraction cannot wrap.
    const ZPOS64_T left = s->data.size() - std::min<ZPOS64_T>(s->position, s->data.size());
    // Near the end the read is short: with 100 bytes, position 90 and a request for 64, it serves
    // 10.
    const auto count = static_cast<uLong>(std::min<ZPOS64_T>(left, size));
    if (count > 0) {
        std::memcpy(buffer, s->data.data() + s->position, count);
    }
    s->position += count;
    return count;
}

// The archive is only read; 0 tells minizip that nothing was written.
uLong ZCALLBACK memory_write(voidpf, voidpf, const void*, uLong) noexcept {
    return 0;
}

ZPOS64_T ZCALLBACK memory_tell(voidpf, voidpf stream) noexcept {
    return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK memory_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) noexcept {
    auto* s = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        base = s->position;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        base = s->data.size();
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    // Landing exactly on the end is allowed, so SEEK_END with offset 0 gives the size. Going past
    // it fails and leaves the position as it was.
    if (base + offset > s->data.size()) {
        return -1;
    }
    s->position = base + offset;
    return 0;
}

// The bytes belong to the caller of read_xlsx, so there is nothing to release.
int ZCALLBACK memory_close(voidpf, voidpf) noexcept {
    return 0;
}

int ZCALLBACK memory_error(voidpf, voidpf) noexcept {
    return 0;
}

// unique_ptr does not run its deleter on a null handle, so a failed open never reaches unzClose.
struct CloseZip {
    void operator()(unzFile zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, CloseZip>;

// what is a Spanish clause that continues the sentence after the colon; the final period is added
// here.
WorkbookProblem damaged(const std::string& what) {
    return {"invalid_file", "El archivo no es un libro de Excel válido: " + what + "."};
}

// One part of the package, or none when the package lacks it, it cannot be read or it
// passes the budget (then the budget holds the problem). The size the zip claims is
// checked before anything is allocated, and the bytes that really come out as they come.
std::optional<std::string> read_part(unzFile zip, const std::string& name, WorkbookBudget& budget) {
    // Case-insensitive: a few writers capitalise part names.
    if (unzLocateFile(zip, name.c_str(), 2) != UNZ_OK) {
        return std::nullopt;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::nullopt;
    }
    const auto part_limit = budget.limits().max_part_bytes;
    if (info.uncompressed_size > part_limit) {
        // The claimed size is charged without unpacking anything. The result is not needed, as the
        // part is refused either way and read_xlsx consults budget.problem().
        budget.take_unpacked(info.uncompressed_size);
        return std::nullopt;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return std::nullopt;
    }
    std::string out;
    // The check above bounds this reservation by max_part_bytes, whatever the zip claims.
    out.reserve(static_cast<std::size_t>(info.uncompressed_size));
    char buffer[64 * 1024];
    int got = 0;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(got));
        // The claimed size may be smaller than what comes out, so the real bytes are held to the
        // limit too. The overshoot is at most one 64 KiB buffer, and -1 marks the part as failed
        // after the loop.
        if (out.size() > part_limit) {
            got = -1;
            break;
        }
    }
    // Closing checks the CRC: a damaged part fails here.
    const int closed = unzCloseCurrentFile(zip);
    // The charge comes first in the condition, so bytes that were unpacked count even when the
    // part then proves damaged.
    if (!budget.take_unpacked(out.size()) || got < 0 || closed != UNZ_OK) {
        return std::nullopt;
    }
    return out;
}

// Element names without their namespace prefix ("x:row" and "row" are the same).
std::string_view local_name(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and gives the first match. Without one it returns an empty node,
// on which pugixml's lookups are harmless and find nothing; callers chain on it without a check.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
    for (auto c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && local_name(c) == name) {
            return c;
        }
    }
    return {};
}

// The visible text of a rich or plain string item: every <t> but the phonetic runs.
void collect_text(const pugi::xml_node& node, std::string& out) {
    for (auto c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            continue;
        }
        const auto name = local_name(c);
        if (name == "t") {
            out += c.text().get();
        } else if (name != "rPh" && name != "phoneticPr") {
            collect_text(c, out);
        }
    }
}

bool parse_xml(pugi::xml_document& doc, const std::string& text) {
    const auto parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
    // pugixml reports a failed allocation instead of throwing it: thrown on here, so a
    // part too big for the reader's memory reads as that, not as a damaged file.
    if (parsed.status == pugi::status_out_of_memory) {
        throw std::bad_alloc();
    }
    return static_cast<bool>(parsed);
}

// A missing or unparsable part gives an empty table and no error here; cells that point into it
// then read as null.
std::vector<std::string> shared_strings(unzFile zip, WorkbookBudget& budget) {
    std::vector<std::string> strings;
    const auto text = read_part(zip, "xl/sharedStrings.xml", budget);
    pugi::xml_document doc;
    if (!text || !parse_xml(doc, *text)) {
        return strings;
    }
    const auto sst = doc.document_element();
    for (auto si = sst.first_child(); si; si = si.next_sibling()) {
        if (si.type() == pugi::node_element && local_name(si) == "si") {
            std::string value;
            collect_text(si, value);
            // Kept even when empty: cells name a string by its position, so skipping one would
            // shift the index of those after it.
            strings.push_back(std::move(value));
        }
    }
    return strings;
}

// How numbers read: what each cell style (`s`, an index into cellXfs) shows them as,
// and the epoch of the workbook's serial dates.
struct NumberStyles {
    std::vector<NumberFormatKind> kinds;
    bool date1904 = false;

    NumberFormatKind of(const pugi::xml_node& cell) const {
        // A cell without a style counts as style 0, and an index past the table reads as a plain
        // number.
        const auto index = cell.attribute("s").as_uint(0);
        return index < kinds.size() ? kinds[index] : NumberFormatKind::kPlain;
    }
};

NumberStyles number_styles(unzFile zip, const pugi::xml_node& workbook, WorkbookBudget& budget) {
    NumberStyles styles;
    // The epoch comes from the workbook part, so it is set before the styles part is tried and
    // survives that part's absence.
    styles.date1904 = child(workbook, "workbookPr").attribute("date1904").as_bool(false);
    const auto text = read_part(zip, "xl/styles.xml", budget);
    pugi::xml_document doc;
    if (!text || !parse_xml(doc, *text)) {
        return styles;
    }
    const auto sheet = doc.document_element();
    // Custom format codes by id, gathered before the cellXfs loop because each xf only names an
    // id.
    std::map<int, std::string> codes;
    for (auto format = child(sheet, "numFmts").first_child(); format; format = format.next_sibling()) {
        if (format.type() == pugi::node_element && local_name(format) == "numFmt") {
            codes[format.attribute("numFmtId").as_int(-1)] = format.attribute("formatCode").as_string();
        }
    }
    for (auto xf = child(sheet, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
        if (xf.type() != pugi::node_element || local_name(xf) != "xf") {
            continue;
        }
        const int id = xf.attribute("numFmtId").as_int(0);
        const auto code = codes.find(id);
        // One entry per xf keeps the position equal to the cell's style index. An id with no
        // custom code passes an empty one, leaving number_format_kind just the id to go by.
        styles.kinds.push_back(
            number_format_kind(id, code == codes.end() ? std::string_view{} : code->second));
    }
    return styles;
}

// A cell of type "d" holds ISO 8601 text; midnight is a plain date.
std::string iso_cell_text(std::string_view raw) {
    std::string text(raw);
    if (!text.empty() && text.back() == 'Z') {
        text.pop_back();
    }
    if (const auto dot = text.find('.', 10); dot != std::string::npos) {
        text.erase(dot);
    }
    if (text.size() == 19 && text.compare(10, 9, "T00:00:00") == 0) {
        text.erase(10);
    }
    return text;
}

// "BC12" -> column 54 (zero-based); none when the reference has no letters.
std::optional<std::size_t> column_of(std::string_view ref) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (const char c : ref) {
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
        } else if (c >= 'a' && c <= 'z') {
            column = column * 26 + static_cast<std::size_t>(c - 'a' + 1);
        } else {
            break;
        }
        // A fourth letter makes the reference invalid, which also bounds the result: ZZZ is column
        // 18277.
        if (++letters > 3) {
            return std::nullopt;
        }
    }
    if (letters == 0) {
        return std::nullopt;
    }
    return column - 1;
}

// The whole text has to be digits: an empty one, "-1", "12a" or a value too big for size_t all
// give none.
std::optional<std::size_t> unsigned_of(std::string_view text) {
    std::size_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The order of the tests carries meaning: inline text sits in its own element and is handled
// before the value element is required. A cell with no type attribute is a number, and so is one
// whose type is not tested for here.
nlohmann::json cell_value(const pugi::xml_node& cell, const std::vector<std::string>& strings,
                          const NumberStyles& styles) {
    const std::string_view type = cell.attribute("t").as_string("n");
    if (type == "inlineStr") {
        std::string text;
        if (const auto is = child(cell, "is")) {
            collect_text(is, text);
        }
        return text;
    }
    const auto v = child(cell, "v");
    if (!v) {
        return nullptr;
    }
    const std::string_view raw = v.text().get();
    if (type == "s") {
        const auto index = unsigned_of(raw);
        // An index that is malformed or beyond the table empties this one cell and does not fail
        // the sheet.
        return index && *index < strings.size() ? nlohmann::json(strings[*index]) : nlohmann::json();
    }
    if (type == "str") {
        return std::string(raw);
    }
    if (type == "d") {
        return iso_cell_text(raw);
    }
    if (type == "b") {
        return raw == "1" || raw == "true";
    }
    if (type == "e") {
        // #N/A and friends carry no data.
        return nullptr;
    }
    // A number cell's value may carry spaces around it (" 41"), which Excel reads past.
    std::string_view digits = raw;
    while (!digits.empty() && is_xml_space(digits.front())) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && is_xml_space(digits.back())) {
        digits.remove_suffix(1);
    }
    double number = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || ec != std::errc{} || ptr != digits.data() + digits.size()) {
        // Text that is not a number from end to end, or is out of double's range, is kept as
        // written, outer spaces included: "12 kg" stays "12 kg".
        return std::string(raw);
    }
    return formatted_number(number, styles.of(cell), styles.date1904);
}

// None means the part could not be read or the budget refused; the caller tells them apart by
// asking the budget first.
std::optional<SheetGrid> read_sheet(unzFile zip, const std::string& part, std::string name,
                                    const std::vector<std::string>& strings, const NumberStyles& styles,
                                    WorkbookBudget& budget) {
    const auto text = read_part(zip, part, budget);
    pugi::xml_document doc;
    if (!text || !parse_xml(doc, *text)) {
        return std::nullopt;
    }
    SheetGrid grid{std::move(name), {}};
    const auto data = child(doc.document_element(), "sheetData");
    std::size_t next_row = 0;
    for (auto row = data.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || local_name(row) != "row") {
            continue;
        }
        std::size_t row_index = next_row;
        // Row numbers in the file start at 1. A row with no number, or with 0, takes the place
        // after the previous row.
        if (const auto r = unsigned_of(row.attribute("r").as_string()); r && *r >= 1) {
            row_index = *r - 1;
        }
        // The first row at or past max_rows ends the sheet: what was read so far is returned and
        // no problem is recorded.
        if (row_index >= budget.limits().max_rows) {
            break;
        }
        next_row = row_index + 1;
        std::vector<nlohmann::json> values;
        std::size_t next_column = 0;
        for (auto cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (cell.type() != pugi::node_element || local_name(cell) != "c") {
                continue;
            }
            const auto column = column_of(cell.attribute("r").as_string()).value_or(next_column);
            if (column >= budget.limits().max_columns) {
                continue;
            }
            // Advanced before the value is looked at, so an empty cell still takes its place:
            // after an empty C1, a cell without a reference lands in column D.
            next_column = column + 1;
            auto value = cell_value(cell, strings, styles);
            // An empty text holds nothing, as in the .xls reader: a formula that answers ""
            // (a template's key on a row not yet typed) leaves its row empty.
            if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) {
                continue;
            }
            // A value far to the right holds every empty cell before it: counted first.
            if (values.size() <= column && !budget.take_cells(column + 1 - values.size())) {
                return std::nullopt;
            }
            // Text is charged on top of the cells that hold it, before it is moved into the row.
            if (value.is_string() && !budget.take_text(value.get_ref<const std::string&>())) {
                return std::nullopt;
            }
            if (values.size() <= column) {
                values.resize(column + 1);
            }
            values[column] = std::move(value);
        }
        // A row without values is not stored, but next_row has already moved past it, so later
        // rows keep their positions.
        if (values.empty()) {
            continue;
        }
        // Rows above are held too, empty or not: counted as cells.
        if (grid.rows.size() <= row_index) {
            // With 2 rows held and a value in row index 9, this charges 8: the seven empty rows
            // between and the row itself.
            if (!budget.take_cells(row_index + 1 - grid.rows.size())) {
                return std::nullopt;
            }
            grid.rows.resize(row_index + 1);
        }
        // A later row element with the same number and some value replaces what the earlier one
        // stored.
        grid.rows[row_index] = std::move(values);
    }
    return grid;
}

// "worksheets/sheet1.xml" relative to xl/, or "/xl/worksheets/sheet1.xml" absolute.
std::string part_path(std::string target) {
    if (!target.empty() && target.front() == '/') {
        return target.substr(1);
    }
    std::string base = "xl/";
    while (target.rfind("../", 0) == 0) {
        target.erase(0, 3);
        base.clear();
    }
    return base + target;
}

}  // namespace

GridsOrProblem read_xlsx(std::string_view bytes, const WorkbookLimits& limits) {
    WorkbookBudget budget(limits);
    // Declared before the zip handle, so it is still alive when that closes: minizip holds its
    // address through functions.opaque.
    MemoryStream stream{bytes, 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = memory_open;
    functions.zread_file = memory_read;
    functions.zwrite_file = memory_write;
    functions.ztell64_file = memory_tell;
    functions.zseek64_file = memory_seek;
    functions.zclose_file = memory_close;
    functions.zerror_file = memory_error;
    functions.opaque = &stream;
    // The name only reaches memory_open, which ignores it; no file on disk is opened.
    ZipHandle zip(unzOpen2_64("workbook", &functions));
    if (!zip) {
        return damaged("el archivo comprimido está dañado");
    }

    const auto workbook_text = read_part(zip.get(), "xl/workbook.xml", budget);
    pugi::xml_document workbook;
    // Asked before the missing-part test: a workbook part over the limit also comes back as none
    // and would otherwise be reported as damage.
    if (budget.problem()) {
        return *budget.problem();
    }
    if (!workbook_text || !parse_xml(workbook, *workbook_text)) {
        return damaged("no contiene un libro de trabajo");
    }
    std::map<std::string, std::string> targets;
    if (const auto rels_text = read_part(zip.get(), "xl/_rels/workbook.xml.rels", budget)) {
        pugi::xml_document rels;
        if (parse_xml(rels, *rels_text)) {
            for (auto rel = rels.document_element().first_child(); rel; rel = rel.next_sibling()) {
                const std::string_view type = rel.attribute("Type").as_string();
                // Only the ending is compared, because the start of the type URI differs between
                // the transitional and strict forms of the format.
                if (type.size() >= 10 && type.substr(type.size() - 10) == "/worksheet") {
                    targets[rel.attribute("Id").as_string()] = part_path(rel.attribute("Target").as_string());
                }
            }
        }
    }

    // Read once and shared by all sheets. A budget problem met here or in the styles is picked up
    // after the first sheet that is read, or after the loop.
    const auto strings = shared_strings(zip.get(), budget);
    const auto styles = number_styles(zip.get(), workbook.document_element(), budget);
    std::vector<SheetGrid> grids;
    const auto sheets = child(workbook.document_element(), "sheets");
    for (auto sheet = sheets.first_child(); sheet; sheet = sheet.next_sibling()) {
        if (sheet.type() != pugi::node_element || local_name(sheet) != "sheet") {
            continue;
        }
        // The relationship id sits in the relationships namespace, whatever its prefix.
        std::string rel_id;
        for (const auto& attribute : sheet.attributes()) {
            const std::string_view attribute_name = attribute.name();
            // The colon is part of the match, so the unprefixed sheetId attribute is not taken for
            // the relationship id.
            if (attribute_name.size() > 3 && attribute_name.substr(attribute_name.size() - 3) == ":id") {
                rel_id = attribute.value();
            }
        }
        const auto target = targets.find(rel_id);
        if (target == targets.end()) {
            continue;  // a chart sheet or a dangling entry: no cells to read
        }
        auto grid = read_sheet(zip.get(), target->second, sheet.attribute("name").as_string(), strings,
                               styles, budget);
        // The budget is asked first because read_sheet gives none in both cases, and a limit must
        // not be reported as a damaged sheet.
        if (budget.problem()) {
            return *budget.problem();
        }
        if (!grid) {
            return damaged("no se pudo leer la hoja \"" + std::string(sheet.attribute("name").as_string()) +
                           "\"");
        }
        grids.push_back(std::move(*grid));
    }
    // Needed when the loop read no sheet: a problem left by the shared strings or the styles would
    // otherwise pass as an empty workbook.
    if (budget.problem()) {
        return *budget.problem();
    }
    return grids;
}

}  // namespace devserver
