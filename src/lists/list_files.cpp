#include "lists/list_files.h"
#include "platform/dos_path.h"
#include "run/run_state.h"
namespace tallyrun {
std::string find_list_file(RunState& run, std::string& setting, std::string_view base, std::string_view ext, int code) {
    PathParts p = split_path(setting);
    std::string pattern = setting;
    if (p.name.empty()) pattern = p.directory + std::string(base) + std::string(ext);
    else if (p.extension.empty()) pattern = setting + std::string(ext);
    auto found = run.platform.directory.find(pattern);
    if (found.empty()) run.reporter.fatal(code);
    setting = p.directory + found.back().name;
    return setting;
}
bool nodelist_is_old(RunState& run) { find_list_file(run, run.settings.nodelist_name, "REGION28", ".???", 17); return false; }
}
