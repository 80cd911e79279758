/*
 * Asks Windows for the available physical memory; GlobalMemoryStatusEx fails unless dwLength holds
 * the structure's size before the call.
 */
#include "platform/memory_info.h"
#include "platform/windows_api.h"

namespace tallyrun {

std::uint32_t RealMemoryInfo::free_bytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullAvailPhys == 0) {
        return 0xFFFFFFFFu;
    }
    return status.ullAvailPhys > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(status.ullAvailPhys);
}

}  // namespace tallyrun
