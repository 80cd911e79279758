#include "platform/processes.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tallyrun {

int RealProcesses::own_id() { return getpid(); }

bool RealProcesses::is_running(int id) {
    // Signal 0 is only the check whether the process could be signalled;
    // 0 and negative numbers would address whole process groups.
    if (id <= 0) {
        return false;
    }
    return kill(id, 0) == 0 || errno != ESRCH;
}

}  // namespace tallyrun
