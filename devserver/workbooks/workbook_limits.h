#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devserver/workbooks/workbook.h"

namespace devserver {

// What one uploaded workbook may make the reader hold. Each is checked before the memory
// it stands for is taken, so a small file that claims a huge sheet is refused, not read.
struct WorkbookLimits {
    // Bytes of one part of an .xlsx once inflated, and of all parts read together.
    std::uint64_t max_part_bytes = 128ULL * 1024 * 1024;
    std::uint64_t max_unpacked_bytes = 256ULL * 1024 * 1024;
    // Excel's own sheet size.
    std::size_t max_rows = 1048576;
    std::size_t max_columns = 16384;
    // Cells held across the workbook, the gaps before a value in its row included.
    std::size_t max_cells = 10'000'000;
    // Excel's limit of characters in one cell, and the bytes of text across the workbook.
    std::size_t max_cell_chars = 32767;
    std::uint64_t max_text_bytes = 256ULL * 1024 * 1024;
};

// What a reader says when memory ran out before a limit of its own was passed; a reader
// process rewords it with the memory it was given.
inline constexpr std::string_view kOutOfMemoryDetail =
    "El archivo necesita más memoria de la permitida para leerse.";

// The limits every upload is read with.
const WorkbookLimits& default_workbook_limits();

// Counts what a read has taken so far against the limits; the first limit passed is
// kept as the read's problem, in the user's words.
class WorkbookBudget {
public:
    explicit WorkbookBudget(const WorkbookLimits& limits) : limits_(limits) {}

    const WorkbookLimits& limits() const { return limits_; }

    // Each answers false once a limit is passed (and from then on).
    bool take_unpacked(std::uint64_t bytes);
    bool take_cells(std::uint64_t count);
    bool take_text(std::string_view text);
    // A sheet's claimed size, before anything is allocated for it.
    bool admit_sheet(std::string_view sheet, std::uint64_t rows, std::uint64_t columns);

    const std::optional<WorkbookProblem>& problem() const { return problem_; }

private:
    bool refuse(std::string detail);

    const WorkbookLimits& limits_;
    std::uint64_t unpacked_ = 0;
    std::uint64_t cells_ = 0;
    std::uint64_t text_ = 0;
    std::optional<WorkbookProblem> problem_;
};

// Characters of UTF-8 text (bytes that do not continue a sequence).
std::size_t utf8_length(std::string_view text);

}  // namespace devserver
