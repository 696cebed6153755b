// Any bytes as an .xlsx upload: read within the limits, never past them, never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/read_in_process.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::read_in_process(data, size);
}
