#pragma once

// Whom a message goes to and which of the two messages it is: what a walk
// decides for a node and hands to the writer.

#include <string_view>

#include "common/ftn_address.h"

namespace tallyrun {

// Which body text and subject a message gets.
enum MessageKind { NO_POINTS_MESSAGE = 0, POINTS_MESSAGE = 1 };

// The node a message goes to: its sysop's name as the nodelist writes it
// (underscores for blanks) and its address.
struct Recipient {
    std::string_view name;
    NodeAddress address = {};
};

}  // namespace tallyrun
