/*
 * Produces the bytes of spreadsheet and zip files for tests. The .xlsx and .zip makers let a
 * library write a temporary file, then read it back and remove it. The .xls maker works in memory:
 * cells become BIFF records, the records of the sheets and the workbook globals become one stream,
 * and that stream is wrapped in a compound file. Sheet bodies are built before the globals,
 * because building them fills the shared string table and fixes the sizes from which the sheet
 * offsets are worked out.
 */
#include "workbook_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <minizip/zip.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace devserver::testing {

namespace {

// The process id keeps test programs running at once apart, and the counter keeps the files of one
// process apart.
std::filesystem::path temporary_path(const char* suffix) {
    static int counter = 0;
    return std::filesystem::temp_directory_path() /
           ("virelant-fixture-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + suffix);
}

// The bytes are copied out before the file is removed, so the temporary directory is left as it
// was. A file that cannot be opened gives an empty string.
std::string read_and_remove(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace

std::string make_xlsx(const std::vector<SheetSpec>& sheets, bool inline_strings) {
    const auto path = temporary_path(".xlsx");
    lxw_workbook_options options{};
    // In constant memory mode libxlsxwriter streams rows out as it goes and writes texts inline.
    // That mode needs cells in row order, which the loops below keep to.
    options.constant_memory = inline_strings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (workbook == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    for (const auto& sheet : sheets) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
                const auto& value = sheet.rows[r][c];
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                if (value.is_string()) {
                    worksheet_write_string(worksheet, row, col, value.get<std::string>().c_str(), nullptr);
                } else if (value.is_boolean()) {
                    worksheet_write_boolean(worksheet, row, col, value.get<bool>() ? 1 : 0, nullptr);
                } else if (value.is_number()) {
                    worksheet_write_number(worksheet, row, col, value.get<double>(), nullptr);
                }
            }
        }
    }
    // Closing is what writes the file and frees the workbook, so the bytes can be read back only
    // after this call.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return read_and_remove(path);
}

namespace {

// Little-endian, low byte first: 0x0809 is written as 09 08. Bits above the low 16 are dropped.
void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The low half goes first: 0x00010002 is written as 02 00 01 00.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A record is a 16-bit type, a 16-bit body size and the body. The size field does not count these
// four header bytes, and a body must stay below 65536 bytes to fit it.
void record(std::string& out, std::uint32_t type, const std::string& body) {
    put16(out, type);
    put16(out, static_cast<std::uint32_t>(body.size()));
    out += body;
}

// UTF-8 to UTF-16LE code units (the texts here are all in the Basic Multilingual Plane).
std::string utf16(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = c;
        std::size_t length = 1;
        // The lead byte tells the length, and continuation bytes are read unchecked, so the text
        // must be well-formed UTF-8. "€" is E2 82 AC: 0x2000 | 0x80 | 0x2C gives 0x20AC. "ñ" is C3
        // B1: 0xC0 | 0x31 gives 0xF1.
        if (c >= 0xE0) {
            code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0) {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        }
        put16(out, code);
        i += length;
    }
    return out;
}

// The callers pass 0x0005 for the workbook globals and 0x0010 for a worksheet. The body is 16
// bytes long.
std::string bof(std::uint32_t kind) {
    std::string body;
    put16(body, 0x0600);  // BIFF8
    put16(body, kind);
    put16(body, 0x0DBB);
    put16(body, 0x07CC);
    put32(body, 0);
    put32(body, 0x06);
    return body;
}

// The shared string table: each text once, in order of first use.
struct SharedStrings {
    std::vector<std::string> texts;
    // Counts uses, not distinct texts: after "a", "b", "a" the total is 3, texts holds 2 and the
    // indexes returned were 0, 1, 0. The table's header needs both numbers.
    std::uint32_t total = 0;
    std::uint32_t index_of(const std::string& text) {
        ++total;
        const auto found = std::find(texts.begin(), texts.end(), text);
        if (found != texts.end()) {
            return static_cast<std::uint32_t>(found - texts.begin());
        }
        texts.push_back(text);
        return static_cast<std::uint32_t>(texts.size() - 1);
    }
};

// Writes one sheet from its BOF to its EOF. A null `shared` puts texts in the cells; otherwise
// this call adds them to the table, so it has to run before the table is written.
std::string sheet_stream(const SheetSpec& sheet, SharedStrings* shared) {
    std::string out;
    record(out, 0x0809, bof(0x0010));
    // Rows may differ in length, so the widest one sets the sheet's column count.
    std::size_t columns = 0;
    for (const auto& row : sheet.rows) {
        columns = std::max(columns, row.size());
    }
    std::string dimensions;
    // The bounds are first row, one past the last row, first column and one past the last column.
    // Rows take 32 bits and columns 16, which puts the row count at byte 4 and the column count at
    // byte 10.
    put32(dimensions, 0);
    put32(dimensions, static_cast<std::uint32_t>(sheet.rows.size()));
    put16(dimensions, 0);
    put16(dimensions, static_cast<std::uint32_t>(columns));
    put16(dimensions, 0);
    record(out, 0x0200, dimensions);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const auto& value = sheet.rows[r][c];
            std::string cell;
            put16(cell, static_cast<std::uint32_t>(r));
            put16(cell, static_cast<std::uint32_t>(c));
            // Cells use format index 0. The globals written here hold no XF records, so numbers
            // carry no date or custom format.
            put16(cell, 0);
            if (value.is_string() && shared != nullptr) {
                put32(cell, shared->index_of(value.get<std::string>()));
                record(out, 0x00FD, cell);
            } else if (value.is_string()) {
                const auto units = utf16(value.get<std::string>());
                // The count is in UTF-16 units, not bytes: "año" takes 6 bytes and is counted as
                // 3.
                put16(cell, static_cast<std::uint32_t>(units.size() / 2));
                cell.push_back('\x01');  // UTF-16 characters follow
                record(out, 0x0204, cell + units);
            } else if (value.is_boolean()) {
                cell.push_back(value.get<bool>() ? '\x01' : '\x00');
                cell.push_back('\x00');  // a boolean, not an error
                record(out, 0x0205, cell);
            } else if (value.is_number()) {
                const double number = value.get<double>();
                // The double is copied as it lies in memory, so the result is right on a
                // little-endian host with IEEE 754 doubles.
                char bytes[8];
                std::memcpy(bytes, &number, sizeof bytes);
                record(out, 0x0203, cell + std::string(bytes, sizeof bytes));
            }
        }
    }
    record(out, 0x000A, "");
    return out;
}

