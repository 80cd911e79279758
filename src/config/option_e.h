#pragma once

namespace tallyrun {

struct OptionTarget;
struct OptionWord;

// Option E. Exclude form (e=zone:net/node,...): appends to the exclusion
// list, carrying zone and net in the option state from entry to entry
// and word to word. Recent form (e=-age,pattern): stores the age limit and
// the pattern and scans the segment files at once. 0 when the word is
// accepted, else the offending character (entries appended before it stay).
char set_excluded_or_recent(const OptionTarget& target, const OptionWord& word);

}  // namespace tallyrun
