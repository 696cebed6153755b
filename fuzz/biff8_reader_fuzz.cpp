// Any bytes as an Excel 97 workbook read by our own record reader in this process (it is
// the reader of every .xls with a "Workbook" stream): within the limits, never past
// them, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "devserver/workbooks/biff8_reader.h"
#include "devserver/workbooks/compound_file.h"
#include "fuzz/read_in_process.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto limits = fuzz::small_limits();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto stream = devserver::compound_stream(bytes, "Workbook");
    if (!stream) {
        return 0;
    }
    const auto read = devserver::read_biff8(*stream, limits);
    if (!read) {
        return 0;
    }
    if (const auto* grids = std::get_if<std::vector<devserver::SheetGrid>>(&*read)) {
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
