#include "memory.h"

#include <cstdio>
#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace glint {

KMemoryUse memoryUse() {
    KMemoryUse use;
#if defined(__GLIBC__)
    struct mallinfo2 heap = mallinfo2();
    use.heapBytes = heap.uordblks + heap.hblkhd; // blocks in the arenas and mapped blocks
#endif
    // The second number of statm: resident pages.
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long size = 0, resident = 0;
        if (std::fscanf(statm, "%llu %llu", &size, &resident) == 2)
            use.residentKb = resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
        std::fclose(statm);
    }
    return use;
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace glint
