#pragma once

#include <string>

namespace tallyrun::test {

// A fresh directory, removed with its contents at the end of the scope
// (kept when TALLYRUN_KEEP_TEMP is set). Its name is
// "<prefix>-<process number>-XXXXXX": when one is made, those of the same
// prefix and place whose process no longer runs (a test or fuzz target
// that was killed) are removed, unless TALLYRUN_KEEP_TEMP is set. Throws
// std::runtime_error when the directory cannot be made.
class TempDir {
public:
    enum class Place {
        temporary_folder,  // the system's temporary folder ($TMPDIR, else /tmp)
        memory,            // /dev/shm where the machine has it, else the temporary folder
    };

    // "tallyrun-test" in the temporary folder.
    TempDir();
    explicit TempDir(const std::string& prefix, Place place = Place::temporary_folder);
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
// read from the current directory). Throws std::filesystem::filesystem_error
// when the directory cannot be entered.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& directory);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::string previous_;
};

// True when the program as built publishes messages in the directory as
// unnamed files: a Linux build, on a file system that makes them (not
// every overlay or network one does). Elsewhere they are published by a
// hidden name.
bool publishes_unnamed_files_in(const std::string& directory);

// Makes a directory (of the usual permissions under the umask); false when
// it is not made (it exists, or its parent does not).
bool make_directory(const std::string& path);

// Writes the bytes as the whole file; throws std::runtime_error on failure.
void write_file(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
// Sets the file's time of last change (calendar seconds); throws
// std::runtime_error on failure.
void set_file_time(const std::string& path, long long seconds);

}  // namespace tallyrun::test
