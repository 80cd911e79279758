#pragma once

#include <string>

namespace tallyrun::test {

// A fresh directory under the system's temporary folder, removed with its
// contents at the end of the scope (kept when TALLYRUN_KEEP_TEMP is set).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending in '/'.
    const std::string& path() const { return path_; }
    // path() + name.
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Switches the working directory for the scope (the configuration file is
// read from the current directory).
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& directory);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::string previous_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
// Sets the file's time of last change (calendar seconds).
void set_file_time(const std::string& path, long long seconds);

}  // namespace tallyrun::test
