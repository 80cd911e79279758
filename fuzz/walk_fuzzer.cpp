// A whole nodelist walk on arbitrary bytes, with real files in a scratch
// directory. Byte 0 chooses what the rest of the input is and sets a few
// settings:
//   bit 0 clear  pointlist mode: the bytes are the nodelist segment, walked
//                against a small point table (bit 1 set: an empty one);
//   bit 0 set    segment-file mode: with bit 1 clear the bytes are the point
//                segment file of two nodes of a fixed segment, with bit 1
//                set they are the nodelist segment and a few nodes have
//                fixed point segment files;
//   bits 2 to 7  Down and Hold lines admitted, coordinators not skipped,
//                only no-points messages, only points messages, node 0
//                queried.
// The walk may end in one of its fatal errors (12, 14 or 10). Whatever the
// ending, the netmail directory must hold nothing but the messages
// numbered from 2 without gaps, one for every report line (no temporary
// file left behind), each a sound stored message (a 190-byte header whose
// text fields end within their widths, a text that holds one NUL, at its
// end). walk_oracle.h works out, by a walk of its own, which node gets
// which message in which order and how many lines are counted, and for
// each message its header, kludges, subject, body and report line; the
// points reported must add up to the points handled.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal_error.h"
#include "fuzz_support.h"
#include "lists/point_table.h"
#include "message/message_number.h"
#include "run/run_state.h"
#include "walk/point_table_walk.h"
#include "walk/segment_file_walk.h"
#include "walk_oracle.h"

namespace {

using namespace tallyrun;
using fuzz::check;
namespace fs = std::filesystem;

constexpr std::uint8_t SEGMENT_MODE = 0x01;
constexpr std::uint8_t SECOND_VARIANT = 0x02;

// The folders of one input, emptied before every input.
struct Folders {
    fuzz::ScratchDir scratch{"walk-fuzzer"};
    std::string netmail = scratch.path() + "netmail/";
    std::string lists = scratch.path() + "lists/";

