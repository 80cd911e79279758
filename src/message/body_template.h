#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "message/character_set.h"
#include "message/segment_file_date.h"

namespace tallyrun {

struct Settings;

// A body text taken apart once for all the messages of a run, so that a
// message copies whole pieces of it instead of going through it byte by
// byte: the codes that write the same in every message (%%, %3, %4, %5
// and the unknown codes, which write nothing) are expanded when it is
// made, and only the to name (%1, %2) and the file date (%6) are filled in
// for each message. What it appends is what copy_body_text() writes, up to
// the split mark and from behind it to the end.
class BodyTemplate {
public:
    BodyTemplate() = default;
    BodyTemplate(std::string_view body, const Settings& settings);

    // True when it was made from this body text and from the settings'
    // texts that its codes write as they are now.
    bool made_from(std::string_view body, const Settings& settings) const;

    // The text before the first split mark (the whole text when it has
    // none), then the text after it, split marks passed over.
    void append_head(std::string& out, std::string_view to_name, const SegmentFileDate& date) const;
    void append_tail(std::string& out, std::string_view to_name, const SegmentFileDate& date) const;

    // The character set of what it writes into every message (its own
    // text and the codes expanded once), a CHRS line of its own included.
    BodyCharacterSet character_set() const { return character_set_; }

private:
    // Text of its own (code 0), or a code that is written anew for every
    // message ('1', '2' or '6').
    struct Piece {
        std::size_t start = 0;
        std::size_t length = 0;
        char code = 0;
    };
    void append_pieces(std::string& out, std::size_t first, std::size_t end, std::string_view to_name,
                       const SegmentFileDate& date) const;

    std::string texts_;  // of the pieces of text
    std::vector<Piece> pieces_;
    std::size_t tail_start_ = 0;  // first piece behind the split mark
    BodyCharacterSet character_set_ = BodyCharacterSet::ascii;
    // What it was made from.
    std::string body_;
    std::string own_address_text_;
    std::string sysop_name_;
    std::int16_t recent_max_age_ = 0;
};

}  // namespace tallyrun
