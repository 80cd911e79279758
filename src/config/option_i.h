#pragma once

namespace tallyrun {

struct OptionTarget;
struct OptionWord;

// Option I: sets only_no_points ('-') and only_points ('+'); without a
// value marks the first include slot as "the own net", with a value writes
// the nets from the first slot on (the slots behind keep their contents).
// Reports warning 1 for an unexpected separator and raises error 25 (fatal)
// for a zone other than the own one. 0 when accepted, else the offending
// character: a field without a number, a net beyond 65535, or the first
// character of a net beyond the 100 slots. The nets written before the
// offending character stay.
char set_include_nets(const OptionTarget& target, const OptionWord& word);

}  // namespace tallyrun
