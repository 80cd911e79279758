/*
 * Fills a stored message from "Someone" to net 2801, node 0, moving the caller's strings in;
 * fields not set here stay as StoredMessageFile constructs them.
 */
#include "support/answer_message.h"

#include <utility>

namespace tallyrun::test {

StoredMessageFile answer_message(std::uint16_t orig_net, std::uint16_t orig_node, std::string text, std::string subject,
                                 std::string date) {
    StoredMessageFile m;
    m.from = "Someone";
    m.to = "Hal Hostley";
    m.subject = std::move(subject);
    m.date = std::move(date);
    m.orig_net = orig_net;
    m.orig_node = orig_node;
    m.dest_net = 2801;
    m.dest_node = 0;
    m.text = std::move(text);
    return m;
}

}  // namespace tallyrun::test
