/*
 * Prepares a walk on the fake platform: fixed settings and texts, a netmail directory in a
 * temporary folder, and helpers that make input and read output back. A test writes lists or fills
 * the point table, runs the walk through the setup, then looks at the console lines and stored
 * messages. A second setup can be given the same inputs to compare runs, and clearing the outputs
 * lets one fixture serve several cases.
 */
#include "support/walk_fixture.h"

#include <filesystem>

namespace tallyrun::test {

// Members are initialized in the order they are declared, so the reporter, settings and texts
// already exist when the writer is given them.
WalkSetup::WalkSetup(FakePlatform& fake)
    : reporter(fake.console, fake.clock),
      writer(reporter, fake.clock, fake.files, fake.processes, settings, texts),
      fake_(fake) {}

// The trailing '/' is kept in netmail_dir, since other methods append file names to it directly.
WalkFixture::WalkFixture() : netmail_dir(dir.file("netmail/")) {
    std::filesystem::create_directory(netmail_dir);
    Settings& s = setup.settings;
    s.netmail_dir = netmail_dir;
    s.own_address = {2, 2800, 0, 0};
    // The text form is set by hand and has to agree with own_address above.
    s.own_address_text = "2:2800/0";
    s.sysop_name = "Rex Region";
    s.subject = "Points of %Z:%N/%F";
    setup.texts.sender_name = "Tallyrun";
    setup.texts.points_body = "Points:\r\n%0End\r\n";
    setup.texts.no_points_body = "No points here.\r\n";
    setup.include_nets.slots[0] = 2801;
}

// entry("Host", "2801", "Ann") gives "Host,2801,System,Town,Ann,-Unpublished-,300,CM"; an empty
// keyword leaves the line starting with a comma.
std::string WalkFixture::entry(const std::string& keyword, const std::string& number, const std::string& sysop) {
    return keyword + "," + number + ",System,Town," + sysop + ",-Unpublished-,300,CM";
}

std::string WalkFixture::write_lines(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    write_file(dir.file(name), bytes);
    return dir.file(name);
}

int WalkFixture::set_points(const std::vector<TablePoint>& points) {
    PointTable& table = setup.point_table;
    if (!create_point_table(table, POINT_TABLE_MIN)) {
        // ADD_FAILURE is used because the fatal ASSERT macros need a function that returns void.
        ADD_FAILURE() << "the point table cannot be created";
        return 0;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        PointEntry& entry = table.records[i];
        entry.zone = points[i].zone;
        entry.net = points[i].net;
        entry.node = points[i].node;
        entry.point = points[i].point;
        put_point_name(entry, points[i].name);
        // Slot i of the index starts out naming record i, so records and index agree before the
        // sort.
        table.index[i] = static_cast<std::uint16_t>(i);
    }
    table.count = points.size();
    sort_points(table, points.size());
    setup.points_read = static_cast<int>(points.size());
    return setup.points_read;
}

void WalkFixture::copy_setup_to(WalkSetup& other) const {
    other.settings = setup.settings;
    other.exclude_list = setup.exclude_list;
    other.recent_list = setup.recent_list;
    other.include_nets = setup.include_nets;
    other.point_table = setup.point_table;
    other.points_read = setup.points_read;
    other.texts = setup.texts;
}

void WalkFixture::clear_outputs() {
    fake.console.clear();
    // The names are collected before the first removal, so the directory is not changed while it
    // is being listed. The serial store goes too, as netmail_files() does not leave it out.
    for (const std::string& name : netmail_files()) {
        std::filesystem::remove(netmail_dir + name);
    }
}

std::vector<std::string> WalkFixture::console_lines() const {
    std::vector<std::string> lines;
    const std::string& text = fake.console.text();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without "\n" is kept as it is: "a\nb" gives "a\n" and "b".
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

StoredMessageFile WalkFixture::message(int number) const {
    const std::string path = netmail_dir + std::to_string(number) + ".msg";
    // A missing file reads as empty and so fails to parse, just like a malformed one. Either way
    // the test records a failure and goes on with a default message.
    std::optional<StoredMessageFile> parsed = parse_stored_message(read_file(path));
    EXPECT_TRUE(parsed.has_value()) << path << " is missing or no stored message";
    return parsed.value_or(StoredMessageFile{});
}

}  // namespace tallyrun::test
