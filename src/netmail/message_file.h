#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyrun {

// A message file while it is being written: a hidden temporary file in the
// netmail directory (".tallyrun-XXXXXX.tmp", a name no mailer or tosser
// takes for a message) that gets its message name only once it is complete.
// Closing without naming it removes it, so a failed message leaves nothing.
class MessageFile {
public:
    MessageFile() = default;
    ~MessageFile() { discard(); }
    MessageFile(const MessageFile&) = delete;
    MessageFile& operator=(const MessageFile&) = delete;

    // Creates a new temporary file in directory (empty: the current one),
    // readable as a file created in the usual way would be. False when it
    // cannot be created. Any file still open is discarded first.
    bool create(const std::string& directory);

    // True between create() and close() or discard().
    bool is_open() const { return descriptor_ >= 0; }
    // Where the file is while it has no message name; empty otherwise.
    const std::string& temporary_path() const { return temporary_path_; }

    // False when the bytes could not all be written. They are gathered in a
    // buffer of BUFFER_SIZE bytes, so a message usually reaches the file
    // system in one write.
    bool write(std::string_view bytes);

    // Writes out what is buffered and closes the file; it stays under its
    // temporary name. The bytes are with the file system, not yet forced to
    // the disk. False on any failure (the file is then removed).
    bool close();

    enum class Naming { named, taken, failed };
    // Gives the closed file the path, never replacing an existing file:
    // taken when something of that name exists. On named the temporary
    // name is gone.
    Naming name_as(const std::string& path);

    // Closes the file if open and removes it under its temporary name.
    void discard();

    static constexpr std::size_t BUFFER_SIZE = 64 * 1024;

private:
    bool write_out(std::string_view bytes);

    int descriptor_ = -1;
    std::string buffer_;
    std::string temporary_path_;
    std::uint64_t name_state_ = 0;  // makes the temporary names; 0 until the first
};

}  // namespace tallyrun