// SST and its CONTINUE records: a string's header never splits, its characters may, and
// each continued piece starts again with its flags byte.
std::string sst_records(const SharedStrings& shared, std::size_t limit) {
    std::string out;
    std::string current;
    // The table opens with the number of uses and then the number of distinct texts, 8 bytes that
    // count towards the first record's limit.
    put32(current, shared.total);
    put32(current, static_cast<std::uint32_t>(shared.texts.size()));
    std::uint32_t type = 0x00FC;
    // Only the first record is an SST; once it is written, the type changes and what follows goes
    // out as CONTINUE.
    const auto flush = [&] {
        record(out, type, current);
        current.clear();
        type = 0x003C;
    };
    for (const auto& text : shared.texts) {
        const auto units = utf16(text);
        // The 3 bytes are the 16-bit length and the flags byte, which have to stay together in one
        // record.
        if (current.size() + 3 > limit) {
            flush();
        }
        put16(current, static_cast<std::uint32_t>(units.size() / 2));
        current.push_back('\x01');
        std::size_t done = 0;
        while (done < units.size()) {
            // Rounding down to an even number keeps both bytes of a unit in one record. With a
            // limit of 20, "abcdef" after the 8 bytes of counts starts with 11 used: room is 9,
            // cut to 8, so four letters fit. The record then holds 19 bytes, room is 0, and the
            // last two letters follow a flags byte in a CONTINUE. The inner min stops the
            // subtraction from wrapping below zero.
            auto room = (limit - std::min(limit, current.size())) / 2 * 2;
            if (room == 0) {
                flush();
                current.push_back('\x01');
                // A fresh record has already spent one byte on its flags. The limit must be at
                // least 3, or no unit would fit and the loop would not advance.
                room = (limit - 1) / 2 * 2;
            }
            const auto take = std::min(room, units.size() - done);
            current += units.substr(done, take);
            done += take;
        }
    }
    // Writes what is still pending; with no texts, that is a table of just the two counts.
    flush();
    return out;
}

