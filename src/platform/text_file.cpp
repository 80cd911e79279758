#include "platform/text_file.h"

namespace tallyrun {

std::unique_ptr<TextFile> TextFile::open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<TextFile>(new TextFile(file));
}

TextFile::~TextFile() { std::fclose(file_); }

bool TextFile::fill() {
    buffer_offset_ += static_cast<long>(buffer_length_);
    buffer_pos_ = 0;
    buffer_length_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    if (buffer_length_ == 0 && std::ferror(file_)) {
        failed_ = true;
    }
    return buffer_length_ > 0;
}

int TextFile::get() {
    while (!ended_) {
        if (buffer_pos_ == buffer_length_ && !fill()) {
            ended_ = true;
            break;
        }
        unsigned char c = buffer_[buffer_pos_];
        if (c == 0x1A) {
            ended_ = true;  // stays before the Ctrl-Z: it is never consumed
            break;
        }
        ++buffer_pos_;
        if (c != '\r') {
            return c;
        }
    }
    return END;
}

long TextFile::tell() const { return buffer_offset_ + static_cast<long>(buffer_pos_); }

void TextFile::seek(long position) {
    if (position >= buffer_offset_ && position <= buffer_offset_ + static_cast<long>(buffer_length_)) {
        buffer_pos_ = static_cast<std::size_t>(position - buffer_offset_);
    } else {
        std::clearerr(file_);
        std::fseek(file_, position, SEEK_SET);
        buffer_offset_ = position;
        buffer_length_ = 0;
        buffer_pos_ = 0;
    }
    ended_ = false;
}

bool TextFile::read_line(std::string& line, std::size_t max_chars) {
    line.clear();
    while (line.size() < max_chars) {
        int c = get();
        if (c == END) {
            break;
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') {
            break;
        }
    }
    return !line.empty();
}

}  // namespace tallyrun
