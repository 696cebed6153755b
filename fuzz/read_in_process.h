// The body of the fuzz targets that read any bytes with the workbook readers in the
// fuzzer's own process: read within smaller limits than an upload's (so the limits
// themselves are reached), never past them, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "devserver/workbooks/workbook.h"
#include "devserver/workbooks/workbook_limits.h"

namespace fuzz {

inline devserver::WorkbookLimits small_limits() {
    devserver::WorkbookLimits limits;
    limits.max_part_bytes = 8U * 1024 * 1024;
    limits.max_unpacked_bytes = 16U * 1024 * 1024;
    limits.max_cells = 200'000;
    limits.max_text_bytes = 8U * 1024 * 1024;
    return limits;
}

inline int read_in_process(const std::uint8_t* data, std::size_t size) {
    static const auto limits = small_limits();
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

}  // namespace fuzz