std::string workbook_stream(const std::vector<SheetSpec>& sheets, const XlsOptions& options) {
    SharedStrings shared;
    std::vector<std::string> bodies;
    // Sheets come first although they follow the globals in the stream: the shared table is
    // complete only once their cells have been written.
    for (const auto& sheet : sheets) {
        bodies.push_back(sheet_stream(sheet, options.shared_strings ? &shared : nullptr));
    }
    // The globals name each sheet with the stream offset of its BOF, so their size is
    // worked out first with placeholder offsets.
    const auto globals = [&](const std::vector<std::uint32_t>& offsets) {
        std::string out;
        record(out, 0x0809, bof(0x0005));
        std::string codepage;
        put16(codepage, 0x04B0);  // UTF-16
        record(out, 0x0042, codepage);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            std::string body;
            put32(body, offsets[i]);
            body.push_back('\0');  // visible
            body.push_back('\0');  // worksheet
            const auto units = utf16(sheets[i].name);
            // A sheet name's length is a single byte counting UTF-16 units, unlike the 16-bit
            // length of a cell text.
            body.push_back(static_cast<char>(units.size() / 2));
            body.push_back('\x01');
            record(out, 0x0085, body + units);
        }
        if (options.shared_strings) {
            out += sst_records(shared, options.record_limit);
        }
        record(out, 0x000A, "");
        return out;
    };
    // Offsets are fixed 4-byte fields, so zeros give the globals the same size as the real values
    // will.
    std::vector<std::uint32_t> offsets(sheets.size(), 0);
    std::uint32_t at = static_cast<std::uint32_t>(globals(offsets).size());
    std::string all;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Each sheet starts where the one before it ended: with globals of 100 bytes and bodies of
        // 60 and 80, the offsets are 100 and 160.
        offsets[i] = at;
        at += static_cast<std::uint32_t>(bodies[i].size());
        all += bodies[i];
    }
    return globals(offsets) + all;
}

// Excel 5's stream of the same sheets, each empty: 8-bit names, BIFF5 records.
std::string excel5_stream(const std::vector<SheetSpec>& sheets) {
    // The same opening fields as in BIFF8 but without the last two 32-bit ones, so 8 bytes instead
    // of 16.
    const auto bof5 = [](std::uint32_t kind) {
        std::string body;
        put16(body, 0x0500);
        put16(body, kind);
        put16(body, 0x0DBB);
        put16(body, 0x07CC);
        return body;
    };
    const auto globals = [&](const std::vector<std::uint32_t>& offsets) {
        std::string out;
        record(out, 0x0809, bof5(0x0005));
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            std::string body;
            put32(body, offsets[i]);
            body.push_back('\0');
            body.push_back('\0');
            // Names are copied byte for byte, so the length counts bytes and no flags byte comes
            // between it and the name.
            body.push_back(static_cast<char>(sheets[i].name.size()));
            record(out, 0x0085, body + sheets[i].name);
        }
        record(out, 0x000A, "");
        return out;
    };
    // One 16-byte body, a BOF and an EOF, serves for each sheet. For sheets "A" and "B" the
    // globals take 40 bytes, so the offsets are 40 and 56.
    std::string sheet;
    record(sheet, 0x0809, bof5(0x0010));
    record(sheet, 0x000A, "");
    std::vector<std::uint32_t> offsets(sheets.size(), 0);
    const auto start = static_cast<std::uint32_t>(globals(offsets).size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        offsets[i] = start + static_cast<std::uint32_t>(i * sheet.size());
    }
    std::string out = globals(offsets);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        out += sheet;
    }
    return out;
}

}  // namespace

