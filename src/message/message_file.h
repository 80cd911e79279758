#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tallyrun {

// A message file while it is being written, invisible to mailers and
// tossers until it is complete and gets its message name: until then it is
// an unpublished file of the netmail directory (FileSystem::
// create_unpublished), unnamed where the file system allows, otherwise a
// hidden temporary file named with the number of the writing process
// (temporary_message_name), and gone unless it is named. A run that is
// killed leaves at most that one hidden file, which a later run removes.
class MessageFile {
public:
    // Files are made through files (which must outlive the message file);
    // process_id marks their temporary names.
    MessageFile(FileSystem& files, int process_id) : files_(files), process_id_(process_id) {}
    ~MessageFile() { discard(); }
    MessageFile(const MessageFile&) = delete;
    MessageFile& operator=(const MessageFile&) = delete;

    // Creates a new file in directory (empty: the current one), where it
    // needs a name under the first temporary name of this process that
    // nothing holds yet. False
    // when it cannot be created. Any file still open is discarded first.
    bool create(const std::string& directory);

    // True between create() and close() or discard().
    bool is_open() const { return output_ != nullptr && !completed_; }

    // False when the bytes could not all be written. They are gathered in a
    // buffer of BUFFER_SIZE bytes, so a message usually reaches the file
    // system in one write.
    bool write(std::string_view bytes);
    // The same for bytes the caller made for this file alone, which it
    // leaves empty: the first bytes of a file take the place of the empty
    // buffer instead of being copied into it (the room of each is kept).
    bool write_taking(std::string& bytes);

    // Writes out what is buffered and ends the writing, with every error
    // that closing it reports; it stays unpublished. The bytes are with the
    // file system, not yet forced to the disk. False on any failure (the
    // file is then removed).
    bool close();

    enum class Naming { named, taken, failed };
    // Gives the closed file the path, never replacing an existing file:
    // taken when something of that name exists (the file stays, to be
    // named otherwise). Failed also before close(). On named nothing of
    // the temporary remains; on failed the file stays until discard().
    Naming name_as(const std::string& path);

    // Removes the file, open or closed, unless it has been named.
    void discard();

    // Why the last create, write or close that failed did, as the system
    // says it; empty when that is not known.
    const std::string& failure_reason() const { return failure_reason_; }

    static constexpr std::size_t BUFFER_SIZE = 64 * 1024;

private:
    bool write_out(std::string_view bytes);
    // The temporary name of sequence_.
    const std::string& hidden_name();

    FileSystem& files_;
    int process_id_;
    std::uint32_t sequence_ = 0;               // of the temporary name tried first
    std::string hidden_name_;                  // of hidden_name_sequence_
    std::uint32_t hidden_name_sequence_ = 0;
    std::unique_ptr<UnpublishedFile> output_;  // from create() until named or discarded
    bool completed_ = false;                   // closed, waiting for its name
    std::string buffer_;
    std::string failure_reason_;
};

}  // namespace tallyrun
