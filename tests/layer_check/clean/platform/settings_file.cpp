#include "platform/settings_file.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace demo {
// The platform may reach the machine: files, the environment, programs.
std::string read_settings() {
    std::ifstream in(std::getenv("HOME"));
    std::system("true");
    return {};
}
}
