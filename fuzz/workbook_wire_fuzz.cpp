// Any bytes as a reader process's answer: decoded within the limits or refused, and a
// decoded read encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "devserver/workbooks/workbook_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto limits = [] {
        devserver::WorkbookLimits small;
        small.max_cells = 100'000;
        small.max_text_bytes = 1U << 20U;
        return small;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = devserver::decode_read(bytes, limits);
    // A refusal: damage, or a limit passed (a problem the stream did not carry).
    const auto* problem = std::get_if<devserver::WorkbookProblem>(&read);
    const bool carried_problem = size > 4 && data[4] == 'P';
    const bool refused = problem != nullptr && (!carried_problem || problem->kind == "unreadable_file");
    // Doubles decode to the same bits, so whatever was accepted round-trips exactly.
    if (!refused && devserver::encode_read(read) != bytes) {
        __builtin_trap();
    }
    return 0;
}
