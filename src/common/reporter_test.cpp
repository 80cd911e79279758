/*
 * Checks a Reporter by the exact bytes it leaves on the console and in the log, with the clock
 * fixed so that stamps can be compared as text. Where the timing of writes matters, the log is
 * opened on a FakeFileSystem, which shows what has been written so far and can run full, fail a
 * close, or pose as a terminal or the console's file. Tests that loop over cases take a fresh
 * reporter or clear the console for each, since console text and exit code build up. The echo
 * tests read a real TextFile, because report_error moves in it and must come back.
 */
#include "common/reporter.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/real_file_system.h"
#include "platform/text_file.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/real_text_file.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::FakeClock;
using test::FakeConsole;
using test::TempDir;

// The clock stands at 9:05:07 and the hour is padded with a blank, so a stamp such as "#  9:05:07
// " takes 12 bytes. The byte counts in the full-disk tests rest on that.
class ReporterTest : public testing::Test {
protected:
    ReporterTest() { clock.set_local(LocalTime{2026, 12, 22, 9, 5, 7}); }

    // Closes the log before reading it, since texts after the first may still be held back.
    // Reports made after this call no longer reach the log.
    std::string log_text() {
        reporter.close_log();
        return test::read_file(dir.file("TALLYRUN.LOG"));
    }

    TempDir dir;
    FakeConsole console;
    FakeClock clock;
    RealFileSystem files;
    // Declared last: it keeps references to console and clock, and its log must not outlive files.
    // Members are destroyed in reverse order, so the reporter goes first.
    Reporter reporter{console, clock};
};

TEST_F(ReporterTest, StampsLogLinesWithTheMarkOfTheirLevel) {
    ASSERT_TRUE(reporter.open_log(files, dir.file("TALLYRUN.LOG"), LogOpenMode::truncate));
    reporter.report_line("progress\n", LEVEL_PROGRESS);
    reporter.report_line("old\n", LEVEL_OLD_LIST);
    reporter.report_line("error\n", LEVEL_ERROR);
    EXPECT_EQ(console.text(), "progress\nold\nerror\n");
    // Levels 0, 1 and 2 pick the first three characters of LOG_MARKS. The console gets the same
    // texts without stamps.
    EXPECT_EQ(log_text(), "#  9:05:07  progress\n!  9:05:07  old\n?  9:05:07  error\n");
}

TEST_F(ReporterTest, AppendsToAnExistingLog) {
    test::write_file(dir.file("TALLYRUN.LOG"), "earlier\n");
    ASSERT_TRUE(reporter.open_log(files, dir.file("TALLYRUN.LOG"), LogOpenMode::append));
    // write_log adds no stamp, so the header must follow the earlier content bare.
    reporter.write_log("header\n");
    EXPECT_EQ(log_text(), "earlier\nheader\n");
}

// The warning names the path as it was given to open_log, so tests that expect this text open the
// bare name, without a directory.
const std::string LOG_LOST = "Warning: can't write to the log file TALLYRUN.LOG; the log is incomplete.\n";

TEST_F(ReporterTest, ALogThatCannotTakeALineDoesNotStopTheReports) {
    test::FakeFileSystem full;
    ASSERT_TRUE(reporter.open_log(full, "TALLYRUN.LOG", LogOpenMode::truncate));
    // Room for 15 bytes: the 12 of the stamp and "fir". Stamp and text share one write, so the cut
    // falls inside the text.
    full.fill_disk_after(15);
    reporter.report_line("first line\n", LEVEL_PROGRESS);
    // Room again: the log is not written after a gap all the same.
    full.fill_disk_after(1000);
    reporter.report_line("second line\n", LEVEL_PROGRESS);
    reporter.log_stamp(LEVEL_PROGRESS);
    reporter.write_log("Tallyrun completed.\n");
    EXPECT_EQ(console.text(), "first line\n" + LOG_LOST + "second line\n");
    EXPECT_FALSE(reporter.log_is_open());
    reporter.close_log();
    // What fitted of the first line's one write, nothing after it.
    EXPECT_EQ(full.contents("TALLYRUN.LOG"), "#  9:05:07  fir");
    EXPECT_EQ(reporter.exit_code(), ERROR_LOG_INCOMPLETE);
}

