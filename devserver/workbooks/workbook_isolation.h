#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "devserver/workbooks/workbook.h"
#include "devserver/workbooks/workbook_limits.h"

namespace devserver {

// What the process that reads one upload may use before it is stopped.
struct ReaderProcessLimits {
    std::uint64_t memory_bytes = 3ULL * 1024 * 1024 * 1024;  // address space
    std::chrono::seconds cpu{60};
    std::chrono::milliseconds wall{90'000};
    // What it may hand back; the grids within the workbook limits fit well inside.
    std::uint64_t max_answer_bytes = 768ULL * 1024 * 1024;
};

const ReaderProcessLimits& default_reader_process_limits();

// Reads an uploaded workbook in a child process: this same executable started again
// with the hidden first argument "--read-workbook", the bytes on its standard input and
// the read on its standard output (workbook_wire.h). A crash, a limit or a time-out in
// the child is a problem in the user's words, never this process's end.
GridsOrProblem read_workbook_isolated(std::string_view bytes,
                                      const ReaderProcessLimits& process = default_reader_process_limits(),
                                      const WorkbookLimits& limits = default_workbook_limits());

// The child's side: applies the limits to itself, reads standard input, writes the read
// to standard output and ends the process. Runs before main() in any executable that
// links this library when its first argument asks for it, so the program, the tests and
// the fuzzers all carry the same reader.
[[noreturn]] void run_workbook_reader_child(int argc, char** argv);

}  // namespace devserver
