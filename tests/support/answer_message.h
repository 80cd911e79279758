#pragma once

// An answer as the tosser leaves it in the netmail directory: a stored
// message from a node of the test nets to the coordinator of net 2801
// (2:2801/0, "Hal Hostley"), whom the tests' configurations mail from.

#include <cstdint>
#include <string>

#include "support/stored_message_reader.h"

namespace tallyrun::test {

// From "Someone" at orig_net/orig_node, with text (the kludges and the
// body) as it stands; the header's other fields as a tosser leaves them, to
// be changed by the caller where a test needs another.
StoredMessageFile answer_message(std::uint16_t orig_net, std::uint16_t orig_node, std::string text,
                                 std::string subject = "Re: your points", std::string date = "27 Dec 26  10:11:12");

}  // namespace tallyrun::test