TEST_F(ReporterTest, ALostLogIsWarnedOfOnceWhereverItFails) {
    struct Case {
        const char* what;
        // Applied before the log is opened; open_log must still succeed, so that the failure shows
        // up only at a write or at the close.
        std::function<void(test::FakeFileSystem&)> fault;
        std::string console;  // of the header, one line and the close
        std::string log;
    } cases[] = {
        {"the header", [](test::FakeFileSystem& f) { f.fill_disk_after(0); }, LOG_LOST + "line\n", ""},
        {"a close that reports an error", [](test::FakeFileSystem& f) { f.fail_close("TALLYRUN.LOG"); },
         "line\n" + LOG_LOST, "header\n#  9:05:07  line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeFileSystem disk;
        FakeConsole shown;
        Reporter r{shown, clock};
        r.raise_exit_code(ERROR_IN_NUMBER);  // a skipped line: 28 outranks it
        c.fault(disk);
        ASSERT_TRUE(r.open_log(disk, "TALLYRUN.LOG", LogOpenMode::append));
        r.write_log("header\n");
        r.report_line("line\n", LEVEL_PROGRESS);
        // In the first case the log is already given up here and the close must add no second
        // warning. In the second the held line is written before the close reports its error, so
        // the log is whole and the warning comes after "line".
        r.close_log();
        EXPECT_EQ(shown.text(), c.console);
        EXPECT_EQ(disk.contents("TALLYRUN.LOG"), c.log);
        EXPECT_EQ(r.exit_code(), ERROR_LOG_INCOMPLETE);
    }
}

// A log that is no terminal: the header goes out at once, later texts are
// held back and go out together, each whole, in their order.
TEST_F(ReporterTest, AHeldLogGetsItsTextsWholeAndInOrder) {
    test::FakeFileSystem disk;
    ASSERT_TRUE(reporter.open_log(disk, "TALLYRUN.LOG", LogOpenMode::truncate));
    reporter.write_log("header\n");
    EXPECT_EQ(disk.contents("TALLYRUN.LOG"), "header\n");

    const std::string line(88, 'n');
    // 12 bytes of stamp, 88 of text and the line end make 101. Forty such lines take 4040 of the
    // 4096 bytes, so a reporter that filled its room to the last byte would cut the 41st line and
    // fail the check below.
    const std::string stamped = "#  9:05:07  " + line + "\n";
    std::string expected = "header\n";
    for (int i = 0; i < 100; ++i) {
        reporter.report_line(line + "\n", LEVEL_PROGRESS);
        expected += stamped;
        const std::string got = disk.contents("TALLYRUN.LOG").value_or("");
        // Whatever has reached the disk must be a prefix of all that was reported: nothing lost,
        // doubled or out of order.
        ASSERT_EQ(got, expected.substr(0, got.size()));
        // The 7 bytes taken off are "header\n"; the rest must be a whole number of stamped lines.
        ASSERT_EQ((got.size() - 7) % stamped.size(), 0u) << "a text split between writes";
        ASSERT_LE(expected.size() - got.size(), Reporter::LOG_HOLD_CAPACITY);
    }
    // Guards the test itself: if each line were written at once, the checks in the loop would pass
    // without any holding back.
    EXPECT_LT(disk.contents("TALLYRUN.LOG")->size(), expected.size());

    // A text larger than the room goes out whole, after those held before it.
    const std::string big(Reporter::LOG_HOLD_CAPACITY + 1, 'B');
    reporter.write_log(big);
    expected += big;
    EXPECT_EQ(disk.contents("TALLYRUN.LOG"), expected);
    reporter.write_log("last\n");
    // Unchanged, because "last" is held again: a text too large for the room does not end the
    // holding back.
    EXPECT_EQ(disk.contents("TALLYRUN.LOG"), expected);
    reporter.flush();
    EXPECT_EQ(disk.contents("TALLYRUN.LOG"), expected + "last\n");
    EXPECT_EQ(reporter.exit_code(), 0);
}

TEST_F(ReporterTest, ALogOnATerminalGetsEveryTextAtOnce) {
    test::FakeFileSystem disk;
    disk.make_terminal("TALLYRUN.LOG");
    ASSERT_TRUE(reporter.open_log(disk, "TALLYRUN.LOG", LogOpenMode::truncate));
    reporter.write_log("header\n");
    reporter.report_line("line\n", LEVEL_PROGRESS);
    // Nothing has flushed or closed the log before this check, so the line must have been written
    // as it was reported.
    EXPECT_EQ(disk.contents("TALLYRUN.LOG"), "header\n#  9:05:07  line\n");
}

// A log in the file that the console writes to (l=/dev/stdout): the console
// hands on its text before each log text, so the two meet in the file in
// the order they were reported.
TEST_F(ReporterTest, ALogInTheConsolesFileFollowsTheConsoleTextBeforeIt) {
    test::FakeFileSystem disk;
    disk.make_console_file("TALLYRUN.LOG");
    FakeConsole shown;
    // The console now keeps its texts until it is flushed; text() shows what was handed on, held()
    // what still waits.
    shown.hold_back();
    Reporter r{shown, clock};
    r.console("banner\n");
    ASSERT_TRUE(r.open_log(disk, "TALLYRUN.LOG", LogOpenMode::truncate));
    r.write_log("header\n");
    // Writing the header is what pushed the banner out; without that, it would land in the shared
    // file after the header.
    EXPECT_EQ(shown.text(), "banner\n");
    r.report_line("line\n", LEVEL_PROGRESS);
    EXPECT_EQ(shown.text(), "banner\nline\n");
    EXPECT_EQ(disk.contents("TALLYRUN.LOG"), "header\n#  9:05:07  line\n");
    r.console("console only\n");
    // Text for the console alone leads to no log write, so nothing forces it out.
    EXPECT_EQ(shown.held(), "console only\n");
}

// A held log that the disk cannot take fails where its texts are written:
// whichever write that is, the warning comes once, the exit code is 28,
// and nothing more is written to the log.
TEST_F(ReporterTest, AHeldLogThatFailsAtAFlushIsWarnedOfOnce) {
    struct Case {
        const char* what;
        // The call that makes the reporter write the held line. The last case passes 4091 bytes,
        // which would fit alone, but not beside the 17 of the stamped "line": 4108 is more than
        // 4096, so the held text has to go out first.
        std::function<void(Reporter&)> flush;
        std::string console;  // after "line\n", before "later\n"
    } cases[] = {
        {"a flush", [](Reporter& r) { r.flush(); }, LOG_LOST},
        {"closing", [](Reporter& r) { r.close_log(); }, LOG_LOST},
        {"an error report", [](Reporter& r) { r.report_error(ERROR_IN_NUMBER, 0, nullptr, 0, 0, Severity::non_fatal); },
         LOG_LOST + "Error in number.\nOffending line skipped\n"},
        {"a text that no longer fits beside the held ones",
         [](Reporter& r) { r.write_log(std::string(Reporter::LOG_HOLD_CAPACITY - 5, 'x')); }, LOG_LOST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeFileSystem disk;
        FakeConsole shown;
        Reporter r{shown, clock};
        ASSERT_TRUE(r.open_log(disk, "TALLYRUN.LOG", LogOpenMode::truncate));
        r.write_log("header\n");
        // Set after the header is written, so the 5 bytes count from there: "#  9:" is all that
        // fits of the held line.
        disk.fill_disk_after(5);
        r.report_line("line\n", LEVEL_PROGRESS);
        EXPECT_EQ(shown.text(), "line\n");  // the log's write is still to come
        c.flush(r);
        // This report, the flush and the close each meet a log already given up; none may warn
        // again or write to it.
        r.report_line("later\n", LEVEL_PROGRESS);
        r.flush();
        r.close_log();
        EXPECT_EQ(shown.text(), "line\n" + c.console + "later\n");
        EXPECT_EQ(disk.contents("TALLYRUN.LOG"), "header\n#  9:");
        // The error report also raises the code for ERROR_IN_NUMBER, but the higher code of the
        // lost log stands.
        EXPECT_EQ(r.exit_code(), ERROR_LOG_INCOMPLETE);
    }
}

// An error report hands on everything before it and itself, to the log
// and the console alike, before the run goes on.
TEST_F(ReporterTest, AnErrorReportIsOutBeforeTheRunGoesOn) {
    test::FakeFileSystem disk;
    FakeConsole shown;
    shown.hold_back();
    Reporter r{shown, clock};
    ASSERT_TRUE(r.open_log(disk, "TALLYRUN.LOG", LogOpenMode::truncate));
    r.write_log("header\n");
    r.report_line("line\n", LEVEL_PROGRESS);
    r.report_error(ERROR_IN_NUMBER, 0, nullptr, 0, 0, Severity::non_fatal);
    // No flush is called here: report_error itself must have emptied the console's hold.
    EXPECT_EQ(shown.held(), "");
    EXPECT_EQ(shown.text(), "line\nError in number.\nOffending line skipped\n");
    EXPECT_EQ(disk.contents("TALLYRUN.LOG"),
              "header\n#  9:05:07  line\n?  9:05:07  Error in number.\n?  9:05:07  Offending line skipped\n");
}

TEST_F(ReporterTest, ErrorTextsAreExact) {
    EXPECT_EQ(error_text(ERROR_IN_NUMBER), "Error in number.");
    EXPECT_EQ(error_text(ERROR_NODELIST_NOT_FOUND), "Cant find a nodelist segment for input.");
    EXPECT_EQ(error_text(ERROR_NO_MEMORY), "Not enough memory.");
    // A number without a message gives an empty text.
    EXPECT_EQ(error_text(2), "");
    EXPECT_EQ(message_write_error_text("/mail/", 12), "Can't open /mail/12.MSG for write.");
    // Message numbers start at 1; 0 and below mean that none was chosen yet and show as "*".
    EXPECT_EQ(message_write_error_text("/mail/", 0), "Can't open /mail/*.MSG for write.");
    EXPECT_EQ(message_write_error_text("/mail/", -1), "Can't open /mail/*.MSG for write.");
    EXPECT_EQ(log_write_error_text("log/run.log"),
              "Warning: can't write to the log file log/run.log; the log is incomplete.");
}

TEST_F(ReporterTest, AFatalErrorSaysWhereAndWhatTheRunLeft) {
    ASSERT_TRUE(reporter.open_log(files, dir.file("TALLYRUN.LOG"), LogOpenMode::truncate));
    int written = 0;
    // The note captures written by reference and is asked at each fatal error, so it tells the
    // count at that moment, not the one when it was set.
    reporter.set_fatal_note(
        [&written] { return written == 0 ? std::string() : "Written: " + std::to_string(written); });
    // The detail follows the error's own text; a note with nothing to say
    // adds no line.
    EXPECT_EQ(test::fatal_code([&] { reporter.fatal(ERROR_READING_NODELIST, "R.001 line 3: an empty line."); }), 14);
    EXPECT_EQ(console.text(), "Error reading nodelist segment.\nR.001 line 3: an empty line.\nProcessing aborted.\n");
    // The exit code line stands in the log only, after the abort line and with the progress mark.
    EXPECT_EQ(log_text(),
              "?  9:05:07  Error reading nodelist segment.\n?  9:05:07  R.001 line 3: an empty line.\n"
              "?  9:05:07  Processing aborted.\n#  9:05:07  Exit code 14.\n");

    // The note comes last before the abort; an empty detail adds nothing.
    console.clear();
    // The first fatal error closed the log, so from here on only the console is compared.
    written = 2;
    EXPECT_EQ(test::fatal_code([&] { reporter.fatal(ERROR_USER_ABORT, ""); }), 98);
    EXPECT_EQ(console.text(), "User abort or timeout.\nWritten: 2\nProcessing aborted.\n");
    console.clear();
    // Fixes the full order: the error's message, its detail, the note, then the abort.
    EXPECT_EQ(test::fatal_code([&] { reporter.fatal_message_write("m/", 4, "The system says: Disk full."); }), 10);
    EXPECT_EQ(console.text(),
              "Can't open m/4.MSG for write.\nThe system says: Disk full.\nWritten: 2\nProcessing "
              "aborted.\n");
}

TEST_F(ReporterTest, FatalErrorAbortsAndClosesTheLog) {
    ASSERT_TRUE(reporter.open_log(files, dir.file("TALLYRUN.LOG"), LogOpenMode::truncate));
    EXPECT_EQ(test::fatal_code([&] { reporter.fatal_message_write("/mail/", 7); }), 10);
    EXPECT_FALSE(reporter.log_is_open());
    EXPECT_EQ(console.text(), "Can't open /mail/7.MSG for write.\nProcessing aborted.\n");
    // Read directly, not through log_text(), which would close the log itself and hide a fatal
    // error that left it open.
    EXPECT_EQ(test::read_file(dir.file("TALLYRUN.LOG")),
              "?  9:05:07  Can't open /mail/7.MSG for write.\n?  9:05:07  Processing aborted.\n"
              "#  9:05:07  Exit code 10.\n");
    // The code of a fatal error travels in the exception; the reporter's own exit code is not
    // raised.
    EXPECT_EQ(reporter.exit_code(), 0);
}

TEST_F(ReporterTest, AFatalErrorKeepsItsOwnCodeWhenTheLogIsLostOnTheWay) {
    test::FakeFileSystem full;
    ASSERT_TRUE(reporter.open_log(full, "TALLYRUN.LOG", LogOpenMode::truncate));
    // The error's line takes 46 bytes with stamp and line end, which leaves 4 for the next one: "?
    // 9".
    full.fill_disk_after(50);  // the error's line fits, "Processing aborted." does not
    // The lost log raises the reporter's exit code, but the exception must still carry the code of
    // the error that ended the run.
    EXPECT_EQ(test::fatal_code([&] { reporter.fatal_message_write("/mail/", 7); }), ERROR_MESSAGE_WRITE);
    EXPECT_EQ(console.text(), "Can't open /mail/7.MSG for write.\nProcessing aborted.\n" + LOG_LOST);
    EXPECT_FALSE(reporter.log_is_open());
    EXPECT_EQ(full.contents("TALLYRUN.LOG"), "?  9:05:07  Can't open /mail/7.MSG for write.\n?  9");
}

TEST_F(ReporterTest, EchoesTheOffendingLineWithACaretAndLeavesTheFileWhereItStood) {
    std::string long_line(120, 'x');
    test::write_file(dir.file("list"), "ok\r\nA\tb\xE9 c\r\n" + long_line + "\r\nnext\r\n");
    auto file = test::open_real_text_file(dir.file("list"));
    std::string line;
    file->read_line(line, 254);
    long start = file->tell();
    // Takes "A" and the tab, so that the file stands inside the record and not at its start when
    // the error is reported.
    file->get();
    file->get();

    reporter.report_error(ERROR_IN_NUMBER, 2, file.get(), start, 5, Severity::non_fatal);
    // The tab, the byte 0xE9 and the line end each become one blank, so columns still match:
    // column 5 is the blank before "c", and the caret follows four blanks.
    EXPECT_EQ(console.text(),
              "Line number 2 : Error in number.\n"
              "A b  c \n"
              "    ^\n"
              "Offending line skipped\n");
    // Reading goes on where the reader stood.
    ASSERT_TRUE(file->read_line(line, 254));
    EXPECT_EQ(line, "b\xE9 c\n");
    start = file->tell();
    console.clear();
    // With the fault in column 1 the echo starts at the line's start and is cut after 80 of its
    // 120 characters, so no blank for the line end follows.
    reporter.report_error(ERROR_IN_NUMBER, 3, file.get(), start, 1, Severity::non_fatal);
    EXPECT_EQ(console.text(),
              "Line number 3 : Error in number.\n" + std::string(80, 'x') + "\n^\nOffending line skipped\n");
    EXPECT_EQ(file->tell(), start);
    EXPECT_EQ(reporter.exit_code(), 5);
}

// A record can run on over several lines (a line without comma, or one blank
// before the address); its column counts the characters of all of them,
// and the line named is the one that holds the fault.
TEST_F(ReporterTest, CaretStandsUnderTheFaultyCharacterOfTheEcho) {
    std::string digits;  // 120 characters whose place shows in the echo
    for (int i = 0; i < 12; ++i) {
        digits += "0123456789";
    }
    const std::string boss_run_on =
        "Boss,2:5045/1\n"
        "Point,1,---cat-here---,Town,Some_Sysop,7-423-228-3318,2400,MO,V42\n"
        "Point,2,Attic,Town,Other_Sysop,-Unpublished-,300,MO\n"
        "; Net 5045 points\n";
    struct Case {
        const char* label;
        std::string record;  // LF line ends; written with CR LF
        // Line ends within the record count as one character each. For the run-on record, "Ab" and
        // "Cd" with their ends take 6, so column 23 is character 17 of the third line, its line
        // end, echoed as a blank.
        int column;          // as the reader counts it: CR not counted
        std::string echo;
        // Place in the echo, from 1. Up to column 80 it equals the column in the line; beyond that
        // the echo starts later, so that the fault is its 41st character: column 100 drops the
        // first 59 characters, and 100 - 59 = 41.
        int caret;
        int line;  // the record begins on line 1
    } cases[] = {
        {"fault on the first line", "A, B  2 :512/34.5\nnext\n", 8, "A, B  2 :512/34.5 ", 8, 1},
        {"fault on the third line of a run-on record", "Ab\nCd\nEf,\tGh  2:512/34\nnext\n", 23, "Ef, Gh  2:512/34 ",
         17, 3},
        {"a Boss line runs on to the first blank", boss_run_on, static_cast<int>(boss_run_on.find("Net")) + 1,
         "; Net 5045 points ", 3, 4},
        {"fault in column 80 of a long line", digits + "\nnext\n", 80, digits.substr(0, 80), 80, 1},
        {"fault beyond column 80 of a long line", digits + "\nnext\n", 100, digits.substr(59) + " ", 41, 1},
        {"fault beyond column 80 of a later line", "x\n" + digits + "\n", 2 + 90, digits.substr(49) + " ", 41, 2},
        {"fault at the end of the file on a later line", "Ab\nCd, Ef  2:512", 3 + 14, "Cd, Ef  2:512 ", 14, 2},
        {"column past the end of the file", "A, B\n", 1000, " ", 1, 2},
    };
    for (const Case& c : cases) {
        // A line before the record makes its start differ from the start of the file, so a wrong
        // seek shows.
        std::string bytes = "earlier\r\n";
        for (char ch : c.record) {
            bytes += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        }
        test::write_file(dir.file("list"), bytes);
        auto file = test::open_real_text_file(dir.file("list"));
        std::string line;
        file->read_line(line, 254);
        const long start = file->tell();
        file->get();  // the reader stands somewhere inside the record
        const long before = file->tell();
        console.clear();

        // The number passed belongs to the record's first line; the report adds the line ends
        // crossed before the fault, here 0 to 3.
        reporter.report_error(ERROR_IN_NUMBER, 1, file.get(), start, c.column, Severity::non_fatal);
        EXPECT_EQ(console.text(), "Line number " + std::to_string(c.line) + " : Error in number.\n" + c.echo + "\n" +
                                      std::string(static_cast<std::size_t>(c.caret - 1), ' ') +
                                      "^\nOffending line skipped\n")
            << c.label;
        // The position must be the one before the report, not the record's start.
        EXPECT_EQ(file->tell(), before) << c.label;
    }
}

TEST_F(ReporterTest, EchoAtTheEndOfTheFileEndsInABlank) {
    test::write_file(dir.file("list"), "bad");
    auto file = test::open_real_text_file(dir.file("list"));
    // Column 0 puts the caret under the first character, as column 1 does.
    reporter.report_error(ERROR_IN_NUMBER, 1, file.get(), 0, 0, Severity::non_fatal);
    EXPECT_EQ(console.text(), "Line number 1 : Error in number.\nbad \n^\nOffending line skipped\n");
}

TEST_F(ReporterTest, WarningOneNeitherSkipsNorRaisesTheExitCode) {
    // Only codes above 3 raise the exit code, and this warning is also reported without "Offending
    // line skipped".
    reporter.report_error(ERROR_INCLUDE_CHARACTER, 0, nullptr, 0, 0, Severity::non_fatal);
    EXPECT_EQ(console.text(), "Warning: unexpected character in I option. Comma assumed.\n");
    EXPECT_EQ(reporter.exit_code(), 0);
}

TEST_F(ReporterTest, ExitCodeOnlyGrows) {
    reporter.raise_exit_code(1);
    reporter.raise_exit_code(5);
    // A lower code after a higher one must change nothing.
    reporter.raise_exit_code(1);
    EXPECT_EQ(reporter.exit_code(), 5);
}

}  // namespace
}  // namespace tallyrun