    void renew() const {
        fs::remove_all(netmail);
        fs::remove_all(lists);
        fs::create_directory(netmail);
        fs::create_directory(lists);
    }
};

const Folders& folders() {
    static const Folders instance;
    return instance;
}

void write_file(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    check(std::fclose(file) == 0);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    check(in.good());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The segment of the segment-file variant where the input is a node's file:
// the nodes 1 and 2 have that file, node 3 none.
constexpr std::string_view FIXED_SEGMENT =
    ";S fixed segment\r\n"
    "Zone,2,Zone_Two,Town,Zed_Zone,-Unpublished-,300,CM\r\n"
    "Host,2448,Net_2448,Town,Hal_Host,-Unpublished-,300,CM,XA,U,ENC\r\n"
    ",1,One,Town,Ann_Ek,-Unpublished-,300,CM\r\n"
    ",2,Two,Town,Bo_Berg,-Unpublished-,300,CM\r\n"
    "Hub,3,Three,Town,Cy_Hub,-Unpublished-,300,CM\r\n"
    "\x1A";

// The point segment files of the variant where the input is the segment:
// the three layouts, a name in lower case and an empty file.
void write_fixed_segment_files(fuzz::WalkSetup& setup) {
    const char* const files[][2] = {
        {"PT0000.TXT", ""},
        {"PT0001.TXT", ";A boss layout\r\nBoss,2:2448/1\r\n,1,Attic,Town,Ann,-,300,\r\n,2,Den,Town,Ann,-,300,\r\n"},
        {"pt0002.txt", ",2,Two,Town,Bo,-,300,\nPoint,1,Home,Town,Bo,-,300,\nPoint,2,Away,Town,Bo,-,300\n"},
        {"PT0003.TXT", "one\ntwo\n\n;note\nthree"},
    };
    for (std::size_t node = 0; node < setup.file_names.size(); ++node) {
        setup.file_names[node] = files[node][0];
        setup.file_texts[node] = files[node][1];
        write_file(setup.lists + setup.file_names[node], setup.file_texts[node]);
    }
}

int fill_point_table(PointTable& table) {
    check(create_point_table(table, POINT_TABLE_MIN));
    std::size_t count = 0;
    for (const fuzz::TablePoint& p : fuzz::TABLE_POINTS) {
        table.index[count] = static_cast<std::uint16_t>(count);  // as the pointlist reader numbers them
        PointEntry& entry = table.records[count++];
        entry.zone = p.zone;
        entry.net = p.net;
        entry.node = p.node;
        entry.point = p.point;
        put_point_name(entry, p.name);
    }
    table.count = count;
    sort_points(table, count);
    return static_cast<int>(count);
}

void set_up(RunState& run, std::uint8_t mode, const Folders& dirs) {
    Settings& s = run.settings;
    s.own_address = FtnAddress{fuzz::QUERY_ZONE, fuzz::OWN_NET, fuzz::OWN_NODE, 1};
    s.own_address_text = fuzz::OWN_ADDRESS_TEXT;
    s.sysop_name = "Pat Coordinator";
    s.netmail_dir = dirs.netmail;
    s.recent_spec = dirs.lists + "PT????.TXT";
    s.recent_max_age = 30;
    s.subject = fuzz::SUBJECT;
    s.no_points_subject = fuzz::NO_POINTS_SUBJECT;
    s.pointlist_mode = (mode & SEGMENT_MODE) == 0;
    s.include_down = (mode & 0x04) != 0;
    s.include_hold = (mode & 0x08) != 0;
    s.skip_coordinators = (mode & 0x10) == 0;
    s.only_no_points = (mode & 0x20) != 0;
    s.only_points = (mode & 0x40) != 0;
    s.query_node_zero = (mode & 0x80) != 0;
    run.texts.sender_name = "Tallyrun";
    run.texts.points_body = fuzz::POINTS_BODY;
    run.texts.no_points_body = fuzz::NO_POINTS_BODY;
    std::size_t slot = 0;
    for (std::uint16_t net : fuzz::INCLUDED_NETS) {
        run.include_nets.slots[slot++] = net;
    }
    run.exclude_list.append({2, 2448, 7});
    run.recent_list.append({2, 2448, 8});
}

// The netmail directory: N.msg for N from 2 on, as many as there were
// report lines, each the message that the oracle expects; nothing else.
// Returns the points that the report lines show.
long check_netmail(const fuzz::WalkSetup& setup, const fuzz::ExpectedWalk& walk, const std::string& netmail,
                   const std::string& console) {
    std::vector<std::string> lines;
    std::size_t reports = 0;
    for (std::size_t start = 0; start < console.size();) {
        std::size_t end = std::min(console.find('\n', start), console.size() - 1) + 1;
        lines.push_back(console.substr(start, end - start));
        // Every report line holds this once; a sysop name never holds a
        // blank, so no other line does.
        reports += lines.back().find(".MSG to:  ") != std::string::npos ? 1 : 0;
        start = end;
    }
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(netmail)) {
        check(entry.is_regular_file());
        ++files;
    }
    check(files == reports);
    check(files == walk.messages.size());
    long points = 0;
    for (std::size_t k = 0; k < files; ++k) {
        const int number = FIRST_MESSAGE_NUMBER + static_cast<int>(k);
        const std::string path = netmail + message_file_name(number);
        check(fs::is_regular_file(path));
        fuzz::check_message(setup, walk.messages[k], number, static_cast<int>(k), read_file(path), lines, points);
    }
    return points;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const Folders& dirs = folders();
    dirs.renew();
    const std::uint8_t mode = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string nodelist = dirs.lists + "REGION28.001";

    fuzz::WalkSetup setup;
    setup.pointlist_mode = (mode & SEGMENT_MODE) == 0;
    setup.table_empty = (mode & SECOND_VARIANT) != 0;
    setup.only_no_points = (mode & 0x20) != 0;
    setup.only_points = (mode & 0x40) != 0;
    setup.include_down = (mode & 0x04) != 0;
    setup.include_hold = (mode & 0x08) != 0;
    setup.skip_coordinators = (mode & 0x10) == 0;
    setup.query_node_zero = (mode & 0x80) != 0;
    setup.lists = dirs.lists;
    const bool input_is_segment_file = !setup.pointlist_mode && (mode & SECOND_VARIANT) == 0;
    if (input_is_segment_file) {
        write_file(nodelist, FIXED_SEGMENT);
        setup.file_names[1] = "PT0001.TXT";
        setup.file_names[2] = "pt0002.txt";
        for (std::size_t node : {1, 2}) {
            setup.file_texts[node] = std::string(bytes);
            write_file(dirs.lists + setup.file_names[node], bytes);
        }
    } else {
        write_file(nodelist, bytes);
        if (!setup.pointlist_mode) {
            write_fixed_segment_files(setup);
        }
    }

    const fuzz::ExpectedWalk walk = fuzz::expected_walk(setup, input_is_segment_file ? FIXED_SEGMENT : bytes);

    fuzz::Fakes fakes;
    int points_handled = 0;
    {
        RunState run(fakes.platform);
        // Every input is a run of its own whose serials come from the fixed
        // clock: the serials that earlier inputs would record are kept out.
        run.serials.choose(SerialStore::Mode::read_only);
        set_up(run, mode, dirs);
        // The record of the rounds is not what is checked here, and would
        // grow with every input in the working directory.
        WalkContext context = run.walk_context();
        context.round_record = nullptr;
        try {
            if (setup.pointlist_mode) {
                int count = fill_point_table(run.point_table);
                walk_point_table(context, run.point_table, nodelist, setup.table_empty ? 0 : count);
            } else {
                walk_segment_files(context, nodelist);
            }
        } catch (const FatalError& error) {
            check(error.code == ERROR_MESSAGE_WRITE || error.code == ERROR_OPENING_NODELIST ||
                  error.code == ERROR_READING_NODELIST);
        }
        points_handled = run.counters.points_handled;
        check(run.counters.nodes_read == walk.nodes_read);
        // The run state goes as it goes at the end of a run: a message
        // still open is removed with its writer.
    }
    long points_reported = check_netmail(setup, walk, dirs.netmail, fakes.console.text());
    // Points are handled without a message only when points messages are
    // left out.
    if (!(setup.pointlist_mode && setup.only_no_points)) {
        check(points_handled == points_reported);
    }
    return 0;
}
