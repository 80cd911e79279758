#include "config/option_i.h"

#include <cstdint>

#include "common/format.h"
#include "common/reporter.h"
#include "config/option_word.h"
#include "config/options.h"
#include "config/settings.h"
#include "lists/address_lists.h"

namespace tallyrun {
namespace {

// Reads a net number the way "%u" does, blanks in front skipped, without
// moving pos (the caller moves over the digits that stand right at pos).
// The offending character when no number stands there (a sign counts as no
// number) or when the number does not fit 16 bits; else 0.
char read_net(std::string_view value, std::size_t pos, std::uint16_t& net) {
    std::size_t at = pos;
    while (at < value.size() && is_scan_space(value[at])) {
        ++at;
    }
    if (at == value.size()) {
        return value[at - 1];  // only blanks were left
    }
    if (!is_decimal_digit(value[at])) {
        return value[at];
    }
    return read_u16_digits(value, at, net);
}

char write_net_list(const OptionTarget& target, std::string_view value) {
    auto& slots = target.include_nets.slots;
    std::size_t written = 0;
    std::size_t pos = 0;
    while (pos < value.size()) {
        if (written == slots.size()) {
            return value[pos];  // a net beyond the last slot would be lost
        }
        std::uint16_t number = 0;
        if (char offending = read_net(value, pos, number)) {
            return offending;
        }
        while (pos < value.size() && is_decimal_digit(value[pos])) {
            ++pos;
        }
        if (pos < value.size() && value[pos] == ':') {
            if (number != target.settings.own_address.node_address.zone) {
                target.reporter.fatal(
                    ERROR_INCLUDE_ZONE,
                    format("Option i names zone %u, but only nets of the own zone %u (the mailer's "
                           "configuration's, else 2) can be included; see tallyrun --help",
                           unsigned{number}, unsigned{target.settings.own_address.node_address.zone}));
            }
            ++pos;  // the next number goes into the same slot
            continue;
        }
        if (pos < value.size() && value[pos] != ',') {
            target.reporter.report_error(ERROR_INCLUDE_CHARACTER, 0, nullptr, 0, 0, Severity::non_fatal);
        }
        slots[written++] = number;
        if (pos < value.size()) {
            ++pos;  // past the ',' or the character taken for one
        }
    }
    return 0;
}

}  // namespace

char set_include_nets(const OptionTarget& target, const OptionWord& word) {
    target.settings.only_no_points = word.minus;
    target.settings.only_points = word.plus;
    if (!word.has_value()) {
        target.include_nets.slots[0] = OWN_NET_MARK;
        return 0;
    }
    return write_net_list(target, word.value);
}

}  // namespace tallyrun
