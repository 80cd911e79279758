#include "lists/pointlist_reader.h"
#include <cstdio>
#include "netmail/nodelist_line.h"
#include "platform/text_file.h"
#include "run/run_state.h"
namespace tallyrun {
int read_point(RunState& run, TextFile& f, std::size_t slot) {
    std::string line;
    for (;;) {
        if (!f.read_line(line, 254)) return READ_END;
        if (line[0] != ';') break;
    }
    auto comma = line.find(',');
    auto gap = line.find("  ");
    std::string first = line.substr(0, comma);
    std::string second = line.substr(comma + 2, gap - comma - 2) + "_";
    std::string name = first + ", " + second;
    unsigned z, n, f2, p;
    std::sscanf(line.c_str() + gap, " %u:%u/%u.%u", &z, &n, &f2, &p);
    PointEntry& e = run.point_table.records[slot];
    put_point_name(e, name.c_str());
    e.zone = (std::uint16_t)z; e.net = (std::uint16_t)n; e.node = (std::uint16_t)f2; e.point = (std::uint16_t)p;
    run.point_table.index[slot] = (std::uint16_t)slot;
    return READ_STORED;
}
}
