#pragma once

#include <cstddef>

namespace devserver {

// glibc's malloc gives each thread that allocates at once an arena of its own, up to
// eight per core, and keeps what was freed in an arena for that arena's later use: a
// burst of large answers on many request threads leaves gigabytes held that no other
// thread reuses. The stand-in bounds the arenas at start and hands freed memory back
// after a large answer. Both do nothing on other C libraries.

// At most `arenas` arenas; call before any thread is started.
void bound_allocator_arenas(int arenas);

// Answers at least this large give memory back once written.
inline constexpr std::size_t kLargeAnswerBytes = 1024 * 1024;

// Notes the size of the answer built on this thread, as built: the body sent may be
// smaller (compressed), what building it took is not.
void note_answer_size(std::size_t bytes);

// Returns the free memory of every arena to the system: after a large piece of work
// off the request threads (a workbook written by a job).
void give_back_free_memory();

// Called on the same thread once the answer is written: after a large one, returns the
// free memory of every arena to the system.
void answer_written();

}  // namespace devserver
