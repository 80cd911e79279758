/*
 * Works out the free physical memory as available pages times page size, multiplied in 64 bits
 * because 1,048,576 pages of 4096 bytes already exceed 32, and then capped.
 */
#include "platform/memory_info.h"

#include <unistd.h>

namespace tallyrun {

std::uint32_t RealMemoryInfo::free_bytes() {
#ifdef _SC_AVPHYS_PAGES
    long pages = sysconf(_SC_AVPHYS_PAGES);
#else
    long pages = 0;  // not every POSIX system tells (macOS): no figure
#endif
    long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) {
        return 0xFFFFFFFFu;
    }
    unsigned long long bytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}

}  // namespace tallyrun
