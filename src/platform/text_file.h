#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tallyrun {

// A file read the way DOS text mode reads it: CR bytes are dropped wherever
// they stand, the byte 0x1A (Ctrl-Z) ends the file as the physical end does,
// and lines end at LF. Positions are byte offsets in the file, so a saved
// position can be returned to (the error reporter echoes a line from its
// start). The file is read in blocks of BUFFER_SIZE bytes.
class TextFile {
public:
    static constexpr int END = -1;
    static constexpr std::size_t BUFFER_SIZE = 8192;

    // file: not null, at its start.
    explicit TextFile(std::unique_ptr<InputFile> file);

    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // The next character (0 to 255), or END. Once END has been seen, every
    // later call gives END until seek() moves back. Inline for a byte of
    // the buffer that is neither CR nor Ctrl-Z: a list read a character at
    // a time asks for each.
    int get() {
        if (!ended_ && buffer_pos_ < buffer_length_) {
            const char c = buffer_[buffer_pos_];
            if (c != '\r' && c != CTRL_Z) {
                ++buffer_pos_;
                return static_cast<unsigned char>(c);
            }
        }
        return get_from_next_bytes();
    }

    // Offset of the next byte to be read.
    long tell() const;
    // Moves to an offset saved by tell(); clears the end condition. A seek
    // the file refuses counts as a read error.
    void seek(long position);

    // Reads one whole line and keeps its first max_chars characters (at
    // least 1), its LF included when it is among them; the rest of a longer
    // line is read and dropped, so the next read begins on the next line and
    // no part of a long line is ever taken for a line of its own. False when
    // the file has ended before any character was read.
    bool read_line(std::string& line, std::size_t max_chars);

    // Reads the line read_line(spill, max_chars) would read, without its
    // LF: as a view into the file's own buffer where the line lies whole in
    // it with at most the CR of a CR LF end, else copied into spill. Every
    // line of a nodelist is read, and most need no copy this way. The view
    // is valid until the next read. False when the file has ended before
    // any character was read.
    bool read_line_view(std::string_view& line, std::string& spill, std::size_t max_chars);

    // The bytes the buffer holds ahead of the file's position, as they are
    // in the file (CRs and a Ctrl-Z not dropped); empty once the file has
    // ended. For a reader that looks at a whole line in one scan where it
    // lies in the buffer, and reads it with read_line_view where not.
    std::string_view buffered() const {
        return ended_ ? std::string_view() : std::string_view(buffer_ + buffer_pos_, buffer_length_ - buffer_pos_);
    }
    // Moves on over count bytes of buffered() (count at most its size).
    void pass_buffered(std::size_t count) { buffer_pos_ += count; }
    // The line that begins where the file stands, when the buffer holds it
    // whole: it ends in LF or CR LF and holds no other CR and no Ctrl-Z.
    // line: a view of it without that end; taken: its bytes with the end,
    // to pass with pass_buffered(). False, with both as they were, for any
    // other line and once the file has ended; the file stays where it is.
    bool buffered_line(std::string_view& line, std::size_t& taken) const;

    // What read_line(line, max_chars) would read next (without the rest of
    // a longer line), while the file stays where it stands: a reader that
    // looks at the start of a line before it decides how to read it. The
    // file is read on, never back: the bytes still to be read are kept.
    bool peek_line(std::string& line, std::size_t max_chars);
    // What peek_line(line, max_chars) gives, as a view of the buffer, when
    // the buffer holds it with no CR and no Ctrl-Z before its end: most
    // looks need no copy this way. False otherwise (peek_line reads it).
    bool peek_buffered(std::string_view& line, std::size_t max_chars) const;

    // Reads the next piece of a line: at most max_chars characters (at least
    // 1), ending with the line's LF when that fits; a longer line arrives in
    // pieces, its LF in the last. For a reader that passes a line on whole,
    // however long, without holding all of it. False when the file has
    // ended before any character was read.
    bool read_piece(std::string& piece, std::size_t max_chars);

    // True once a read has failed (as opposed to a normal end); the file
    // then ends where the failure was.
    bool failed() const { return failed_; }
    // Why, as the system says it once a read has failed; empty when it is
    // not known.
    std::string failure_reason() const { return file_->failure_reason(); }

    // True when the file holds a CR followed by text and no LF at all
    // before its end (or Ctrl-Z): its lines end in CR alone (an old
    // Macintosh text file), so that the whole file would read as one line
    // with the CRs dropped. A file of a single line that ends in CR is no
    // such file. What a caller would read from such a file is not what it
    // holds: a list would read as one line, settings would run together.
    // Reads ahead, without consuming, only as far as it takes to know (for
    // a file with an LF in its first block, that block), and leaves the
    // file where it stood. A read that fails here counts as failed().
    bool lines_end_in_cr_alone();

    // Kind, size and time of last change as they were at opening.
    const DirectoryEntry& info() const { return file_->info(); }

private:
    static constexpr char CTRL_Z = 0x1A;

    // get() for the bytes it does not take inline.
    int get_from_next_bytes();
    bool fill();
    // Reads more into the buffer behind the bytes not read yet, which move
    // to its front; false when nothing more came (the end, a failed read or
    // a full buffer).
    bool read_on();
    // Notes the line ends of the bytes just read into the buffer.
    void note_line_ends(const char* bytes, std::size_t length);
    // Reads up to and including the next LF, or to the end of the file.
    void skip_rest_of_line();

    std::unique_ptr<InputFile> file_;
    char buffer_[BUFFER_SIZE];
    std::size_t buffer_length_ = 0;
    std::size_t buffer_pos_ = 0;
    long buffer_offset_ = 0;  // file offset of buffer_[0]
    bool ended_ = false;
    bool failed_ = false;
    // What the bytes read so far (up to a Ctrl-Z) held: an LF; a CR before
    // a byte that is neither CR nor LF; a CR at the end of the last block.
    bool lf_seen_ = false;
    bool bare_cr_seen_ = false;
    bool cr_pending_ = false;
    bool ctrl_z_seen_ = false;
};

struct OpenedText {
    FileStatus status = FileStatus::missing;
    std::unique_ptr<TextFile> file;  // set exactly when the status is ok
    std::string reason;              // as OpenedInput gives it
};

// Opens a regular file as a TextFile; missing or unreadable as
// FileReader::open_for_reading answers.
OpenedText open_text_file(FileReader& files, const std::string& path);

}  // namespace tallyrun
