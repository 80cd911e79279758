#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tallyrun {

// A message file while it is being written, invisible to mailers and
// tossers until it is complete and gets its message name: until then it is
// a hidden temporary file in the netmail directory, named with the number
// of the writing process (temporary_message_name), and removed unless it
// is named. A run that is killed leaves at most that one file, which a
// later run removes.
class MessageFile {
public:
    // Files are made through files (which must outlive the message file);
    // process_id marks their temporary names.
    MessageFile(FileSystem& files, int process_id) : files_(files), process_id_(process_id) {}
    ~MessageFile() { discard(); }
    MessageFile(const MessageFile&) = delete;
    MessageFile& operator=(const MessageFile&) = delete;

    // Creates a new file in directory (empty: the current one) under the
    // first temporary name of this process that nothing holds yet. False
    // when it cannot be created. Any file still open is discarded first.
    bool create(const std::string& directory);

    // True between create() and close() or discard().
    bool is_open() const { return output_ != nullptr; }
    // Where the file is while it has no message name; empty before
    // create() and once named or discarded.
    const std::string& temporary_path() const { return temporary_path_; }

    // False when the bytes could not all be written. They are gathered in a
    // buffer of BUFFER_SIZE bytes, so a message usually reaches the file
    // system in one write.
    bool write(std::string_view bytes);

    // Writes out what is buffered and closes the file, with every error
    // that closing it reports; it keeps its temporary name. The bytes are
    // with the file system, not yet forced to the disk. False on any
    // failure (the file is then removed).
    bool close();

    enum class Naming { named, taken, failed };
    // Gives the closed file the path, never replacing an existing file:
    // taken when something of that name exists (the file stays, to be
    // named otherwise). On named nothing of the temporary remains; on
    // failed the file stays until discard().
    Naming name_as(const std::string& path);

    // Removes the file, open or closed, unless it has been named.
    void discard();

    // Why the last create, write or close that failed did, as the system
    // says it; empty when that is not known.
    const std::string& failure_reason() const { return failure_reason_; }

    static constexpr std::size_t BUFFER_SIZE = 64 * 1024;

private:
    bool write_out(std::string_view bytes);

    FileSystem& files_;
    int process_id_;
    std::uint32_t sequence_ = 0;           // of the temporary name tried first
    std::unique_ptr<OutputFile> output_;   // from create() until close()
    std::string buffer_;
    std::string temporary_path_;
    std::string failure_reason_;
};

}  // namespace tallyrun
