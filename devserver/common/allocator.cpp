/*
 * Carries one flag per thread from building an answer to writing it, so answer_written() trims the
 * heap only when note_answer_size() saw a large one on that thread.
 */
#include "devserver/common/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace devserver {

void bound_allocator_arenas(int arenas) {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, arenas);
#else
    (void)arenas;
#endif
}

namespace {

thread_local bool large_answer = false;

}  // namespace

void note_answer_size(std::size_t bytes) {
    large_answer = large_answer || bytes >= kLargeAnswerBytes;
}

void answer_written() {
    if (!large_answer) {
        return;
    }
    // Cleared first, so the thread's next small answer does not trim again.
    large_answer = false;
    give_back_free_memory();
}

void give_back_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace devserver
