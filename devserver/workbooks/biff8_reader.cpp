/*
 * Turns the Workbook stream of a legacy .xls into grids of JSON values. The globals are read
 * first, for the date system, number formats, shared strings and sheet offsets; each worksheet is
 * then read from its offset, with its cells resolved against them. One budget is charged
 * throughout, so the limits cover the whole workbook. The result is empty when the stream is not
 * BIFF8 or is cut short, a problem when the file is protected or passes a limit, and the grids
 * otherwise.
 */
#include "devserver/workbooks/biff8_reader.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "devserver/workbooks/excel_dates.h"

namespace devserver {

namespace {

// The record types the reader acts on. Others need no entry here, because a record's length is
// enough to step over it.
enum Record : std::uint32_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kDimensions = 0x0200,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
    kString = 0x0207,
};

// Past the end this gives 0, and the wider integer readers are built on it, so fields of a short
// record read as zeros and callers need no length checks.
std::uint32_t u8(std::string_view b, std::size_t at) {
    return at < b.size() ? static_cast<unsigned char>(b[at]) : 0U;
}
// Little-endian: the bytes 34 12 give 0x1234.
std::uint32_t u16(std::string_view b, std::size_t at) {
    return u8(b, at) | u8(b, at + 1) << 8U;
}
std::uint32_t u32(std::string_view b, std::size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16U;
}
// Needs all 8 bytes; a number cut short gives 0 and not a value made from part of its bytes.
double f64(std::string_view b, std::size_t at) {
    double value = 0;
    if (at + 8 <= b.size()) {
        std::memcpy(&value, b.data() + at, sizeof value);
    }
    return value;
}

// An RK packs a number into 32 bits. Bit 1 chooses between a signed 30-bit integer and the top 30
// bits of a double, and bit 0 divides the result by 100. 0xC0E7 has both bits set: shifted right
// by 2 it is 12345, so the value is 123.45. 0x3FF00000 has neither and gives 1.0.
double rk_number(std::uint32_t rk) {
    double value = 0;
    if ((rk & 0x02U) != 0) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCU) << 32U;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01U) != 0 ? value / 100 : value;
}

// The ranges follow UTF-8's lengths of one to four bytes: 0xF1 becomes C3 B1 and 0x20AC becomes E2
// 82 AC.
void put_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Bytes read across a record and the CONTINUE records after it, as one string of
// records: a text's characters that run on into the next record start there again with
// a flags byte of their own (one byte or two per character).
class Pieces {
public:
    explicit Pieces(std::vector<std::string_view> pieces) : pieces_(std::move(pieces)) {}

    bool ok() const { return ok_; }
    // Reads a little-endian number of at most 4 bytes, which may run over into the next piece.
    // Bytes that are not there count as 0 and turn ok() false.
    std::uint32_t take(std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value |= byte() << (8U * i);
        }
        return value;
    }
    // Steps over whole pieces at a time. Unlike characters, it expects no flags byte at the start
    // of a piece.
    void skip(std::uint64_t count) {
        while (count > 0 && ok_) {
            if (!ensure()) {
                return;
            }
            const auto step = std::min<std::uint64_t>(count, pieces_[piece_].size() - at_);
            at_ += static_cast<std::size_t>(step);
            count -= step;
        }
    }
    // `count` characters, the first piece's width given by `wide`.
    std::string characters(std::uint32_t count, bool wide) {
        std::string out;
        std::uint32_t pending_high = 0;
        for (std::uint32_t i = 0; i < count && ok_; ++i) {
            // A piece is left only when another byte is asked for, so its end can still be noticed
            // here, even when the text's header was the last thing in it. Without this check the
            // new flags byte would be read as a character, and a change of width would be missed.
            if (at_ == pieces_[piece_].size() && piece_ + 1 < pieces_.size()) {
                ++piece_;
                at_ = 0;
                wide = (byte() & 0x01U) != 0;
            }
            // A one-byte character is a UTF-16 unit whose high byte is zero.
            const auto unit = wide ? take(2) : byte();
            // A high surrogate waits for its other half: D83D then DE00 give 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. Each half counts as one of `count`, and a high half with no
            // low one after it is dropped.
            if (unit >= 0xD800 && unit < 0xDC00) {
                pending_high = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit < 0xE000 && pending_high != 0) {
                put_utf8(out, 0x10000 + ((pending_high - 0xD800) << 10U) + (unit - 0xDC00));
            } else {
                put_utf8(out, unit);
            }
            pending_high = 0;
        }
        return out;
    }

