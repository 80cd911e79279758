#pragma once

namespace tallyrun {

struct Platform;

// The whole run, from the banner to the log trailer; returns the exit code.
// argv[0] is the program name; the options follow it.
int run_tallyrun(Platform& platform, int argc, const char* const* argv);

}  // namespace tallyrun
