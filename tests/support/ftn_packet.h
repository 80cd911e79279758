#pragma once

// A reader of FTS-0001 mail packets (.PKT), for checking what a tosser
// made of our messages: the 58-byte packet header, then packed messages,
// each a type word 2, six header words, a 20-byte date, three NUL-ended
// texts (to, from, subject) and the NUL-ended message text; a type word 0
// ends the packet.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallyrun::test {

struct PacketHeader {
    std::uint16_t orig_node = 0;
    std::uint16_t dest_node = 0;
    std::uint16_t orig_net = 0;
    std::uint16_t dest_net = 0;
    std::uint16_t packet_type = 0;  // 2
};

struct PackedMessage {
    std::uint16_t orig_node = 0;
    std::uint16_t dest_node = 0;
    std::uint16_t orig_net = 0;
    std::uint16_t dest_net = 0;
    std::uint16_t attribute = 0;
    std::uint16_t cost = 0;
    std::string date;  // up to its NUL
    std::string to;
    std::string from;
    std::string subject;
    std::string text;  // without the closing NUL
};

struct Packet {
    PacketHeader header;
    std::vector<PackedMessage> messages;
};

// nullopt, with the reason in error, when the bytes are no type-2 packet or
// a message is cut short.
std::optional<Packet> read_packet(const std::string& bytes, std::string& error);

// Where a packet comes from and goes to, for write_packet.
struct PacketRoute {
    std::uint16_t orig_zone = 0;
    std::uint16_t orig_net = 0;
    std::uint16_t orig_node = 0;
    std::uint16_t dest_zone = 0;
    std::uint16_t dest_net = 0;
    std::uint16_t dest_node = 0;
};

// The bytes of a type-2 packet of the messages (their texts written as
// given, each with its NUL; no password), as a node's tosser writes one
// for its uplink: a sysop's reply on its way to the coordinator.
std::string write_packet(const PacketRoute& route, const std::vector<PackedMessage>& messages);

}  // namespace tallyrun::test