private:
    // Moves past finished and empty pieces to the next unread byte. Once the pieces run out, ok_
    // stays false, so callers can read several fields and check once at the end.
    bool ensure() {
        while (piece_ < pieces_.size() && at_ == pieces_[piece_].size()) {
            ++piece_;
            at_ = 0;
        }
        ok_ = ok_ && piece_ < pieces_.size();
        return ok_;
    }
    std::uint32_t byte() {
        if (!ensure()) {
            return 0;
        }
        return static_cast<unsigned char>(pieces_[piece_][at_++]);
    }

    // Views into the caller's stream, which must outlive this object.
    std::vector<std::string_view> pieces_;
    std::size_t piece_ = 0;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// An XLUnicodeString, or the rich and extended one of the shared string table.
std::string unicode_string(Pieces& in, bool rich_allowed) {
    const auto count = in.take(2);
    const auto flags = in.take(1);
    std::uint32_t runs = 0;
    std::uint32_t extended = 0;
    // The optional counts come before the characters, in this order, while the data they describe
    // comes after them.
    if (rich_allowed && (flags & 0x08U) != 0) {
        runs = in.take(2);
    }
    if (rich_allowed && (flags & 0x04U) != 0) {
        extended = in.take(4);
    }
    auto text = in.characters(count, (flags & 0x01U) != 0);
    // Formatting runs take 4 bytes each. They have to be stepped over because the next string of
    // the table starts right behind them. The sum is done in 64 bits, since it can exceed 32.
    in.skip(std::uint64_t{runs} * 4 + extended);
    return text;
}

// The body is a view into the stream, not a copy.
struct RecordView {
    std::uint32_t type = 0;
    std::string_view body;
};

// Collects records from `at` to the EOF that closes the first BOF. An embedded substream, such as
// a chart, has its own pair: BOF BOF EOF EOF takes the depth through 1, 2, 1, 0, so the inner EOF
// does not end the sheet. `ok` is only ever set to false, when a record overruns the stream or no
// closing EOF is found.
std::vector<RecordView> records_from(std::string_view stream, std::size_t at, bool& ok) {
    std::vector<RecordView> out;
    int depth = 0;
    while (at + 4 <= stream.size()) {
        const auto type = u16(stream, at);
        const auto size = u16(stream, at + 2);
        if (at + 4 + size > stream.size()) {
            ok = false;
            return out;
        }
        out.push_back({type, stream.substr(at + 4, size)});
        at += 4 + size;
        depth += type == kBof ? 1 : 0;
        if (type == kEof && --depth <= 0) {
            return out;
        }
    }
    ok = false;
    return out;
}

// Cells point into these tables: an XF index is a position in xf_formats, whose value is a format
// id looked up in formats, and a shared text is a position in strings. A sheet's offset counts
// from the start of the stream.
struct Globals {
    bool date1904 = false;
    std::vector<std::uint32_t> xf_formats;
    std::map<std::uint32_t, std::string> formats;
    std::vector<std::string> strings;
    struct Sheet {
        std::string name;
        std::uint32_t offset = 0;
    };
    std::vector<Sheet> sheets;
};

// An XF index out of range falls back to format 0. A format without a FORMAT record passes an
// empty pattern, which leaves the kind to be told from its id.
nlohmann::json number_cell(double number, std::uint32_t xf, const Globals& globals) {
    const auto format = xf < globals.xf_formats.size() ? globals.xf_formats[xf] : 0;
    const auto custom = globals.formats.find(format);
    return formatted_number(
        number,
        number_format_kind(static_cast<int>(format), custom != globals.formats.end() ? custom->second : ""),
        globals.date1904);
}

// Fills one grid from one sheet's records. The budget is shared with the string table and the
// other sheets, so what they used is no longer available here.
class SheetReader {
public:
    SheetReader(const Globals& globals, WorkbookBudget& budget, SheetGrid& grid)
        : globals_(globals), budget_(budget), grid_(grid) {}

