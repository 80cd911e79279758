#include "platform/text_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_search.h"

namespace tallyrun {
namespace {

// What a line's reading stops at: its end, a CR it drops and the Ctrl-Z
// that ends the text.
using LineBytes = ByteSet<'\n', '\r', '\x1A'>;

}  // namespace

TextFile::TextFile(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

OpenedText open_text_file(FileReader& files, const std::string& path) {
    OpenedInput input = files.open_for_reading(path);
    OpenedText opened;
    opened.status = input.status;
    opened.reason = std::move(input.reason);
    if (input.status == FileStatus::ok) {
        opened.file = std::make_unique<TextFile>(std::move(input.file));
    }
    return opened;
}

bool TextFile::fill() {
    buffer_offset_ += static_cast<long>(buffer_length_);
    buffer_pos_ = 0;
    buffer_length_ = 0;
    long got = file_->read(buffer_, sizeof buffer_);
    if (got < 0) {
        failed_ = true;
        return false;
    }
    buffer_length_ = static_cast<std::size_t>(got);
    note_line_ends(buffer_, buffer_length_);
    return got > 0;
}

bool TextFile::read_on() {
    const std::size_t rest = buffer_length_ - buffer_pos_;
    if (rest == sizeof buffer_) {
        return false;
    }
    std::memmove(buffer_, buffer_ + buffer_pos_, rest);
    buffer_offset_ += static_cast<long>(buffer_pos_);
    buffer_pos_ = 0;
    buffer_length_ = rest;
    const long got = file_->read(buffer_ + rest, sizeof buffer_ - rest);
    if (got < 0) {
        failed_ = true;
        return false;
    }
    buffer_length_ += static_cast<std::size_t>(got);
    note_line_ends(buffer_ + rest, static_cast<std::size_t>(got));
    return got > 0;
}

bool TextFile::peek_buffered(std::string_view& line, std::size_t max_chars) const {
    if (ended_) {
        return false;
    }
    const std::string_view ahead(buffer_ + buffer_pos_, std::min(buffer_length_ - buffer_pos_, max_chars));
    std::size_t stop = 0;
    if (max_chars < BYTE_BLOCK && buffer_length_ - buffer_pos_ >= BYTE_BLOCK) {
        // A short look (a reader that tells a line's form by its start):
        // one block's marks, those beyond max_chars dropped.
        const std::uint32_t marks =
            LineBytes::marks(ahead.data(), BYTE_BLOCK) & ((std::uint32_t{1} << max_chars) - 1);
        stop = marks != 0 ? static_cast<std::size_t>(std::countr_zero(marks)) : ahead.size();
    } else {
        stop = LineBytes::find_first(ahead, 0);
    }
    if (stop < ahead.size() ? ahead[stop] == '\n' : ahead.size() == max_chars) {
        line = ahead.substr(0, std::min(stop + 1, ahead.size()));
        return true;
    }
    return false;
}

bool TextFile::peek_line(std::string& line, std::size_t max_chars) {
    line.clear();
    if (ended_) {
        return false;
    }
    // Most often the buffer holds what is asked for, with no CR or Ctrl-Z
    // before its end or the line's.
    if (std::string_view ahead; peek_buffered(ahead, max_chars)) {
        line.assign(ahead);
        return true;
    }
    std::size_t pos = buffer_pos_;
    for (;;) {
        for (; pos < buffer_length_ && line.size() < max_chars; ++pos) {
            const char c = buffer_[pos];
            if (c == CTRL_Z) {
                return !line.empty();
            }
            if (c != '\r') {
                line += c;
                if (c == '\n') {
                    return true;
                }
            }
        }
        if (line.size() >= max_chars) {
            return true;
        }
        const std::size_t from_start = pos - buffer_pos_;
        if (!read_on()) {
            return !line.empty();
        }
        pos = from_start;  // the same byte, now nearer the front
    }
}

bool TextFile::lines_end_in_cr_alone() {
    const long resume = tell();
    while (!lf_seen_ && !ctrl_z_seen_ && fill()) {
    }
    const bool cr_alone = bare_cr_seen_ && !lf_seen_;
    seek(resume);
    return cr_alone;
}

void TextFile::note_line_ends(const char* bytes, std::size_t length) {
    // One LF settles it: such a file has line ends of its own, whatever
    // its CRs.
    if (ctrl_z_seen_ || lf_seen_) {
        return;
    }
    if (const void* end = std::memchr(bytes, CTRL_Z, length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(end) - bytes);
        ctrl_z_seen_ = true;
    }
    if (length == 0) {
        return;
    }
    if (std::memchr(bytes, '\n', length) != nullptr) {
        lf_seen_ = true;
        return;
    }
    if (cr_pending_ && bytes[0] != '\r') {
        bare_cr_seen_ = true;
    }
    for (const char* cr = bytes; !bare_cr_seen_ && cr != nullptr;) {
        const std::size_t rest = length - static_cast<std::size_t>(cr - bytes);
        cr = static_cast<const char*>(std::memchr(cr, '\r', rest));
        if (cr != nullptr) {
            ++cr;
            // A CR at the end of the block waits for the next one's first byte.
            bare_cr_seen_ = cr != bytes + length && *cr != '\r';
            if (cr == bytes + length) {
                break;
            }
        }
    }
    cr_pending_ = bytes[length - 1] == '\r';
}

int TextFile::get_from_next_bytes() {
    while (!ended_) {
        if (buffer_pos_ == buffer_length_ && !fill()) {
            ended_ = true;
            break;
        }
        char c = buffer_[buffer_pos_];
        if (c == CTRL_Z) {
            ended_ = true;  // stays before the Ctrl-Z: it is never consumed
            break;
        }
        ++buffer_pos_;
        if (c != '\r') {
            return static_cast<unsigned char>(c);
        }
    }
    return END;
}

long TextFile::tell() const { return buffer_offset_ + static_cast<long>(buffer_pos_); }

void TextFile::seek(long position) {
    ended_ = false;
    if (position >= buffer_offset_ && position <= buffer_offset_ + static_cast<long>(buffer_length_)) {
        buffer_pos_ = static_cast<std::size_t>(position - buffer_offset_);
        return;
    }
    buffer_length_ = 0;
    buffer_pos_ = 0;
    // The bytes read after the seek are noted as they come; those before it
    // have been noted already.
    cr_pending_ = false;
    ctrl_z_seen_ = false;
    if (!file_->seek(position)) {
        // Whatever would be read now comes from an unknown place.
        failed_ = true;
        ended_ = true;
        return;
    }
    buffer_offset_ = position;
}

bool TextFile::read_piece(std::string& line, std::size_t max_chars) {
    line.clear();
    while (line.size() < max_chars && !ended_) {
        if (buffer_pos_ == buffer_length_ && !fill()) {
            ended_ = true;
            break;
        }
        // The bytes up to the line's end, or as many as could still fit,
        // within what the buffer holds. They are copied without their CRs,
        // so the span may give fewer characters than it has bytes; the loop
        // then takes more.
        const std::string_view span(buffer_ + buffer_pos_,
                                    std::min(buffer_length_ - buffer_pos_, max_chars - line.size()));
        for (std::size_t from = 0;;) {
            const std::size_t at = LineBytes::find_first(span, from);
            line.append(span.data() + from, at - from);
            if (at == span.size()) {
                buffer_pos_ += span.size();
                break;
            }
            if (span[at] == '\r') {
                from = at + 1;
                continue;
            }
            if (span[at] == CTRL_Z) {
                buffer_pos_ += at;
                ended_ = true;  // stays before the Ctrl-Z, as in get()
                return !line.empty();
            }
            line += '\n';
            buffer_pos_ += at + 1;
            return true;
        }
    }
    return !line.empty();
}

bool TextFile::read_line(std::string& line, std::size_t max_chars) {
    if (!read_piece(line, max_chars)) {
        return false;
    }
    if (line.back() != '\n') {
        skip_rest_of_line();
    }
    return true;
}

bool TextFile::read_line_view(std::string_view& line, std::string& spill, std::size_t max_chars) {
    std::string_view whole;
    std::size_t taken = 0;
    if (buffered_line(whole, taken) && whole.size() < max_chars) {
        line = whole;
        buffer_pos_ += taken;
        return true;
    }
    // A line across the buffer's end, with a Ctrl-Z or other CRs in it, or
    // one that is cut.
    if (!read_line(spill, max_chars)) {
        return false;
    }
    line = spill;
    if (line.back() == '\n') {
        line.remove_suffix(1);
    }
    return true;
}

bool TextFile::buffered_line(std::string_view& line, std::size_t& taken) const {
    if (ended_) {
        return false;
    }
    const std::string_view rest(buffer_ + buffer_pos_, buffer_length_ - buffer_pos_);
    const std::size_t length = LineBytes::find_first(rest, 0);
    std::size_t lf = length;
    if (lf + 1 < rest.size() && rest[lf] == '\r') {
        ++lf;  // a CR LF end
    }
    if (lf >= rest.size() || rest[lf] != '\n') {
        return false;
    }
    line = rest.substr(0, length);
    taken = lf + 1;
    return true;
}

void TextFile::skip_rest_of_line() {
    while (!ended_) {
        if (buffer_pos_ == buffer_length_ && !fill()) {
            ended_ = true;
            return;
        }
        const char* start = buffer_ + buffer_pos_;
        const std::size_t span = buffer_length_ - buffer_pos_;
        const void* lf = std::memchr(start, '\n', span);
        const std::size_t to_lf = lf == nullptr ? span : static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        if (const void* end = std::memchr(start, CTRL_Z, to_lf)) {
            buffer_pos_ += static_cast<std::size_t>(static_cast<const char*>(end) - start);
            ended_ = true;  // stays before the Ctrl-Z, as in get()
            return;
        }
        if (lf != nullptr) {
            buffer_pos_ += to_lf + 1;
            return;
        }
        buffer_pos_ = buffer_length_;
    }
}

}  // namespace tallyrun
