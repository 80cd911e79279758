// The record of the rounds: the text of a line and back, and the
// recorder that appends them, up to a record that cannot be written.
#include "message/round_record.h"

#include <gtest/gtest.h>

#include "common/reporter.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"

namespace tallyrun {
namespace {

// The whole console text is compared with this, line end included, so a warning said twice fails
// the test as surely as one never said.
const std::string CANNOT_WRITE = "Warning: TALLYRUN.RND cannot be written; this round is not fully recorded.\n";

// Month, day, hour, minute and second are all below ten, so a lost leading zero shows. The MSGID's
// address differs from the node, so columns 5 and 9 cannot be swapped unnoticed.
RoundLine anna() {
    RoundLine line;
    line.run_time = LocalTime{2026, 12, 5, 7, 8, 9};
    line.run_id = 4711;
    line.file_name = "12.msg";
    line.node = NodeAddress{2, 2801, 1};
    line.sysop = "Anna Ober";
    line.kind = POINTS_MESSAGE;
    line.points = 3;
    line.msgid = MessageId{{2, 2801, 0, 9}, 0x6b2a16f9};
    return line;
}

// Spelled out by hand, not made with round_line_text, so that the writer is checked against
// something other than itself.
const std::string ANNA_TEXT =
    "2026-12-05 07:08:09\t4711\tmail\t12.msg\t2:2801/1\tAnna Ober\tpoints\t3\t"
    "2:2801/0.9 6b2a16f9\n";

TEST(RoundLine, IsWrittenInItsColumnsAndReadBack) {
    EXPECT_EQ(round_line_text(anna()), ANNA_TEXT);

    RoundLine reminder = anna();
    reminder.reminder = true;
    reminder.kind = NO_POINTS_MESSAGE;
    reminder.points = 0;
    reminder.sysop = "Tab\there";  // a control byte would add a column
    EXPECT_EQ(round_line_text(reminder),
              "2026-12-05 07:08:09\t4711\tremind\t12.msg\t2:2801/1\tTab here\tno-points\t0\t"
              "2:2801/0.9 6b2a16f9\n");

    RoundLine resumed = anna();
    resumed.resumed = true;
    EXPECT_EQ(round_line_text(resumed),
              "2026-12-05 07:08:09\t4711\tresume\t12.msg\t2:2801/1\tAnna Ober\tpoints\t3\t"
              "2:2801/0.9 6b2a16f9\n");

    // The sysop is left out of the comparison below: the reminder's "Tab\there" comes back as "Tab
    // here", because the TAB is lost in writing.
    for (const RoundLine& line : {anna(), reminder, resumed}) {
        std::string text = round_line_text(line);
        // parse_round_line takes a line without its line end, so the LF goes first.
        text.pop_back();
        std::optional<RoundLine> back = parse_round_line(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(back->run_time, line.run_time);
        EXPECT_EQ(back->run_id, line.run_id);
        EXPECT_EQ(back->reminder, line.reminder);
        EXPECT_EQ(back->resumed, line.resumed);
        EXPECT_EQ(back->file_name, line.file_name);
        EXPECT_EQ(back->node, line.node);
        EXPECT_EQ(back->kind, line.kind);
        EXPECT_EQ(back->points, line.points);
        EXPECT_EQ(back->msgid, line.msgid);
    }
    // A line ended in CR LF, as an editor on DOS leaves it, reads the same.
    EXPECT_TRUE(parse_round_line(ANNA_TEXT.substr(0, ANNA_TEXT.size() - 1) + "\r").has_value());
}

// Anna's line without its line end, with one text in it replaced.
std::string with(const std::string& from, const std::string& to) {
    std::string text = ANNA_TEXT.substr(0, ANNA_TEXT.size() - 1);
    // Only the first occurrence is replaced, and from must occur in the line: otherwise find gives
    // npos and replace throws. The TABs in "\t3\t" pin the match to the points column.
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(RoundLine, AnyColumnNotAsWrittenRejectsTheLine) {
    const std::string good = ANNA_TEXT.substr(0, ANNA_TEXT.size() - 1);
    // Past the first two, each text is Anna's line with a single flaw, so that no other column can
    // be the cause. 65536 is one more than sixteen bits hold, and the MSGID cases shorten the
    // serial to seven digits, give it a letter that is no hex digit, and join it to its address.
    const std::string bad[] = {
        "",
        "garbage",
        good + "\textra",
        good.substr(0, good.rfind('\t')),
        with("2026-12-05", "2026-13-05"),
        with("07:08:09", "7:08:09"),
        with("4711", "47x1"),
        with("mail", "post"),
        with("2:2801/1\t", "2:2801/1.5\t"),
        with("2:2801/1\t", "2:2801/65536\t"),
        with("points\t3", "some\t3"),
        with("\t3\t", "\t-3\t"),
        with("6b2a16f9", "6b2a16f"),
        with("6b2a16f9", "6b2a16fg"),
        with("2:2801/0.9 ", "2:2801/0.9"),
        with("12.msg", ""),
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(parse_round_line(text).has_value()) << text;
    }
}

// Where a line is rejected is what the warning of --replies and --remind
// shows: the first column from the left that does not read or is lacking.
TEST(RoundLine, ARejectedLineSaysWhichColumn) {
    const std::string good = ANNA_TEXT.substr(0, ANNA_TEXT.size() - 1);
    // An empty text still has one column, an empty one, so it is rejected at column 1 as
    // unreadable and not as lacking. The overlong line has nine columns with blanks trailing in
    // the last, yet its length must be what is reported, not column 9.
    const struct {
        std::string text;
        std::string rejection;
    } cases[] = {
        {"", "rejected at column 1 (the run's date and time)"},
        {with("4711", "47x1"), "rejected at column 2 (the run's process number)"},
        {with("mail", "post"), "rejected at column 3 (mail, remind or resume)"},
        {with("12.msg", ""), "rejected at column 4 (the message file)"},
        {with("2:2801/1\t", "2:2801/1.5\t"), "rejected at column 5 (the node)"},
        {with("points\t3", "some\t3"), "rejected at column 7 (points or no-points)"},
        {with("\t3\t", "\t-3\t"), "rejected at column 8 (the points shown)"},
        {with("6b2a16f9", "6b2a16fg"), "rejected at column 9 (the MSGID)"},
        // Bad columns after the first one that is lacking are not looked at.
        {"2026-12-05 07:08:09\t4711\tmail\t12.msg\t2:2801/1", "rejected at column 6 (the sysop), which it lacks"},
        {good.substr(0, good.rfind('\t')), "rejected at column 9 (the MSGID), which it lacks"},
        {good + "\textra", "rejected at column 10: a line of the record has 9"},
        {good + std::string(ROUND_LINE_MAX, ' '), "rejected: it is longer than any line a run writes"},
    };
    for (const auto& c : cases) {
        const RoundLineReading reading = read_round_line(c.text);
        EXPECT_FALSE(reading.line.has_value()) << c.text;
        EXPECT_EQ(round_line_rejection(reading), c.rejection) << c.text;
    }
    // The unaltered line must read; otherwise the cases above could be rejected for something
    // wrong in the text they share.
    EXPECT_TRUE(read_round_line(good).line.has_value());
}

// The order of the members matters: reporter is built on console and clock, recorder on files and
// reporter. Members are destroyed in reverse, so the recorder goes before the file system and
// reporter that it refers to.
struct RecorderFixture {
    test::FakeFileSystem files;
    test::FakeConsole console;
    test::FakeClock clock;
    Reporter reporter{console, clock};
    RoundRecorder recorder{files, reporter};

    // The serial follows from the message number, 2 giving 00000102, so a line in the record can
    // be traced to its call. The MSGID address stays 2:2801/0.0 whatever the node.
    void publish(int number, std::uint16_t node, const char* name) {
        recorder.note_published(number, Recipient{name, {2, 2801, node}}, POINTS_MESSAGE, 1,
                                MessageId{{2, 2801, 0, 0}, 0x100 + static_cast<std::uint32_t>(number)});
    }
};

TEST(RoundRecorder, AppendsALineForEachMessageToTheRecordOfEarlierRuns) {
    RecorderFixture f;
    // In lower case, while the recorder is given the upper-case default name: it has to find this
    // file and append to it.
    f.files.add_file("tallyrun.rnd", "an earlier run's line\n");
    f.recorder.start_round(LocalTime{2026, 1, 2, 3, 4, 5}, 77, true);
    f.publish(2, 1, "Anna_Ober");
    f.publish(3, 2, "Bram_Tolk");
    EXPECT_EQ(f.files.contents("tallyrun.rnd"),
              "an earlier run's line\n"
              "2026-01-02 03:04:05\t77\tremind\t2.msg\t2:2801/1\tAnna Ober\tpoints\t1\t2:2801/0.0 00000102\n"
              "2026-01-02 03:04:05\t77\tremind\t3.msg\t2:2801/2\tBram Tolk\tpoints\t1\t2:2801/0.0 00000103\n");
    // A recorder that ignored the existing file's letter case would have left a second file under
    // this name.
    EXPECT_FALSE(f.files.exists("TALLYRUN.RND"));
    EXPECT_EQ(f.console.text(), "");
    EXPECT_EQ(f.reporter.exit_code(), 0);
}

// A nodelist name keeps to its column: its underscores are blanks, and
// so is every control byte, which would break the line or add a column.
TEST(RoundRecorder, ASysopColumnWithoutControlBytes) {
    RecorderFixture f;
    f.files.add_file("tallyrun.rnd", "");
    f.recorder.start_round(LocalTime{2026, 1, 2, 3, 4, 5}, 77, false);
    // The underscore and TAB after "Anna" become two blanks; the CR, LF, DEL and underscore after
    // "Ober" become four. No run of blanks is shortened, and the byte E9, above the ASCII range,
    // is kept.
    f.publish(2, 1, "Anna_\tOber\r\n\x7f_x\xe9");
    EXPECT_EQ(f.files.contents("tallyrun.rnd"),
              "2026-01-02 03:04:05\t77\tmail\t2.msg\t2:2801/1\tAnna  Ober    x\xe9\tpoints\t1\t2:2801/0.0 00000102\n");
}

TEST(RoundRecorder, EachLineCarriesItsOwnMessageIdAddress) {
    RecorderFixture f;
    f.files.add_file("tallyrun.rnd", "");
    f.recorder.start_round(LocalTime{2026, 1, 2, 3, 4, 5}, 77, false);
    f.publish(2, 1, "Anna_Ober");
    // The recorder keeps the text of the MSGID address between lines. This call changes the
    // address and the next one changes it back, so a stale text would show in the second or the
    // third line.
    f.recorder.note_published(3, Recipient{"Bram_Tolk", {2, 2801, 2}}, POINTS_MESSAGE, 1,
                              MessageId{{2, 2801, 5, 7}, 0x103});
    f.publish(4, 3, "Cleo_Veld");
    // A record that was never made reads as empty here, so the searches below fail with a message
    // instead of using an empty optional.
    const std::string contents = f.files.contents("tallyrun.rnd").value_or("");
    EXPECT_NE(contents.find("\t2:2801/0.0 00000102\n"), std::string::npos) << contents;
    EXPECT_NE(contents.find("\t2:2801/5.7 00000103\n"), std::string::npos) << contents;
    EXPECT_NE(contents.find("\t2:2801/0.0 00000104\n"), std::string::npos) << contents;
}

TEST(RoundRecorder, NothingPublishedTouchesNothing) {
    RecorderFixture f;
    f.recorder.start_round(LocalTime{}, 1, false);
    // No file was added beforehand, so one opened as early as start_round would show up here.
    EXPECT_TRUE(f.files.created().empty());
    EXPECT_FALSE(f.files.exists("TALLYRUN.RND"));
}

TEST(RoundRecorder, ARecordThatCannotBeWrittenIsSaidOnceAndRaisesTheExitCode) {
    // The first three faults stop the very first line. With the last, the first line takes 82 of
    // the 100 bytes and the second no longer fits in the 18 left, so the failure comes in mid-run.
    const std::function<void(RecorderFixture&)> faults[] = {
        [](RecorderFixture& f) { f.files.add_directory("TALLYRUN.RND"); },
        [](RecorderFixture& f) { f.files.add_other("TALLYRUN.RND"); },
        [](RecorderFixture& f) { f.files.fail_create("TALLYRUN.RND"); },
        // Room for the first line only.
        [](RecorderFixture& f) { f.files.fill_disk_after(100); },
    };
    for (std::size_t i = 0; i < std::size(faults); ++i) {
        // A new fixture for each fault, since a recorder that has failed stays silent and the exit
        // code would carry over.
        RecorderFixture f;
        faults[i](f);
        f.recorder.start_round(LocalTime{2026, 1, 2, 3, 4, 5}, 77, false);
        // An exit code is already set when the record fails, and the recorder's must still prevail
        // over it.
        f.reporter.raise_exit_code(ERROR_IN_NUMBER);
        f.publish(2, 1, "Anna_Ober");
        f.publish(3, 2, "Bram_Tolk");
        // Further messages after the failure must neither repeat the warning nor change the exit
        // code.
        f.publish(4, 3, "Cor_Vink");
        EXPECT_EQ(f.console.text(), CANNOT_WRITE) << i;
        EXPECT_EQ(f.reporter.exit_code(), ERROR_LOG_INCOMPLETE) << i;
    }
}

}  // namespace
}  // namespace tallyrun
