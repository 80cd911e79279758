#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ftn_address.h"

namespace tallyrun {

// A subject template taken apart once for all the messages of a run: the
// text between its codes (and the characters that a '%' merely quotes) is
// copied whole, and only the destination's numbers and the segment file's
// name are written for each message. What it writes is described at
// expand_subject (body_codes.h), which it makes.
class SubjectTemplate {
public:
    SubjectTemplate() = default;
    explicit SubjectTemplate(std::string_view subject_template);

    // True when it was made from this template text.
    bool made_from(std::string_view subject_template) const { return made_from_ == subject_template; }

    // Makes the subject in subject, which it empties first.
    void expand(std::string& subject, const NodeAddress& destination, std::string_view segment_file_name) const;

private:
    // Text of its own (code 0), or a code written for each message: 'Z',
    // 'N' or 'F' with its width of leading zeros, 'L' or 'l', or 'A' for
    // the three numbers of the address in a row.
    struct Piece {
        std::size_t start = 0;
        std::size_t length = 0;
        char code = 0;
        int width = 0;
    };

    void join_address();

    std::string made_from_;
    std::string texts_;  // of the pieces of text
    std::vector<Piece> pieces_;
};

}  // namespace tallyrun
