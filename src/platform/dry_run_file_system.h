#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace tallyrun {

// The file system of a dry run: it reads through the one it is given, and
// changes nothing in it. Every writing call is answered as that file system
// would answer it as far as reading can tell (a file of the name exists
// already, the directory it would go into is missing or no directory, the
// file would replace a directory) and otherwise as if it had succeeded:
// the bytes are counted and dropped, and the names made, renamed and
// removed are kept here, so that later writing calls of the run see them
// as a real run would (a message name is taken once its message has it).
// What cannot be told without writing, such as a full disk or a directory
// without write permission, is not foreseen. Reads see the disk as it is.
class DryRunFileSystem final : public FileSystem {
public:
    // files: the caller's, read but never written; it must outlive this one.
    explicit DryRunFileSystem(FileSystem& files) : files_(files) {}

    DirectoryListing list_directory(const std::string& directory) override;
    DirectoryListing list_names(const std::string& directory) override { return files_.list_names(directory); }
    std::string listing_failure_reason(const std::string& directory) override {
        return files_.listing_failure_reason(directory);
    }
    FileStatus visit_names(const std::string& directory,
                           const std::function<void(const DirectoryEntry&)>& visit) override {
        return files_.visit_names(directory, visit);
    }
    PathInfo stat(const std::string& path) override;
    OpenedInput open_for_reading(const std::string& path) override;
    OpenedInput open_own_file_for_reading(const std::string& path) override;
    NameKind name_kind(const std::string& path) override { return files_.name_kind(path); }

    std::unique_ptr<OutputFile> open_log(const std::string& path, LogOpenMode mode) override;
    CreateResult create_new(const std::string& path) override;
    std::unique_ptr<OutputFile> open_for_appending(const std::string& path) override;
    RenameResult rename_without_replacing(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    bool rename_replacing(const std::string& from, const std::string& to) override;
    std::unique_ptr<FileLock> lock_exclusive(const std::string& path, std::chrono::milliseconds patience) override;
    bool sync_to_disk(const std::string& directory) override;

    // The bytes the run would have written, all files together.
    std::uint64_t bytes_dropped() const { return *bytes_dropped_; }

private:
    // Whether something of that name exists for the run: made by it, or on
    // the disk and not removed by it.
    bool exists(const std::string& path);
    // Whether a file of that name could be made: the directory it goes into
    // is one, and nothing of the name is a directory.
    bool could_make(const std::string& path);
    void make(const std::string& path);
    void drop(const std::string& path);

    FileSystem& files_;
    std::set<std::string> made_;
    std::set<std::string> removed_;
    std::shared_ptr<std::uint64_t> bytes_dropped_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace tallyrun
