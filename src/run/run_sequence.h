#pragma once

namespace tallyrun {

struct Platform;

// The whole run, from the banner to the log trailer; returns the exit code.
// argv[0] is the program name; the options follow it. Everything the run
// wrote is handed on to the console by the time it returns.
int run_tallyrun(Platform& platform, int argc, const char* const* argv);

}  // namespace tallyrun
