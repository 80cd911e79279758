#include "platform/processes.h"
#include "platform/windows_api.h"

namespace tallyrun {

int RealProcesses::own_id() { return static_cast<int>(GetCurrentProcessId()); }

bool RealProcesses::is_running(int id) {
    if (id <= 0) {
        return false;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        // A process that exists but may not be asked after still counts;
        // only a number that names none is free.
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return !ended;
}

}  // namespace tallyrun
