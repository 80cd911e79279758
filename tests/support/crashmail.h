#pragma once

// crashmail, the real tosser that the interoperation tests run beside the
// program: found on the machine, set up in a test's directory, and run.

#include <string>

namespace tallyrun::test {

// crashmail on the search path (or in /usr/bin or /usr/local/bin), or empty
// when it is not installed.
std::string find_crashmail();

// Writes crashmail.prefs into dir (which ends in its separator): the host
// 2:2801/0's point 2:2801/0.9 with its inbound, outbound and tmp folders
// and the netmail area "NETMAIL" in dir's netmail folder, as *.MSG files;
// node_lines are the NODE (and ROUTE) lines of the peers.
void write_crashmail_prefs(const std::string& dir, const std::string& node_lines);

// Runs crashmail in dir with those settings and the command (SCAN, TOSS),
// its console text into dir's crashmail.out. True when it ends with 0.
bool run_crashmail(const std::string& crashmail, const std::string& dir, const std::string& command);

}  // namespace tallyrun::test
