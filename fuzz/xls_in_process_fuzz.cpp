// Any bytes as an .xls file read by FreeXL in this process. FreeXL does not hold up
// (reads outside its buffers within seconds), which is why uploads are read in a process
// of their own (xls_reader_fuzz.cpp); this target finds such inputs for
// fuzz/regressions/freexl/, which the stand-in's tests replay through that process.
#include <cstddef>
#include <cstdint>

#include "fuzz/read_in_process.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::read_in_process(data, size);
}
