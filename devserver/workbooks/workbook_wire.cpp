/*
 * Turns the outcome of a workbook read into one flat byte string and back. encode_read writes the
 * magic, a tag byte, and then either the problem's two texts or the nested sheets, rows and cells;
 * decode_read consumes them in the same order, so the two have to change together. Decoding runs
 * through one WireReader, whose failure is sticky, and one WorkbookBudget, which is charged before
 * room for rows or cells is reserved. A refused stream comes back as the budget's problem when it
 * holds one, otherwise as unreadable_file.
 */
#include "devserver/workbooks/workbook_wire.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "devserver/common/text.h"

namespace devserver {

namespace {

constexpr std::string_view kMagic = "VWB1";
constexpr char kGrids = 'G';
constexpr char kProblem = 'P';

// The positions are the wire values, kNull 0 up to kText 6: reordering or inserting an entry
// changes what a byte means to the other side.
enum class CellTag : std::uint8_t { kNull, kFalse, kTrue, kInteger, kUnsigned, kDouble, kText };

// Writes the low 32 bits, least significant byte first: 258 goes out as 02 01 00 00.
void put32(std::string& out, std::uint64_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

void put64(std::string& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

void put_text(std::string& out, std::string_view text) {
    put32(out, text.size());
    out.append(text);
}

// The unsigned test has to precede the integer one: nlohmann's is_number_integer is true for
// unsigned values too, and one above the int64 maximum would then go out as a negative.
void put_cell(std::string& out, const nlohmann::json& value) {
    if (value.is_boolean()) {
        out.push_back(static_cast<char>(value.get<bool>() ? CellTag::kTrue : CellTag::kFalse));
    } else if (value.is_number_unsigned()) {
        out.push_back(static_cast<char>(CellTag::kUnsigned));
        put64(out, value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        out.push_back(static_cast<char>(CellTag::kInteger));
        put64(out, static_cast<std::uint64_t>(value.get<std::int64_t>()));
    } else if (value.is_number_float()) {
        out.push_back(static_cast<char>(CellTag::kDouble));
        // The bit pattern travels, not a decimal form, so read_cell gets the same double back with
        // no rounding.
        put64(out, std::bit_cast<std::uint64_t>(value.get<double>()));
    } else if (value.is_string()) {
        out.push_back(static_cast<char>(CellTag::kText));
        put_text(out, value.get_ref<const std::string&>());
    } else {
        // Arrays and objects end here as well as null, and read back as null.
        out.push_back(static_cast<char>(CellTag::kNull));
    }
}

// Reads the stream front to back; any short or inconsistent field stops it for good.
class WireReader {
public:
    explicit WireReader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    bool at_end() const { return ok_ && at_ == bytes_.size(); }
    // at_ moves only after take has checked it against this, so the subtraction cannot wrap.
    std::size_t left() const { return bytes_.size() - at_; }

    // The view points into the caller's buffer and is valid only as long as that is; text() makes
    // the copy that outlives it.
    std::optional<std::string_view> take(std::size_t count) {
        if (!ok_ || count > left()) {
            ok_ = false;
            return std::nullopt;
        }
        const auto out = bytes_.substr(at_, count);
        at_ += count;
        return out;
    }
    // Gives 0 when the bytes run out, so a caller that must tell that from a real 0 has to look at
    // ok_.
    std::uint64_t number(std::size_t width) {
        const auto raw = take(width);
        std::uint64_t value = 0;
        if (raw) {
            for (std::size_t k = 0; k < width; ++k) {
                // Through unsigned char first: where char is signed, a byte of FF would otherwise
                // spread ones over the higher bytes.
                value |= static_cast<std::uint64_t>(static_cast<unsigned char>((*raw)[k])) << (8 * k);
            }
        }
        return value;
    }
    // A count of items that take at least `item_bytes` each: more than the bytes left
    // could hold is a lie, refused before anything is reserved for it.
    std::optional<std::size_t> count(std::size_t item_bytes) {
        const auto value = number(4);
        // Dividing avoids the overflow a multiplication could have: with 20 bytes left after the
        // count and 8 per item, 2 passes and 3 is refused. item_bytes must not be 0.
        if (!ok_ || value > left() / item_bytes) {
            ok_ = false;
            return std::nullopt;
        }
        return static_cast<std::size_t>(value);
    }
    std::optional<std::string> text() {
        const auto size = count(1);
        const auto raw = size ? take(*size) : std::nullopt;
        if (!raw || !text::valid_utf8(*raw)) {
            ok_ = false;
            return std::nullopt;
        }
        return std::string(*raw);
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

WorkbookProblem unreadable() {
    return {"unreadable_file",
            "No se pudo leer el archivo: su contenido está dañado o no es un libro de Excel válido."};
}

// None means the stream or the budget failed; an empty cell is a present value holding JSON null.
std::optional<nlohmann::json> read_cell(WireReader& in, WorkbookBudget& budget) {
    const auto tag = in.take(1);
    if (!tag) {
        return std::nullopt;
    }
    switch (static_cast<CellTag>((*tag)[0])) {
        case CellTag::kNull:
            return nlohmann::json();
        case CellTag::kFalse:
            return false;
        case CellTag::kTrue:
            return true;
        case CellTag::kInteger:
            // A number cut short yields 0 here, but the reader is then no longer ok, so the next
            // read or the final at_end() rejects the stream.
            return static_cast<std::int64_t>(in.number(8));
        case CellTag::kUnsigned:
            return in.number(8);
        case CellTag::kDouble:
            return std::bit_cast<double>(in.number(8));
        case CellTag::kText: {
            auto text = in.text();
            if (!text || !budget.take_text(*text)) {
                return std::nullopt;
            }
            return std::move(*text);
        }
    }
    // Reached by a tag byte outside the enum, such as 9.
    return std::nullopt;
}

}  // namespace

// One sheet "A" with one row holding true takes 23 bytes: VWB1, G, sheet count 1, name length 1,
// A, row count 1, cell count 1, and tag 2.
std::string encode_read(const GridsOrProblem& read) {
    std::string out(kMagic);
    if (const auto* problem = std::get_if<WorkbookProblem>(&read)) {
        out.push_back(kProblem);
        put_text(out, problem->kind);
        put_text(out, problem->detail);
        return out;
    }
    const auto& grids = std::get<std::vector<SheetGrid>>(read);
    out.push_back(kGrids);
    put32(out, grids.size());
    for (const auto& grid : grids) {
        put_text(out, grid.name);
        put32(out, grid.rows.size());
        for (const auto& row : grid.rows) {
            put32(out, row.size());
            for (const auto& value : row) {
                put_cell(out, value);
            }
        }
    }
    return out;
}

GridsOrProblem decode_read(std::string_view bytes, const WorkbookLimits& limits) {
    WireReader in(bytes);
    const auto magic = in.take(kMagic.size());
    const auto kind = in.take(1);
    if (!magic || *magic != kMagic || !kind) {
        return unreadable();
    }
    if ((*kind)[0] == kProblem) {
        auto problem_kind = in.text();
        auto detail = in.text();
        if (!problem_kind || !detail || !in.at_end() || problem_kind->empty() || problem_kind->size() > 64 ||
            detail->size() > 4096) {
            return unreadable();
        }
        return WorkbookProblem{std::move(*problem_kind), std::move(*detail)};
    }
    if ((*kind)[0] != kGrids) {
        return unreadable();
    }
    WorkbookBudget budget(limits);
    std::vector<SheetGrid> grids;
    // A sheet takes at least its name's and its rows' counts; a row its cells' count.
    const auto sheets = in.count(8);
    if (!sheets) {
        return unreadable();
    }
    grids.reserve(*sheets);
    for (std::size_t s = 0; s < *sheets; ++s) {
        auto name = in.text();
        const auto rows = in.count(4);
        // Each row costs one cell even when empty, so a long run of empty rows is paid for before
        // the reserve below.
        if (!name || !rows || !budget.take_cells(*rows)) {
            return budget.problem() ? *budget.problem() : unreadable();
        }
        SheetGrid grid{std::move(*name), {}};
        grid.rows.reserve(*rows);
        for (std::size_t r = 0; r < *rows; ++r) {
            const auto cells = in.count(1);
            if (!cells || !budget.take_cells(*cells)) {
                return budget.problem() ? *budget.problem() : unreadable();
            }
            std::vector<nlohmann::json> values;
            values.reserve(*cells);
            for (std::size_t c = 0; c < *cells; ++c) {
                auto value = read_cell(in, budget);
                if (!value) {
                    return budget.problem() ? *budget.problem() : unreadable();
                }
                values.push_back(std::move(*value));
            }
            grid.rows.push_back(std::move(values));
        }
        grids.push_back(std::move(grid));
    }
    // Bytes after the last sheet mean the counts do not describe the stream, so the grids already
    // built are discarded.
    if (!in.at_end()) {
        return unreadable();
    }
    return grids;
}

}  // namespace devserver
