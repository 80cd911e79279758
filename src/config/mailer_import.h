#pragma once

#include <string>

namespace tallyrun {

struct RunState;

// Reads the netmail directory, the own address and the sysop's name from
// the mailer's configuration in the given directory (IMSYS.CFG or SETUP.FD
// by settings.mailer_config_kind, else FD.SYS). Never ends the run.
void import_mailer_config(RunState& run, const std::string& directory);

}  // namespace tallyrun
