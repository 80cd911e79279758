// Reading the record as a stream: every line whole, wherever the reads of
// the file cut it, and a line too long for the record told as such.
#include "message/round_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/round_record.h"
#include "support/fake_file_system.h"

namespace tallyrun {
namespace {

std::string line_of(std::uint16_t node) {
    RoundLine line;
    line.run_time = LocalTime{2026, 12, 5, 7, 8, 9};
    line.run_id = 4711;
    line.file_name = std::to_string(node + 1) + ".msg";
    line.node = NodeAddress{2, 2801, node};
    line.sysop = "Sysop " + std::to_string(node);
    line.points = 3;
    line.msgid = MessageId{{2, 2801, 0, 0}, 0x6b000000u + node};
    return round_line_text(line);
}

// What the reading of each line gave: its node, or where it was rejected.
std::vector<std::string> readings(test::FakeFileSystem& files) {
    std::vector<std::string> seen;
    EXPECT_EQ(read_round_record(files, ROUND_FILE_NAME,
                                [&](const RoundLineReading& reading) {
                                    seen.push_back(reading.line ? std::to_string(reading.line->node.node) + " " +
                                                                      reading.line->sysop
                                                                : "column " + std::to_string(reading.rejected_column));
                                }),
              RecordReading::read);
    return seen;
}

TEST(RoundRecordReading, EveryLineWholeWhereverTheReadsCutIt) {
    std::string with_cr = line_of(2);
    with_cr.back() = '\r';  // for its LF
    with_cr += '\n';
    std::string last = line_of(4);
    last.pop_back();  // no line end after the last line
    const std::string record = line_of(1) + with_cr + std::string(3000, 'x') + "\n" + last;
    const std::vector<std::string> expected = {"1 Sysop 1", "2 Sysop 2", "column 0", "4 Sysop 4"};
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{0}}) {
        test::FakeFileSystem files;
        files.add_file(ROUND_FILE_NAME, record);
        test::FakeFileSystem::Reads reads;
        reads.most_per_read = piece;
        files.set_reads(ROUND_FILE_NAME, reads);
        EXPECT_EQ(readings(files), expected) << piece;
    }
}

TEST(RoundRecordReading, ARecordOfManyReadsGivesEveryLineInItsOrder) {
    std::string record;
    std::vector<std::string> expected;
    for (std::uint16_t node = 1; node <= 500; ++node) {
        record += line_of(node);
        expected.push_back(std::to_string(node) + " Sysop " + std::to_string(node));
    }
    ASSERT_GT(record.size(), 4 * 8192u);  // lines across the ends of several reads
    test::FakeFileSystem files;
    files.add_file(ROUND_FILE_NAME, record);
    EXPECT_EQ(readings(files), expected);
}

}  // namespace
}  // namespace tallyrun
