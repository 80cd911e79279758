#include "config/options.h"

#include "run/run_state.h"

namespace tallyrun {

// Placeholder until the option language lands: nothing is read yet.
char read_config_file(RunState&, int& line_number) {
    line_number = 0;
    return 0;
}

bool read_config_line(std::string&, std::size_t, TextFile&) { return false; }

char apply_arguments(RunState&, int, const char* const*) { return 0; }

char apply_option(RunState&, std::string_view) { return 0; }

}  // namespace tallyrun
