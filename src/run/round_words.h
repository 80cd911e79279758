#pragma once

namespace tallyrun {

// What the long options of the rounds ask for (see long_options.h): the
// steps after a mailing, and the end of a stopped one.
struct RoundWords {
    bool replies = false;      // --replies: answers to the last round
    bool replies_all = false;  // --replies=all: with replies, to every round
    bool remind = false;       // --remind: mail the silent nodes again
    bool resume = false;       // --resume: mail what a stopped run did not
};

}  // namespace tallyrun
