#include "config/mailer_import.h"

#include "run/run_state.h"

namespace tallyrun {

// Placeholder until the mailer import lands.
void import_mailer_config(RunState&, const std::string&) {}

}  // namespace tallyrun
