#pragma once

// What a nodelist walk did with each node it met: the record that the
// check of the lists is made from after a dry run.

#include <vector>

#include "common/ftn_address.h"

namespace tallyrun {

// What one nodelist entry got, in the order in which the walks decide it:
// a later outcome says that the entry went further through the walk.
enum class NodeOutcome {
    down_left_out,        // a Down entry, without +d
    hold_left_out,        // a Hold entry, without +h
    outside_query_zone,   // segment-file mode: another zone than the query zone
    net_not_included,     // segment-file mode: a net that option i does not name
    coordinator_skipped,  // node 0 of its net, without x
    hub_skipped,          // a Hub entry, without x
    excluded,             // in the exclusion list
    not_in_round,         // --remind: the round being reminded did not mail it
    recent,               // in the recent list
    mailed_before,        // --resume: the stopped run mailed it
    points_not_mailed,    // option -i: only the nodes without points are mailed
    none_found,           // the walk found none of its points, or could not read its file
    mailed,               // a message carried its points or quoted its file
};

struct LedgerEntry {
    NodeAddress address;
    NodeOutcome outcome;
};

// The outcomes of one walk, one for each entry that a walk decided about
// (POINT entries and comments are no nodes and are not noted).
class WalkLedger {
public:
    void note(const NodeAddress& address, NodeOutcome outcome) { entries_.push_back({address, outcome}); }
    const std::vector<LedgerEntry>& entries() const { return entries_; }

private:
    std::vector<LedgerEntry> entries_;
};

// Notes the outcome where a ledger is kept.
inline void note_outcome(WalkLedger* ledger, const NodeAddress& address, NodeOutcome outcome) {
    if (ledger != nullptr) {
        ledger->note(address, outcome);
    }
}

}  // namespace tallyrun
