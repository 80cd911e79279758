// Stands in for a node's system in the walkthrough of a round: the sysop
// answers the newest message the coordinator sent to them, and the node's
// tosser packs the answer for the coordinator.
//   tallyrun_answer_packet NETMAIL_DIR "Sysop Name" PACKET [linked]
// The answer comes from the node of the message's INTL line, is dated now,
// and is subject "Re: " and the message's subject; with "linked" it names
// the message's MSGID in a REPLY line, as a reader writes one into a reply.
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "support/ftn_packet.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace {

using tallyrun::test::StoredMessageFile;

struct Address {
    unsigned zone = 0, net = 0, node = 0;
};

std::optional<Address> address_of(const std::string& text) {
    Address a;
    if (std::sscanf(text.c_str(), "%u:%u/%u", &a.zone, &a.net, &a.node) != 3) {
        return std::nullopt;
    }
    return a;
}

std::string address_text(const Address& a) {
    return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
}

int fail(const std::string& why) {
    std::fprintf(stderr, "tallyrun_answer_packet: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || (argc == 5 && std::string(argv[4]) != "linked")) {
        return fail("usage: tallyrun_answer_packet NETMAIL_DIR \"Sysop Name\" PACKET [linked]");
    }
    const std::string netmail = std::string(argv[1]) + "/";
    const std::string sysop = argv[2];
    const bool linked = argc == 5;

    // The newest message to the sysop: the highest number.
    std::optional<StoredMessageFile> sent;
    long newest = -1;
    for (const std::string& name : tallyrun::test::message_names(netmail)) {
        const long number = std::strtol(name.c_str(), nullptr, 10);
        std::optional<StoredMessageFile> m = tallyrun::test::parse_stored_message(
            tallyrun::test::read_file(netmail + name));
        if (m && m->to == sysop && number > newest) {
            sent = m;
            newest = number;
        }
    }
    if (!sent) {
        return fail("no message to " + sysop + " in " + netmail);
    }
    std::string msgid;
    std::optional<Address> node, coordinator;
    for (const std::string& kludge : tallyrun::test::kludge_lines(sent->text)) {
        if (kludge.starts_with("MSGID: ")) {
            msgid = kludge.substr(7);
        } else if (kludge.starts_with("INTL ")) {
            const std::size_t blank = kludge.find(' ', 5);
            node = address_of(kludge.substr(5, blank - 5));
            coordinator = blank == std::string::npos ? std::nullopt : address_of(kludge.substr(blank + 1));
        }
    }
    if (msgid.empty() || !node || !coordinator) {
        return fail("the message to " + sysop + " has no MSGID or INTL line");
    }

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%d %b %y  %H:%M:%S", &local);
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08lx", static_cast<unsigned long>(now) & 0xffffffffUL);

    tallyrun::test::PackedMessage answer;
    answer.orig_net = static_cast<std::uint16_t>(node->net);
    answer.orig_node = static_cast<std::uint16_t>(node->node);
    answer.dest_net = static_cast<std::uint16_t>(coordinator->net);
    answer.dest_node = static_cast<std::uint16_t>(coordinator->node);
    answer.attribute = 0x0001;  // private
    answer.date = date;
    answer.to = sent->from;
    answer.from = sysop;
    answer.subject = "Re: " + sent->subject;
    answer.text = "\x01INTL " + address_text(*coordinator) + " " + address_text(*node) + "\r\x01MSGID: " +
                  address_text(*node) + " " + serial + "\r" + (linked ? "\x01REPLY: " + msgid + "\r" : "") +
                  "Hello,\r\rall is right, thank you.\r\r--- \r";
    const tallyrun::test::PacketRoute route{
        static_cast<std::uint16_t>(node->zone),        static_cast<std::uint16_t>(node->net),
        static_cast<std::uint16_t>(node->node),        static_cast<std::uint16_t>(coordinator->zone),
        static_cast<std::uint16_t>(coordinator->net), static_cast<std::uint16_t>(coordinator->node)};
    tallyrun::test::write_file(argv[3], tallyrun::test::write_packet(route, {answer}));
    return 0;
}
