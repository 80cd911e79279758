/*
 * Gives tests scratch directories, a temporary change of working directory and small file helpers.
 * Creating a TempDir picks a base folder, sweeps leftovers whose process number no longer runs,
 * then makes a uniquely named directory; destruction removes the tree again. The process number in
 * the name is what ties a directory to its owner, so the name built in the constructor and the
 * parsing in the sweep must change together. Removal swallows file system errors because it also
 * runs in a destructor.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/processes.h"
#include "platform/real_file_system.h"

namespace tallyrun::test {
namespace {

// Only the variable's presence counts, so even an empty value keeps the directories.
bool keep_temp() { return std::getenv("TALLYRUN_KEEP_TEMP") != nullptr; }

std::string base_of(TempDir::Place place) {
    std::error_code error;
    if (place == TempDir::Place::memory && std::filesystem::is_directory("/dev/shm", error)) {
        return "/dev/shm/";
    }
    std::string base = std::filesystem::temp_directory_path().string();
    // Callers append a name directly, so the result must end in '/': "/tmp" becomes "/tmp/".
    if (!base.ends_with('/')) {
        base += '/';
    }
    return base;
}

// A test may have taken the write permission away; give it back first, so
// that the contents can go.
void remove_tree(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

// Removes "<lead><pid>-..." in base for every process number that no
// longer runs. A process of another user still counts as running.
void remove_abandoned(const std::string& base, const std::string& lead) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(lead)) {
            continue;
        }
        // With the lead "t-", "t-123-AbC" gives 123, while "t-AbC123" has no leading digits, gives
        // 0 and is left alone. The upper bound keeps the cast to int from changing the number.
        const long pid = std::strtol(name.c_str() + lead.size(), nullptr, 10);
        if (pid > 0 && pid <= INT_MAX && !RealProcesses().is_running(static_cast<int>(pid))) {
            remove_tree(entry.path());
        }
    }
}

// Replaces the XXXXXX that end the pattern by letters and digits that make
// the name of a new directory, and makes it.
bool make_unique_directory(std::string& pattern) {
#ifdef _WIN32
    static std::mt19937 random(std::random_device{}());
    constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
            pattern[i] = LETTERS[random() % LETTERS.size()];
        }
        std::error_code error;
        // False also when the name is already taken, so a collision just draws six new characters.
        if (std::filesystem::create_directory(pattern, error)) {
            return true;
        }
    }
    return false;
#else
    return mkdtemp(pattern.data()) != nullptr;
#endif
}

}  // namespace

TempDir::TempDir() : TempDir("tallyrun-test") {}

TempDir::TempDir(const std::string& prefix, Place place) {
    const std::string base = base_of(place);
    if (!keep_temp()) {
        // The hyphen ends the prefix, so sweeping for "a" does not touch the directories of "ab".
        remove_abandoned(base, prefix + "-");
    }
    std::string pattern = base + prefix + "-" + std::to_string(RealProcesses().own_id()) + "-XXXXXX";
    if (!make_unique_directory(pattern)) {
        throw std::runtime_error("cannot create a temporary directory in " + base);
    }
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    if (!keep_temp()) {
        remove_tree(path_);
    }
}

// previous_ is read before the switch. If the switch throws, the destructor does not run, and the
// working directory is still the old one.
ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& directory)
    : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(directory);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open already marks the stream as failed, so this one check covers it as well as the
    // write.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void set_file_time(const std::string& path, long long seconds) {
    const time_t when = seconds;
    utimbuf times{when, when};
    if (utime(path.c_str(), &times) != 0) {
        throw std::runtime_error("cannot set the time of " + path);
    }
}

bool make_directory(const std::string& path) {
    std::error_code error;
    return std::filesystem::create_directory(path, error);
}

bool publishes_unnamed_files_in([[maybe_unused]] const std::string& directory) {
    if (!RealFileSystem::builds_unnamed_files()) {
        return false;
    }
#ifdef O_TMPFILE
    // O_TMPFILE opens a file with no directory entry, so closing the probe leaves nothing to
    // delete.
    const int probe = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0) {
        close(probe);
        return true;
    }
#endif
    return false;
}

}  // namespace tallyrun::test