// The file is a header followed by numbered 512-byte sectors: 0 is the FAT, 1 the directory, the
// Workbook stream starts at 2 and the Book stream, if asked for, comes right after it. The header,
// the FAT and the directory all rely on these numbers.
std::string make_xls(const std::vector<SheetSpec>& sheets, const XlsOptions& options) {
    constexpr std::uint32_t kEnd = 0xFFFFFFFE;
    constexpr std::uint32_t kFree = 0xFFFFFFFF;
    constexpr std::size_t kSector = 512;
    // Streams under 4096 bytes would live in the mini stream; padding keeps them in
    // ordinary sectors, which is all the container needs to hold.
    const auto padded = [&](std::string stream) {
        // Rounds up to whole sectors with a floor of 4096: 100 bytes become 4096 and 5000 become
        // 5120. The zeros come after the last EOF record, where a reader has already stopped.
        stream.resize(std::max<std::size_t>(4096, (stream.size() + kSector - 1) / kSector * kSector), '\0');
        return stream;
    };
    const std::string stream = padded(workbook_stream(sheets, options));
    const std::string book = options.excel5_stream_too ? padded(excel5_stream(sheets)) : std::string();
    const auto stream_sectors = static_cast<std::uint32_t>(stream.size() / kSector);
    const auto book_sectors = static_cast<std::uint32_t>(book.size() / kSector);
    // A FAT entry takes 4 bytes, so one sector maps 128 sectors. The FAT and the directory use
    // two, which leaves 126 for the streams.
    if (stream_sectors + book_sectors + 2 > kSector / 4) {
        throw std::runtime_error("xls fixture too large for one FAT sector");
    }

    std::string header;
    header += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += std::string(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    // The sector size is given as a power of two: 1 << 9 is 512 and has to agree with kSector.
    put16(header, 0x0009);
    put16(header, 0x0006);
    header += std::string(6, '\0');
    put32(header, 0);     // directory sectors (version 3)
    put32(header, 1);     // FAT sectors
    put32(header, 1);     // first directory sector
    put32(header, 0);     // transaction
    put32(header, 4096);  // mini stream cutoff
    put32(header, kEnd);  // no mini FAT
    put32(header, 0);
    put32(header, kEnd);  // no DIFAT sectors
    put32(header, 0);
    put32(header, 0);  // the FAT is sector 0
    // The header has room for 109 FAT sector numbers. One is used, and the 108 free ones bring the
    // header to exactly 512 bytes.
    for (int i = 1; i < 109; ++i) {
        put32(header, kFree);
    }

    std::string fat;
    put32(fat, 0xFFFFFFFD);  // sector 0 holds the FAT
    put32(fat, kEnd);        // sector 1, the directory
    // Each entry names the next sector of its stream, and the last one holds the end mark: first 2
    // and count 3 append 3, 4, end. An entry's position is its sector number, so chains must be
    // added in sector order. A count of 0 adds nothing.
    const auto chain = [&](std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t s = 0; s < count; ++s) {
            put32(fat, s + 1 == count ? kEnd : first + s + 1);
        }
    };
    chain(2, stream_sectors);
    chain(2 + stream_sectors, book_sectors);
    // Sectors the file does not have are marked free until the FAT fills its own sector.
    while (fat.size() < kSector) {
        put32(fat, kFree);
    }

    // An entry is 128 bytes, so the four below fill the directory's one sector.
    const auto entry = [&](const std::string& name, std::uint32_t type, std::uint32_t left,
                           std::uint32_t child, std::uint32_t start, std::uint32_t length) {
        std::string out = utf16(name);
        // The length counts the closing null, so "Book" gives 10 bytes. The null comes from the
        // zero padding, which leaves room for 31 units.
        const auto name_bytes = static_cast<std::uint32_t>(name.empty() ? 0 : out.size() + 2);
        out.resize(64, '\0');
        put16(out, name_bytes);
        out.push_back(static_cast<char>(type));
        out.push_back('\x01');  // black
        put32(out, left);
        put32(out, kFree);  // right
        put32(out, child);
        out += std::string(16 + 4 + 16, '\0');
        put32(out, start);
        put32(out, length);
        put32(out, 0);
        return out;
    };
    // Children form a tree linked by entry number. The root points to Workbook, entry 1, and Book,
    // entry 2, hangs to its left because shorter names sort first. The root has no start sector,
    // as there is no mini stream.
    std::string directory =
        entry("Root Entry", 5, kFree, 1, kEnd, 0) +
        entry("Workbook", 2, book.empty() ? kFree : 2, kFree, 2, static_cast<std::uint32_t>(stream.size())) +
        (book.empty()
             ? entry("", 0, kFree, kFree, 0, 0)
             : entry("Book", 2, kFree, kFree, 2 + stream_sectors, static_cast<std::uint32_t>(book.size()))) +
        entry("", 0, kFree, kFree, 0, 0);
    // The order gives the sectors their numbers, so it must match the FAT chains and the start
    // sectors in the directory.
    return header + fat + directory + stream + book;
}

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& parts) {
    const auto path = temporary_path(".zip");
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    for (const auto& [name, content] : parts) {
        zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the zip's central directory, without which the file could not be opened as an
    // archive.
    zipClose(zip, nullptr);
    return read_and_remove(path);
}

std::string xlsx_with_sheet(const std::string& sheet_xml,
                            std::vector<std::pair<std::string, std::string>> more) {
    // The workbook part names the sheet by relationship id, and the relationships part maps that
    // id to the worksheet's path relative to xl/. The two ids and the path must stay in step.
    std::vector<std::pair<std::string, std::string>> parts{
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Hoja" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" )"
         R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
         R"(Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet_xml + "</sheetData></worksheet>"},
    };
    // Extra parts are added after the three fixed ones; one with the same name becomes a second
    // entry and does not replace the first.
    for (auto& part : more) {
        parts.push_back(std::move(part));
    }
    return make_zip(parts);
}

}  // namespace devserver::testing