    // False once a limit is passed.
    bool read(const std::vector<RecordView>& records) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto& [type, body] = records[i];
            // Cell records share this opening, so it is read before the type is known. In other
            // records the values mean nothing and are not used.
            const auto row = u16(body, 0);
            const auto column = u16(body, 2);
            const auto xf = u16(body, 4);
            bool fine = true;
            switch (type) {
                case kDimensions:
                    // The declared size is checked before any cell is stored, so an oversized
                    // sheet is refused early. put checks again as the grid grows, because cells
                    // may lie outside the declared size.
                    fine = budget_.admit_sheet(grid_.name, u32(body, 4), u16(body, 10));
                    break;
                case kLabelSst: {
                    // An index outside the table gives null, which put leaves as an empty cell.
                    const auto index = u32(body, 6);
                    fine = put(row, column,
                               index < globals_.strings.size() ? nlohmann::json(globals_.strings[index])
                                                               : nlohmann::json());
                    break;
                }
                case kLabel:
                case kRString: {
                    // The text follows the 6 bytes of row, column and format; the min keeps substr
                    // from throwing on a shorter body.
                    Pieces in({body.substr(std::min<std::size_t>(6, body.size()))});
                    fine = put(row, column, unicode_string(in, false));
                    break;
                }
                case kNumber:
                    fine = put(row, column, number_cell(f64(body, 6), xf, globals_));
                    break;
                case kRk:
                    fine = put(row, column, number_cell(rk_number(u32(body, 6)), xf, globals_));
                    break;
                case kMulRk:
                    // Holds a run of 6-byte cells, format then RK, followed by a 2-byte last
                    // column that the + 2 keeps out. An 18-byte body has cells at 4 and 10, for
                    // the first column and the next; at 16 the loop ends.
                    for (std::size_t at = 4; at + 6 + 2 <= body.size() && fine; at += 6) {
                        fine = put(row, column + static_cast<std::uint32_t>((at - 4) / 6),
                                   number_cell(rk_number(u32(body, at + 2)), u16(body, at), globals_));
                    }
                    break;
                case kBoolErr:
                    // An error value (#N/A and friends) carries no data.
                    fine = put(row, column,
                               u8(body, 7) == 0 ? nlohmann::json(u8(body, 6) != 0) : nlohmann::json());
                    break;
                case kFormula:
                    fine = put(row, column, formula_result(body, xf, string_after(records, i)));
                    break;
                default:
                    break;
            }
            if (!fine) {
                return false;
            }
        }
        return true;
    }

private:
    // The STRING record with a formula's text result: next, or after the shared, array or
    // table formula that the formula record points to.
    static const RecordView* string_after(const std::vector<RecordView>& records, std::size_t formula) {
        constexpr std::uint32_t kSharedFormula = 0x04BC;
        constexpr std::uint32_t kArray = 0x0221;
        constexpr std::uint32_t kTable = 0x0236;
        // Looks at no more than two records, which leaves room for one shared, array or table
        // formula in between. Another type there means no text belongs to this formula.
        for (std::size_t i = formula + 1; i < records.size() && i <= formula + 2; ++i) {
            if (records[i].type == kString) {
                return &records[i];
            }
            if (records[i].type != kSharedFormula && records[i].type != kArray && records[i].type != kTable) {
                return nullptr;
            }
        }
        return nullptr;
    }

    nlohmann::json formula_result(std::string_view body, std::uint32_t xf, const RecordView* next) const {
        // The result takes bytes 6 to 13. 0xFFFF in the last two marks it as not a number, as
        // those bits would make a double NaN; byte 6 then gives the kind, with 0 for text and 1
        // for a boolean held in byte 8. Other kinds become null.
        if (u16(body, 12) != 0xFFFF) {
            return number_cell(f64(body, 6), xf, globals_);
        }
        switch (u8(body, 6)) {
            case 0:
                if (next != nullptr) {
                    Pieces in({next->body});
                    return unicode_string(in, false);
                }
                return nullptr;
            case 1:
                return u8(body, 8) != 0;
            default:
                return nullptr;
        }
    }

    // Stores a value, growing the grid just enough to hold it, and returns false once the budget
    // refuses. Nulls and empty texts return early, so they neither grow the grid nor cost
    // anything.
    bool put(std::uint32_t row, std::uint32_t column, nlohmann::json value) {
        if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) {
            return true;
        }
        // Skipped rows are created too, and each costs one cell: with 2 rows present, a value in
        // row 5 takes 4 and resizes to 6. The budget is asked first, so nothing is allocated
        // beyond the limits.
        if (row >= grid_.rows.size()) {
            if (!budget_.admit_sheet(grid_.name, row + 1U, 1) ||
                !budget_.take_cells(row + 1U - grid_.rows.size())) {
                return false;
            }
            grid_.rows.resize(row + 1U);
        }
        auto& values = grid_.rows[row];
        // Gaps within a row are charged the same way: with 1 value present, column 3 takes 3 cells
        // and leaves nulls in between.
        if (values.size() <= column) {
            if (!budget_.admit_sheet(grid_.name, 1, column + 1U) ||
                !budget_.take_cells(column + 1U - values.size())) {
                return false;
            }
            values.resize(column + 1U);
        }
        // A shared text was charged when the table was loaded and is charged again for each cell,
        // since each cell holds its own copy.
        if (value.is_string() && !budget_.take_text(value.get_ref<const std::string&>())) {
            return false;
        }
        values[column] = std::move(value);
        return true;
    }

    const Globals& globals_;
    WorkbookBudget& budget_;
    SheetGrid& grid_;
};

}  // namespace

