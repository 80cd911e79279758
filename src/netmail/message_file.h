#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyrun {

// A message file while it is being written, invisible to mailers and
// tossers until it is complete and gets its message name. Where the file
// system allows it the file has no name at all until then (O_TMPFILE), so
// a run that fails or is killed leaves nothing; elsewhere it is a hidden
// temporary file in the netmail directory (".tallyrun-XXXXXX.tmp", a name
// no mailer or tosser takes for a message), removed unless it is named.
class MessageFile {
public:
    // How a message in the making is kept. unnamed falls back to hidden
    // (for that message, and for the rest of the run where the file system
    // or the kernel refuses it for good).
    enum class Temporary { unnamed, hidden };

    // Names an unnamed file by its descriptor at the path (as linkat); 0,
    // or -1 with errno set. Exchangeable so that a kernel that refuses it
    // can be tried.
    using Linker = int (*)(int descriptor, const char* path);
    // The kernel's two ways: by the descriptor itself (linkat AT_EMPTY_PATH,
    // which older kernels allow only to a privileged process), and by the
    // descriptor's entry in /proc (for anyone, where /proc is mounted).
    static int link_by_descriptor_itself(int descriptor, const char* path);
    static int link_through_proc(int descriptor, const char* path);

    MessageFile() = default;
    ~MessageFile() { discard(); }
    MessageFile(const MessageFile&) = delete;
    MessageFile& operator=(const MessageFile&) = delete;

    // Which kind create() tries first (unnamed unless chosen otherwise), and
    // how an unnamed file is named (the kernel's own ways unless replaced).
    void choose(Temporary first_choice) { first_choice_ = first_choice; }
    void choose_linker(Linker linker) { linker_ = linker; }

    // Creates a new file in directory (empty: the current one), readable
    // as a file created in the usual way would be. False when it cannot be
    // created. Any file still open is discarded first.
    bool create(const std::string& directory);

    // True between create() and close() or discard().
    bool is_open() const { return open_; }
    // The kind of the file from create() until it is named or discarded.
    Temporary temporary() const { return kind_; }
    // Where a hidden file is while it has no message name; empty for an
    // unnamed file and once named.
    const std::string& temporary_path() const { return temporary_path_; }

    // False when the bytes could not all be written. They are gathered in a
    // buffer of BUFFER_SIZE bytes, so a message usually reaches the file
    // system in one write.
    bool write(std::string_view bytes);

    // Writes out what is buffered and closes the file for writing, with
    // every error that closing it reports; it stays without its message
    // name. The bytes are with the file system, not yet forced to the
    // disk. False on any failure (the file is then removed).
    bool close();

    enum class Naming { named, taken, failed };
    // Gives the closed file the path, never replacing an existing file:
    // taken when something of that name exists (the file stays, to be
    // named otherwise). On named nothing of the temporary remains.
    Naming name_as(const std::string& path);

    // Removes the file, open or closed, unless it has been named.
    void discard();

    static constexpr std::size_t BUFFER_SIZE = 64 * 1024;

private:
    bool create_unnamed(const std::string& directory);
    bool create_hidden(const std::string& directory);
    bool write_out(std::string_view bytes);
    int link_by_descriptor(const std::string& path);
    bool move_to_hidden();

    int descriptor_ = -1;       // open from create() until named or discarded
    bool open_ = false;         // for writing: between create() and close()
    Temporary kind_ = Temporary::unnamed;
    Temporary first_choice_ = Temporary::unnamed;
    Linker linker_ = nullptr;   // nullptr: the first of the kernel's ways that is allowed
    bool unnamed_refused_ = false;  // by this directory's file system, for good
    bool empty_path_refused_ = false;  // linkat(AT_EMPTY_PATH) needs a privilege
    std::string directory_;     // where the file is made
    std::string buffer_;
    std::string temporary_path_;
    std::uint64_t name_state_ = 0;  // makes the hidden names; 0 until the first
};

}  // namespace tallyrun
