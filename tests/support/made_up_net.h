#pragma once

// A small made-up net 2:2801 for runs of the built program, with the bytes
// that every message of a run over it must have. The coordinator is
// 2:2801/0; nodes 1 to `nodes` follow its Host line in order, each run by
// "Sysop_<node>"; the pointlist gives some of them points. In pointlist mode
// every node gets one message, in the order of the nodelist.

#include <map>
#include <string>

namespace tallyrun::test {

struct MadeUpNet {
    int nodes = 0;
    std::map<int, int> points;  // node -> its number of points (1 up)
};

// Writes TALLYRUN.CFG (pointlist mode, netmail directory "netmail", which
// it creates empty), TALLYRUN.MSG, TALLYRUN.MIS, the nodelist segment
// REGION28.123 and the pointlist POINTPL.123 into the directory (ending in
// '/'). The configuration does not give -a: a run that must not stop at an
// old nodelist passes it.
void write_made_up_net(const std::string& directory, const MadeUpNet& net);

// The files that write_made_up_net writes, by name, without the netmail
// directory.
std::map<std::string, std::string> made_up_net_files(const MadeUpNet& net);

// The bytes of the message to the node, its date and MSGID serial masked
// the way mask_date_and_serial() masks them.
std::string expected_message(const MadeUpNet& net, int node);

}  // namespace tallyrun::test
