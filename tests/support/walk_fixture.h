#pragma once

// A nodelist walk set up on the fake platform: settings set directly, a
// netmail directory and input files in a temporary folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/reporter.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "lists/point_table.h"
#include "message/message_writer.h"
#include "support/fakes.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"
#include "walk/walk_context.h"

namespace tallyrun::test {

// The records a walk reads, keeps and writes through, as a run holds them,
// each on its own: what a test of a walk builds instead of a whole run.
struct WalkSetup {
    // The reporter writes to the fake console; the reporter and the writer
    // read the fake clock; the walk reads its files through the platform's
    // file system.
    explicit WalkSetup(FakePlatform& fake);
    WalkSetup(const WalkSetup&) = delete;
    WalkSetup& operator=(const WalkSetup&) = delete;

    WalkContext walk() {
        return {settings, exclude_list, recent_list, include_nets, reporter, counters, writer, fake_.files};
    }

    Settings settings;
    ExcludeList exclude_list;
    RecentList recent_list;
    IncludeNets include_nets;
    Reporter reporter;
    RunCounters counters;
    MessageTexts texts;
    PointTable point_table;
    int points_read = 0;
    MessageWriter writer;

private:
    FakePlatform& fake_;
};

// A point of the table, given the way a pointlist line names it.
struct TablePoint {
    std::uint16_t zone, net, node, point;
    const char* name;
};

class WalkFixture : public testing::Test {
protected:
    WalkFixture();

    // A nodelist entry with made-up fields around the keyword, number and
    // sysop name ("%s,%s,System,Town,%s,-Unpublished-,300,CM").
    static std::string entry(const std::string& keyword, const std::string& number, const std::string& sysop);

    // Writes the file into the temporary folder, its lines joined by CR LF
    // (the last one too), and returns its path.
    std::string write_lines(const std::string& name, const std::vector<std::string>& lines);

    // Fills the point table with the points, in the order given, and sorts
    // it; returns the number of points.
    int set_points(const std::vector<TablePoint>& points);

    // Copies the settings, lists, point table, sender and body texts of the
    // fixture's setup into another one (counters, reporter and writer start
    // afresh there).
    void copy_setup_to(WalkSetup& other) const;
    // Empties the console and the netmail directory between cases.
    void clear_outputs();

    // The console text cut into lines, each with its "\n".
    std::vector<std::string> console_lines() const;

    // Message file N.msg of the netmail directory, read back; a failed
    // expectation when it is missing or malformed.
    StoredMessageFile message(int number) const;
    std::vector<std::string> netmail_files() const { return file_names(netmail_dir); }

    FakePlatform fake;
    WalkSetup setup{fake};
    TempDir dir;
    std::string netmail_dir;
};

}  // namespace tallyrun::test
