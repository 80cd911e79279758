#include "lists/list_files.h"

#include "run/run_state.h"

namespace tallyrun {

// Placeholder until list discovery lands: the settings are taken as paths.
std::string find_list_file(RunState&, std::string& setting, std::string_view, std::string_view, int) {
    return setting;
}

bool nodelist_is_old(RunState&) { return false; }

}  // namespace tallyrun
