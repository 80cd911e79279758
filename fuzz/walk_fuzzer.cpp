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
// ending, every message file in the netmail directory must be a sound
// stored message (a 190-byte header whose text fields end within their
// widths, a text that holds one NUL, at its end), the files must be
// numbered from 2 without gaps, one for every report line, and no
// temporary file may be left behind.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "lists/point_table.h"
#include "netmail/message_header.h"
#include "netmail/message_number.h"
#include "netmail/nodelist_walks.h"
#include "run/fatal_error.h"
#include "run/run_state.h"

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
void write_fixed_segment_files(const std::string& lists) {
    write_file(lists + "PT0001.TXT", ";A boss layout\r\nBoss,2:2448/1\r\n,1,Attic,Town,Ann,-,300,\r\n,2,Den,Town,Ann,-,300,\r\n");
    write_file(lists + "pt0002.txt", ",2,Two,Town,Bo,-,300,\nPoint,1,Home,Town,Bo,-,300,\nPoint,2,Away,Town,Bo,-,300\n");
    write_file(lists + "PT0003.TXT", "one\ntwo\n\n;note\nthree");
    write_file(lists + "PT0000.TXT", "");
}

// A few points around the nets that the seeds use, some at the edges of
// the 16-bit fields and of the name width.
int fill_point_table(PointTable& table) {
    struct Point {
        std::uint16_t zone, net, node, point;
        const char* name;
    };
    static const Point points[] = {
        {1, 1, 1, 1, "Low_Zone"},
        {2, 0, 0, 1, "Net_Zero"},
        {2, 2448, 0, 1, "Host_Home"},
        {2, 2448, 1, 2, "Ann_Den_with_a_name_longer_than_the_field"},
        {2, 2448, 1, 1, "Ann_Attic"},
        {2, 2448, 3, 7, "Hub_Home"},
        {2, 2448, 65535, 65535, "Top_Node"},
        {2, 2801, 1, 1, "Other_Net"},
        {3, 2448, 1, 1, "Other_Zone"},
        {65535, 65535, 65535, 65535, "Top"},
    };
    check(create_point_table(table, POINT_TABLE_MIN));
    std::size_t count = 0;
    for (const Point& p : points) {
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
    s.own_address = FtnAddress{2, 2448, 44, 1};
    s.own_address_text = "2:2448/44.1";
    s.sysop_name = "Pat Coordinator";
    s.netmail_dir = dirs.netmail;
    s.recent_spec = dirs.lists + "PT????.TXT";
    s.recent_max_age = 30;
    s.subject = "Points of %Z:%N/%4F %l";
    s.no_points_subject = "No points at %Z:%N/%F %L";
    s.pointlist_mode = (mode & SEGMENT_MODE) == 0;
    s.include_down = (mode & 0x04) != 0;
    s.include_hold = (mode & 0x08) != 0;
    s.skip_coordinators = (mode & 0x10) == 0;
    s.only_no_points = (mode & 0x20) != 0;
    s.only_points = (mode & 0x40) != 0;
    s.query_node_zero = (mode & 0x80) != 0;
    run.sender_name = "Tallyrun";
    run.points_body = "Dear %1 (%2),\r\nyour points:\r\n%0as of %6, in %3 (%4, %5 days)%0.\r\n%";
    run.no_points_body = "Dear %2, no points for you%6.\r\n%x%%";
    run.include_nets.slots[0] = 2448;
    run.include_nets.slots[1] = 2801;
    run.include_nets.slots[2] = 1;
    run.exclude_list.append({2, 2448, 7});
    run.recent_list.append({2, 2448, 8});
}

// A stored message as the walks must leave it.
void check_message(const std::string& bytes) {
    check(bytes.size() > HEADER_SIZE);
    struct Field {
        std::size_t offset, width;
    };
    // From, to, subject and date: each ends in a NUL within its width.
    for (Field field : {Field{0, NAME_FIELD_SIZE}, Field{36, NAME_FIELD_SIZE}, Field{72, SUBJECT_FIELD_SIZE},
                        Field{144, DATE_FIELD_SIZE}}) {
        check(std::memchr(bytes.data() + field.offset, '\0', field.width) != nullptr);
    }
    check(std::string_view(bytes.data() + 36, std::strlen(bytes.data() + 36)).find('_') == std::string_view::npos);
    check(std::string_view(bytes.data() + 144, DATE_FIELD_SIZE) == std::string_view("14 Nov 23  22:13:20\0", 20));
    check(static_cast<unsigned char>(bytes[186]) == 0x81 && bytes[187] == 0x01);
    std::string_view text(bytes.data() + HEADER_SIZE, bytes.size() - HEADER_SIZE);
    check(text.starts_with("\x01INTL "));
    check(text.find('\0') == text.size() - 1);
}

// Every file of the netmail directory: N.msg for N from 2 on, as many as
// there were report lines, each a sound message; nothing else.
void check_netmail(const std::string& netmail, std::size_t reported) {
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(netmail)) {
        check(entry.is_regular_file());
        ++files;
    }
    check(files == reported);
    for (std::size_t k = 0; k < files; ++k) {
        fs::path path = netmail + message_file_name(FIRST_MESSAGE_NUMBER + static_cast<int>(k));
        check(fs::is_regular_file(path));
        check_message(read_file(path));
    }
}

std::size_t report_lines(const std::string& console) {
    std::size_t count = 0;
    // Every message's report line holds this once; a sysop name never
    // holds a blank, so nothing else does.
    for (std::size_t at = console.find(".MSG to:  "); at != std::string::npos;
         at = console.find(".MSG to:  ", at + 1)) {
        ++count;
    }
    return count;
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
    const bool input_is_segment_file = (mode & SEGMENT_MODE) != 0 && (mode & SECOND_VARIANT) == 0;
    if (input_is_segment_file) {
        write_file(nodelist, FIXED_SEGMENT);
        write_file(dirs.lists + "PT0001.TXT", bytes);
        write_file(dirs.lists + "pt0002.txt", bytes);
    } else {
        write_file(nodelist, bytes);
        write_fixed_segment_files(dirs.lists);
    }

    RealDirectorySearch directory;
    fuzz::Fakes fakes(directory);
    {
        RunState run(fakes.platform);
        set_up(run, mode, dirs);
        try {
            if (run.settings.pointlist_mode) {
                int count = fill_point_table(run.point_table);
                walk_point_table(run, nodelist, (mode & SECOND_VARIANT) != 0 ? 0 : count);
            } else {
                walk_segment_files(run, nodelist);
            }
        } catch (const FatalError& error) {
            check(error.code == 10 || error.code == 12 || error.code == 14);
        }
        check(run.counters.points_handled >= 0);
        // Every line counted holds at least one byte.
        const std::size_t nodelist_size = input_is_segment_file ? FIXED_SEGMENT.size() : bytes.size();
        check(run.counters.nodes_read >= 0 && static_cast<std::size_t>(run.counters.nodes_read) <= nodelist_size);
        // The run state goes as it goes at the end of a run: a message
        // still open is removed with its writer.
    }
    check_netmail(dirs.netmail, report_lines(fakes.console.text));
    return 0;
}
