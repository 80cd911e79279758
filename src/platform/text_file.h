#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tallyrun {

// A file read the way DOS text mode reads it: CR bytes are dropped wherever
// they stand, the byte 0x1A (Ctrl-Z) ends the file as the physical end does,
// and lines end at LF. Positions are byte offsets in the file, so a saved
// position can be returned to (the error reporter echoes a line from its
// start).
class TextFile {
public:
    static constexpr int END = -1;

    // nullptr when the file cannot be opened for reading.
    static std::unique_ptr<TextFile> open(const std::string& path);

    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // The next character (0 to 255), or END. Once END has been seen, every
    // later call gives END until seek() moves back.
    int get();

    // Offset of the next byte to be read.
    long tell() const;
    // Moves to an offset saved by tell(); clears the end condition.
    void seek(long position);

    // Reads one line of at most max_chars characters, its LF included when
    // it fits; a longer line arrives in pieces. False when the file has
    // ended before any character was read.
    bool read_line(std::string& line, std::size_t max_chars);

    // True when the underlying read failed (as opposed to a normal end).
    bool failed() const { return failed_; }

private:
    explicit TextFile(std::FILE* file) : file_(file) {}
    bool fill();

    std::FILE* file_;
    unsigned char buffer_[8192];
    std::size_t buffer_length_ = 0;
    std::size_t buffer_pos_ = 0;
    long buffer_offset_ = 0;  // file offset of buffer_[0]
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace tallyrun
