// Any bytes as an .xls upload, read as the stand-in reads one: in a reader process of its
// own. Whatever FreeXL does in there, the answer is sheets within the limits or a
// problem in the user's words, and this process goes on.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "devserver/workbooks/workbook_isolation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto process = [] {
        devserver::ReaderProcessLimits limits;
        limits.wall = std::chrono::seconds(10);
        return limits;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = devserver::read_workbook_isolated(bytes, process);
    if (const auto* problem = std::get_if<devserver::WorkbookProblem>(&read)) {
        if (problem->kind.empty() || problem->detail.empty()) {
            __builtin_trap();
        }
    } else {
        std::size_t cells = 0;
        for (const auto& grid : std::get<std::vector<devserver::SheetGrid>>(read)) {
            cells += grid.rows.size();
            for (const auto& row : grid.rows) {
                cells += row.size();
            }
        }
        if (cells > devserver::default_workbook_limits().max_cells) {
            __builtin_trap();
        }
    }
    return 0;
}
