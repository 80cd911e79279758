#pragma once

// Lines that every message writes (its kludges, its report line, its line
// of the record) are put together in place at the end of their text: room
// for the longest the line can be is made once, the parts are copied into
// it through a pointer, and the text is cut back to where they end. Each
// append to a std::string checks its room and its length anew, and those
// checks had come to cost more than the bytes themselves.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tallyrun {

// Makes room for at most `most` more bytes at the end of out; returns
// where they start. The bytes are to be written before close_room.
inline char* open_room(std::string& out, std::size_t most) {
    const std::size_t at = out.size();
    out.resize(at + most);
    return out.data() + at;
}

// Ends out where the bytes written into its room end (`end`, at most the
// end of that room).
inline void close_room(std::string& out, const char* end) {
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// Copies text to `at`; returns the end of the copy.
inline char* put_text(char* at, std::string_view text) {
    if (!text.empty()) {
        std::memcpy(at, text.data(), text.size());
    }
    return at + text.size();
}

// `count` times the byte c at `at`; returns their end.
inline char* put_bytes(char* at, std::size_t count, char c) {
    if (count > 0) {
        std::memset(at, c, count);
    }
    return at + count;
}

}  // namespace tallyrun
