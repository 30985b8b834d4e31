// SPDX-License-Identifier: Apache-2.0
/*
 * liballocation_counter.so: counts a program's heap allocations, for
 * profiles where valgrind cannot run the program. Preload it:
 *
 *   ALLOCATION_COUNTS=FILE LD_PRELOAD=build/bench/liballocation_counter.so PROGRAM...
 *
 * At the exit FILE (standard error without it) gets one line:
 * "allocations N bytes B large L", L counting those of 1 KiB or more, and
 * then one line "large SIZE COUNT" for each size of those, most frequent first.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Interposes the C heap functions: each allocating call is tallied, then passed to glibc's own
   __libc_ function, which does the real work. Totals are kept with relaxed atomics; requests of
   1024 bytes or more also go into a small table of sizes under a spin lock. The counting itself
   allocates nothing, so it cannot re-enter the wrappers. A destructor writes the totals and the
   sorted table as the program exits. */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* pointer, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* pointer);

enum { largeAllocation = 1024, largeSizesKept = 64 };

static unsigned long allocations, bytes, large;
static struct {
    size_t size;
    unsigned long count;
} largeSizes[largeSizesKept];
static char largeSizesLock;

static void countLarge(size_t size)
{
    /* Finding a slot and claiming it must be one step, or two threads could take the same empty
       slot for different sizes. */
    while (__atomic_test_and_set(&largeSizesLock, __ATOMIC_ACQUIRE)) {
    }
    for (int i = 0; i < largeSizesKept; ++i) {
        /* Slots fill from the front, so a zero count ends the used part: 2048, 4096, 2048 leaves
           2048 twice in slot 0 and 4096 once in slot 1. With all 64 taken, a new size goes only
           into the totals. */
        if (largeSizes[i].size == size || largeSizes[i].count == 0) {
            largeSizes[i].size = size;
            ++largeSizes[i].count;
            break;
        }
    }
    __atomic_clear(&largeSizesLock, __ATOMIC_RELEASE);
}

static void count(size_t size)
{
    __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
    __atomic_add_fetch(&bytes, size, __ATOMIC_RELAXED);
    if (size >= largeAllocation) {
        __atomic_add_fetch(&large, 1, __ATOMIC_RELAXED);
        countLarge(size);
    }
}

static int moreFrequent(const void* a, const void* b)
{
    const unsigned long countA = ((const __typeof__(largeSizes[0])*)a)->count;
    const unsigned long countB = ((const __typeof__(largeSizes[0])*)b)->count;
    return countA < countB ? 1 : countA > countB ? -1 : 0;
}

void* malloc(size_t size)
{
    count(size);
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size)
{
    count(n * size);
    return __libc_calloc(n, size);
}

void* realloc(void* pointer, size_t size)
{
    /* Counted as one allocation of the whole new size, not of the growth. */
    count(size);
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size)
{
    count(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    /* memalign does the counting; a count here would record the request twice. */
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* pointer = memalign(alignment, size);
    if (!pointer) {
        return ENOMEM;
    }
    *out = pointer;
    return 0;
}

void free(void* pointer)
{
    __libc_free(pointer);
}

__attribute__((destructor)) static void reportCounts(void)
{
    const char* path = getenv("ALLOCATION_COUNTS");
    FILE* out = path && *path ? fopen(path, "w") : stderr;
    if (!out) {
        return;
    }
    fprintf(out, "allocations %lu bytes %lu large %lu\n", allocations, bytes, large);
    qsort(largeSizes, largeSizesKept, sizeof largeSizes[0], moreFrequent);
    /* The sort has put unused slots last. */
    for (int i = 0; i < largeSizesKept && largeSizes[i].count > 0; ++i) {
        fprintf(out, "large %zu %lu\n", largeSizes[i].size, largeSizes[i].count);
    }
    if (out != stderr) {
        fclose(out);
    }
}