std::optional<GridsOrProblem> read_biff8(std::string_view stream, const WorkbookLimits& limits) {
    WorkbookBudget budget(limits);
    bool ok = true;
    const auto globals_records = records_from(stream, 0, ok);
    // The stream must open with a BOF of version 0x0600, which is BIFF8; an older version gives no
    // result here, not a problem.
    if (!ok || globals_records.empty() || globals_records[0].type != kBof ||
        u16(globals_records[0].body, 0) != 0x0600) {
        return std::nullopt;
    }
    Globals globals;
    for (std::size_t i = 0; i < globals_records.size(); ++i) {
        const auto& [type, body] = globals_records[i];
        // This record means the contents are encrypted, so reading stops before anything after it
        // is decoded.
        if (type == kFilePass) {
            return GridsOrProblem{
                WorkbookProblem{"protected_file", "El archivo está protegido con contraseña."}};
        }
        if (type == kDateMode) {
            globals.date1904 = u16(body, 0) == 1;
        } else if (type == kXf) {
            // An XF record carries no number of its own; its index is its place in the file, so
            // each one must be added in order.
            globals.xf_formats.push_back(u16(body, 2));
        } else if (type == kFormat) {
            Pieces in({body.substr(std::min<std::size_t>(2, body.size()))});
            globals.formats[u16(body, 0)] = unicode_string(in, false);
        } else if (type == kBoundSheet && u8(body, 5) == 0) {
            // Only sheets of type 0, worksheets, get here; byte 4, the visibility, is not looked
            // at, so hidden sheets are read too. The name's length is one byte, which is why
            // unicode_string, with its two-byte length, does not fit.
            Pieces in({body.substr(std::min<std::size_t>(6, body.size()))});
            const auto count = in.take(1);
            const auto flags = in.take(1);
            globals.sheets.push_back({in.characters(count, (flags & 0x01U) != 0), u32(body, 0)});
        } else if (type == kSst) {
            // The 8 bytes left out are the two counts. The CONTINUE records that follow are taken
            // along, and `i` moves past them, because a string may run from one into the next.
            std::vector<std::string_view> pieces{body.substr(std::min<std::size_t>(8, body.size()))};
            while (i + 1 < globals_records.size() && globals_records[i + 1].type == kContinue) {
                pieces.push_back(globals_records[++i].body);
            }
            Pieces in(std::move(pieces));
            const auto unique = u32(body, 4);
            // The declared count is not relied on alone: if it is larger than what the records
            // hold, reading stops as soon as the bytes run out, and the workbook gives no result.
            for (std::uint32_t s = 0; s < unique && in.ok(); ++s) {
                auto text = unicode_string(in, true);
                if (!budget.take_text(text)) {
                    // A refused charge leaves its reason in the budget, which is what gets
                    // returned.
                    return GridsOrProblem{*budget.problem()};
                }
                globals.strings.push_back(std::move(text));
            }
            if (!in.ok()) {
                return std::nullopt;
            }
        }
    }
    std::vector<SheetGrid> grids;
    for (const auto& sheet : globals.sheets) {
        // One unreadable sheet ends the whole read, so a caller never gets a partial workbook.
        const auto records = records_from(stream, sheet.offset, ok);
        if (!ok || records.empty() || records[0].type != kBof) {
            return std::nullopt;
        }
        SheetGrid grid{sheet.name, {}};
        if (!SheetReader(globals, budget, grid).read(records)) {
            return GridsOrProblem{*budget.problem()};
        }
        grids.push_back(std::move(grid));
    }
    return GridsOrProblem{std::move(grids)};
}

}  // namespace devserver
