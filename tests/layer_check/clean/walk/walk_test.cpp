#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"
#include "walk/walk.h"

// Tests may use the machine directly and the shared fakes.
int main() { return std::getenv("X") == nullptr && std::filesystem::exists("/") ? 0 : 1; }
