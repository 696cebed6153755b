// Any bytes as an .xls file read by FreeXL in this process. FreeXL does not hold up
// (reads outside its buffers within seconds), which is why uploads are read in a process
// of their own (xls_reader_fuzz.cpp); this target finds such inputs for
// fuzz/regressions/freexl/, which the stand-in's tests replay through that process.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "devserver/workbooks/workbook.h"
#include "devserver/workbooks/workbook_limits.h"

namespace {

// Smaller than an upload's, so that the limits themselves are reached while fuzzing.
devserver::WorkbookLimits fuzz_limits() {
    devserver::WorkbookLimits limits;
    limits.max_part_bytes = 8U * 1024 * 1024;
    limits.max_unpacked_bytes = 16U * 1024 * 1024;
    limits.max_cells = 200'000;
    limits.max_text_bytes = 8U * 1024 * 1024;
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto limits = fuzz_limits();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = devserver::read_workbook(bytes, limits);
    if (const auto* grids = std::get_if<std::vector<devserver::SheetGrid>>(&read)) {
        std::size_t cells = 0;
        for (const auto& grid : *grids) {
            cells += grid.rows.size();
            for (const auto& row : grid.rows) {
                cells += row.size();
            }
        }
        if (cells > limits.max_cells) {
            __builtin_trap();
        }
    }
    return 0;
}
