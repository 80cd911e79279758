/*
 * Finds an installed crashmail, writes its settings file and runs it through the shell, so that
 * tests can exchange mail with it. The steps go in that order, and the last two need the same
 * directory, because the run changes into it and names crashmail.prefs without a path.
 */
#include "support/crashmail.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace tallyrun::test {

std::string find_crashmail() {
    const char* path = std::getenv("PATH");
    // The fixed directories come last, so a crashmail on PATH wins. An unset PATH leaves an empty
    // first entry.
    std::string dirs = std::string(path != nullptr ? path : "") + ":/usr/bin:/usr/local/bin";
    std::size_t pos = 0;
    while (pos <= dirs.size()) {
        std::size_t end = dirs.find(':', pos);
        end = end == std::string::npos ? dirs.size() : end;
        std::string candidate = dirs.substr(pos, end - pos) + "/crashmail";
        // An empty entry (end == pos) is skipped; it would otherwise look for /crashmail in the
        // root.
        if (end > pos && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        pos = end + 1;
    }
    return {};
}

void write_crashmail_prefs(const std::string& dir, const std::string& node_lines) {
    const std::string& d = dir;
    std::string prefs = "SYSOP \"Hal Hostley\"\n";
    prefs += "LOGFILE \"" + d + "crashmail.log\"\nLOGLEVEL 6\n";
    prefs += "DUPEFILE \"" + d + "dupes\" 200\n";
    prefs += "DEFAULTZONE 2\n";
    prefs += "INBOUND \"" + d + "inbound\"\nOUTBOUND \"" + d + "outbound\"\n";
    prefs += "TEMPDIR \"" + d + "tmp\"\nCREATEPKTDIR \"" + d + "tmp\"\n";
    prefs += "PACKETDIR \"" + d + "outbound\"\nSTATSFILE \"" + d + "stats\"\n";
    prefs += "AKA 2:2801/0.9\nDOMAIN \"FidoNet\"\n";
    prefs += node_lines;
    prefs += "NETMAIL \"NETMAIL\" 2:2801/0.9 MSG \"" + d + "netmail\"\n";
    write_file(d + "crashmail.prefs", prefs);
}

bool run_crashmail(const std::string& crashmail, const std::string& dir, const std::string& command) {
    const std::string line =
        "cd " + dir + " && " + crashmail + " SETTINGS crashmail.prefs " + command + " >crashmail.out 2>&1";
    const int status = std::system(line.c_str());
    // std::system gives a wait status, not an exit code. A failed cd also ends here as false,
    // since && then skips crashmail.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tallyrun::test
