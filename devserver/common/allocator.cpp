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

void give_back_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace devserver
