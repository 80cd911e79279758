// The answers to a round: which round the record gives, which message
// answers which node, and what is no answer.
#include "run/round_answers.h"

#include <gtest/gtest.h>

#include <cinttypes>

#include "common/calendar.h"
#include "common/reporter.h"
#include "message/round_record.h"
#include "support/answer_message.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/stored_message_reader.h"

namespace tallyrun {
namespace {

// The point number matters: a message without a REPLY link counts only when it is addressed to
// this exact point.
const FtnAddress OWN{2, 2801, 0, 9};

std::string line(const char* time, std::uint32_t run, bool reminder, int number, std::uint16_t node, const char* sysop,
                 std::uint32_t serial) {
    RoundLine l;
    std::sscanf(time, "%d-%d-%d %d:%d:%d", &l.run_time.year, &l.run_time.month, &l.run_time.day, &l.run_time.hour,
                &l.run_time.minute, &l.run_time.second);
    l.run_id = run;
    l.reminder = reminder;
    l.file_name = std::to_string(number) + ".msg";
    l.node = NodeAddress{2, 2801, node};
    l.sysop = sysop;
    l.msgid = MessageId{OWN, serial};
    return round_line_text(l);
}

// A message from net 2801 node `from` to the own node (point 9 by TOPT).
std::string reply(std::uint16_t from, const std::string& kludges, const std::string& subject = "Re: your points",
                  const std::string& date = "27 Dec 26  10:11:12") {
    return test::stored_message_bytes(test::answer_message(2801, from, kludges + "Fine.\r", subject, date));
}

// A message without INTL from node `from` of net `net` to the own node,
// the zone the own one.
std::string from_net(std::uint16_t net, std::uint16_t from, const std::string& kludges) {
    return test::stored_message_bytes(test::answer_message(net, from, kludges + "Fine.\r"));
}

// INTL names the destination first and the origin second; TOPT then adds point 9 to the
// destination, which makes it equal to OWN.
std::string intl(std::uint16_t from) { return "\x01INTL 2:2801/0 2:2801/" + std::to_string(from) + "\r\x01TOPT 9\r"; }

// The serial is written as eight hex digits, so 0x100 becomes "00000100" after the address of OWN.
std::string reply_to(std::uint32_t serial) {
    char text[64];
    std::snprintf(text, sizeof text, "\x01REPLY: 2:2801/0.9 %08" PRIx32 "\r", serial);
    return text;
}

struct AnswersFixture {
    test::FakeFileSystem files;
    test::FakeConsole console;
    test::FakeClock clock;
    Reporter reporter{console, clock};

    // A directory that cannot be listed is fatal to the search, so one exists even in tests that
    // put no message in it.
    AnswersFixture() { files.add_directory("netmail"); }

    // The report's lines as the console is handed them.
    std::vector<std::string> report(RoundScope scope = RoundScope::last) {
        std::vector<std::string> lines;
        write_replies_report(find_round_answers(files, reporter, ROUND_FILE_NAME, "netmail/", OWN, scope, zone),
                             [&](std::string_view line) { lines.emplace_back(line); });
        return lines;
    }

    // The runs' starts are local times five hours east of UTC.
    struct FixedZone final : LocalZone {
        std::int64_t utc_seconds_of(const LocalTime& local) const override {
            return calendar_seconds(local) - 5 * 3600;
        }
    } zone;
};

// Two nodes mailed on 20 December; 1 and 3 answer, 2 does not.
const std::string ROUND = line("2026-12-20 09:00:00", 50, false, 2, 1, "Anna Ober", 0x100) +
                          line("2026-12-20 09:00:00", 50, false, 3, 2, "Bram Tolk", 0x101) +
                          line("2026-12-20 09:00:00", 50, false, 4, 3, "Cor Vink", 0x102);

// Node 5 is not in the round, yet its 9.msg answers for node 1 because serial 0x100 was sent
// there: the link decides, not the sender. Node 3 is matched by its address, the "Re:" subject and
// a date after the mailing.
TEST(RoundAnswers, LinkedAndUnlinkedAnswersSortedByAddress) {
    AnswersFixture f;
    f.files.add_file("TALLYRUN.RND", ROUND);
    f.files.add_file("netmail/17.MSG", reply(3, intl(3), "Re: points"));     // no REPLY: not linked
    f.files.add_file("netmail/9.msg", reply(5, intl(5) + reply_to(0x100)));  // linked, whoever sent it
    f.files.add_file("netmail/12.msg", reply(1, intl(1), "Re: x"));          // a linked one comes first
    EXPECT_EQ(f.report(), (std::vector<std::string>{
                              "Answered  2:2801/1  Anna Ober  9.msg  27 Dec 26  10:11:12\n",
                              "No answer  2:2801/2  Bram Tolk\n",
                              "Answered  2:2801/3  Cor Vink  17.MSG  27 Dec 26  10:11:12  (not linked)\n",
                              "2 of 3 nodes answered.\n",
                          }));
    EXPECT_EQ(f.console.text(), "");
}

TEST(RoundAnswers, WhatIsNoAnswer) {
    const struct {
        const char* why;
        std::string message;
    } cases[] = {
        {"a REPLY to a MSGID the round did not send", reply(2, intl(2) + reply_to(0x999), "no re")},
        {"a subject without Re:", reply(2, intl(2), "Your points")},
        {"dated before the round", reply(2, intl(2), "Re: x", "19 Dec 26  23:59:59")},
        {"an undated message", reply(2, intl(2), "Re: x", "someday")},
        {"from a point of the node", reply(2,
                                           intl(2) + "\x01"
                                                     "FMPT 3\r",
                                           "Re: x")},
        {"from another zone", reply(2, "\x01INTL 2:2801/0 3:2801/2\r\x01TOPT 9\r", "Re: x")},
        {"to another point of the own node", reply(2, "\x01INTL 2:2801/0 2:2801/2\r", "Re: x")},
        {"our own message to the node", reply(0,
                                              "\x01INTL 2:2801/2 2:2801/0\r\x01"
                                              "FMPT 9\r",
                                              "Re: x")},
        {"from a point of the node, FMPT written with a colon", reply(2,
                                                                      intl(2) + "\x01"
                                                                                "FMPT: 3\r",
                                                                      "Re: x")},
        // Without INTL the header's origin net is the sender's: this is
        // 2:2802/2, whose net is not the destination's.
        {"node 2 of another net, without INTL", from_net(2802, 2, "\x01TOPT 9\r")},
        // The round started 04:00 UTC (09:00 five hours east of UTC).
        {"without TZUTC, dated before the round's local start", reply(2, intl(2), "Re: x", "20 Dec 26  08:59:59")},
        {"after the round by its header, before it in UTC (TZUTC)",
         reply(2, intl(2) + "\x01TZUTC: 1000\r", "Re: x", "20 Dec 26  13:59:59")},
    };
    for (const auto& c : cases) {
        AnswersFixture f;
        f.files.add_file("TALLYRUN.RND", ROUND);
        f.files.add_file("netmail/20.msg", c.message);
        EXPECT_EQ(f.report().at(1), "No answer  2:2801/2  Bram Tolk\n") << c.why;
    }
}

// Answers as the readers of other systems write them: each gives Bram's
// answer, not linked unless it says so.
TEST(RoundAnswers, WhatIsAnAnswer) {
    const std::string not_linked = "Answered  2:2801/2  Bram Tolk  20.msg  27 Dec 26  10:11:12  (not linked)\n";
    const struct {
        const char* why;
        std::string message;
        std::string bram;
    } cases[] = {
        {"Re: in capitals", reply(2, intl(2), "RE: your points"), not_linked},
        {"re: in lower case", reply(2, intl(2), "re: your points"), not_linked},
        {"a REPLY line after a line ended by CR alone", reply(2, intl(2) + "Hi\r" + reply_to(0x101), "no re"),
         "Answered  2:2801/2  Bram Tolk  20.msg  27 Dec 26  10:11:12\n"},
        {"a REPLY line after a line ended by LF alone", reply(2, intl(2) + "Hi\n" + reply_to(0x101), "no re"),
         "Answered  2:2801/2  Bram Tolk  20.msg  27 Dec 26  10:11:12\n"},
        {"INTL and TOPT written with a colon", from_net(2801, 99, "\x01INTL: 2:2801/0 2:2801/2\r\x01TOPT: 9\r"),
         not_linked},
        {"node 2 of the net, without INTL", from_net(2801, 2, "\x01TOPT 9\r"), not_linked},
        {"before the round by its header, after it in UTC (TZUTC)",
         reply(2, intl(2) + "\x01TZUTC: -0500\r", "Re: x", "19 Dec 26  23:00:00"),
         "Answered  2:2801/2  Bram Tolk  20.msg  19 Dec 26  23:00:00  (not linked)\n"},
    };
    for (const auto& c : cases) {
        AnswersFixture f;
        f.files.add_file("TALLYRUN.RND", ROUND);
        f.files.add_file("netmail/20.msg", c.message);
        EXPECT_EQ(f.report().at(1), c.bram) << c.why;
        EXPECT_EQ(f.console.text(), "") << c.why;
    }
    // A line of those that cannot be read makes the message malformed.
    AnswersFixture f;
    f.files.add_file("TALLYRUN.RND", ROUND);
    f.files.add_file("netmail/20.msg", reply(2, "\x01INTL: 2:2801/0 2:2801/2\r\x01TOPT: nine\r", "Re: x"));
    EXPECT_EQ(f.report().at(1), "No answer  2:2801/2  Bram Tolk\n");
    EXPECT_EQ(f.console.text(), "Warning: netmail/20.msg is no readable message; it is not taken for an answer.\n");
}

// A mailing within 24 hours of the round's last run belongs to the round,
// so an answer to the message of either counts; one later starts a round.
TEST(RoundAnswers, AMailingWithinADayOfTheRoundJoinsIt) {
    const struct {
        const char* when;
        bool joins;
    } cases[] = {
        {"2026-12-20 15:00:00", true},
        {"2026-12-21 09:00:00", true},
        {"2026-12-21 09:00:01", false},
    };
    for (const auto& c : cases) {
        AnswersFixture f;
        f.files.add_file("TALLYRUN.RND", ROUND + line(c.when, 51, false, 9, 2, "Bram Tolk", 0x500));
        f.files.add_file("netmail/20.msg", reply(1, intl(1) + reply_to(0x100), "no re"));  // to the first
        const std::vector<std::string> report = f.report();
        EXPECT_EQ(report.front(), c.joins ? "Answered  2:2801/1  Anna Ober  20.msg  27 Dec 26  10:11:12\n"
                                          : "No answer  2:2801/2  Bram Tolk\n")
            << c.when;
        EXPECT_EQ(report.size(), c.joins ? 4u : 2u) << c.when;
    }
}

TEST(RoundAnswers, AMalformedMessageIsWarnedOfAndNoAnswer) {
    AnswersFixture f;
    f.files.add_file("TALLYRUN.RND", ROUND);
    f.files.add_file("netmail/20.msg", reply(2, reply_to(0x101)).substr(0, 100));
    f.files.add_file("netmail/21.msg", reply(2, "\x01INTL 2:2801/0\r" + reply_to(0x101)));
    f.files.add_file("netmail/22.msg", reply(2, reply_to(0x101)));
    f.files.set_reads("netmail/22.msg", test::FakeFileSystem::Reads{0, 1, std::nullopt});
    f.files.add_directory("netmail/23.msg");
    f.files.add_file("netmail/24.txt", "not a message");
    EXPECT_EQ(f.report().back(), "0 of 3 nodes answered.\n");
    EXPECT_EQ(f.console.text(),
              "Warning: netmail/20.msg is no readable message; it is not taken for an answer.\n"
              "Warning: netmail/21.msg is no readable message; it is not taken for an answer.\n"
              "Warning: netmail/22.msg cannot be read; it is not taken for an answer.\n"
              "Warning: netmail/23.msg is no regular file; it is not taken for an answer.\n");
}

TEST(RoundAnswers, TheLastRoundReachesBackThroughItsReminders) {
    // An old round, the mailing of 20 December and its two reminders; a
    // line that cannot be read is passed over.
    const std::string record = line("2026-11-01 09:00:00", 40, false, 30, 7, "Old Node", 0x10) + ROUND +
                               "a line of no round\n" +
                               line("2026-12-27 09:00:00", 60, true, 5, 2, "Bram Tolk", 0x200) +
                               line("2026-12-27 09:00:00", 60, true, 6, 3, "Cor Vink", 0x201) +
                               line("2027-01-03 09:00:00", 61, true, 7, 3, "Cor Vink", 0x300);
    AnswersFixture f;
    f.files.add_file("TALLYRUN.RND", record);
    f.files.add_file("netmail/40.msg", reply(2, intl(2) + reply_to(0x200)));  // to the first reminder
    f.files.add_file("netmail/41.msg", reply(7, intl(7) + reply_to(0x10)));   // to the old round
    // After the mailing, before the reminders: the round first mailed Cor
    // on 20 December.
    f.files.add_file("netmail/42.msg", reply(3, intl(3), "Re: x", "22 Dec 26  10:00:00"));
    EXPECT_EQ(f.report(), (std::vector<std::string>{
                              "No answer  2:2801/1  Anna Ober\n",
                              "Answered  2:2801/2  Bram Tolk  40.msg  27 Dec 26  10:11:12\n",
                              "Answered  2:2801/3  Cor Vink  42.msg  22 Dec 26  10:00:00  (not linked)\n",
                              "2 of 3 nodes answered.\n",
                          }));
    EXPECT_EQ(f.console.text(),
              "Warning: 1 lines of TALLYRUN.RND cannot be read; they are passed over.\n"
              "It is line 5, rejected at column 1 (the run's date and time).\n");
    EXPECT_EQ(f.report(RoundScope::every).front(), "No answer  2:2801/1  Anna Ober\n");
    EXPECT_EQ(f.report(RoundScope::every).at(3), "Answered  2:2801/7  Old Node  41.msg  27 Dec 26  10:11:12\n");

    // A line of the mailing that comes after a later round's (a run still
    // appending when the next began) is none of the later round's.
    AnswersFixture late;
    late.files.add_file("TALLYRUN.RND", ROUND + line("2027-02-01 09:00:00", 70, false, 8, 1, "Anna Ober", 0x400) +
                                            line("2026-12-20 09:00:00", 50, false, 5, 4, "Dirk Stille", 0x103));
    EXPECT_EQ(late.report(),
              (std::vector<std::string>{"No answer  2:2801/1  Anna Ober\n", "0 of 1 nodes answered.\n"}));

    // A plain run after the reminders starts a round of its own.
    f.files.add_file("tallyrun.rnd", record + line("2027-02-01 09:00:00", 70, false, 8, 1, "Anna Ober", 0x400));
    f.files.remove("TALLYRUN.RND");
    EXPECT_EQ(f.report(), (std::vector<std::string>{"No answer  2:2801/1  Anna Ober\n", "0 of 1 nodes answered.\n"}));
}

TEST(RoundAnswers, NoRoundToLookAtEndsWithItsOwnCode) {
    const struct {
        const char* why;
        std::function<void(test::FakeFileSystem&)> set_up;
        std::string said;
    } cases[] = {
        {"missing", [](test::FakeFileSystem&) {}, ""},
        {"empty", [](test::FakeFileSystem& fs) { fs.add_file("TALLYRUN.RND", ""); }, ""},
        {"no line of a round", [](test::FakeFileSystem& fs) { fs.add_file("TALLYRUN.RND", "x\ny\n"); },
         "Warning: 2 lines of TALLYRUN.RND cannot be read; they are passed over.\n"
         "The first of them is line 1, rejected at column 1 (the run's date and time).\n"},
        {"a line longer than any a run writes",
         [](test::FakeFileSystem& fs) { fs.add_file("TALLYRUN.RND", std::string(5000, '2') + "\n"); },
         "Warning: 1 lines of TALLYRUN.RND cannot be read; they are passed over.\n"
         "It is line 1, rejected: it is longer than any line a run writes.\n"},
        {"a directory", [](test::FakeFileSystem& fs) { fs.add_directory("TALLYRUN.RND"); },
         "TALLYRUN.RND cannot be read.\n"},
        {"a failed read",
         [](test::FakeFileSystem& fs) {
             fs.add_file("TALLYRUN.RND", ROUND);
             fs.set_reads("TALLYRUN.RND", test::FakeFileSystem::Reads{0, 1, std::nullopt});
         },
         "TALLYRUN.RND cannot be read.\n"},
    };
    for (const auto& c : cases) {
        AnswersFixture f;
        c.set_up(f.files);
        EXPECT_EQ(test::fatal_code([&] { f.report(); }), ERROR_NO_ROUND_RECORDED) << c.why;
        EXPECT_EQ(f.console.text(),
                  c.said + error_text(ERROR_NO_ROUND_RECORDED) +
                      "\nThe record is kept in the current directory by every real run (a dry run writes none): "
                      "give --replies or --remind in the directory of TALLYRUN.CFG where the round was mailed, "
                      "after it.\nProcessing aborted.\n")
            << c.why;
    }
    // A netmail directory that cannot be listed hides every answer.
    AnswersFixture f;
    f.files.add_file("TALLYRUN.RND", ROUND);
    f.files.make_unreadable("netmail");
    EXPECT_EQ(test::fatal_code([&] { f.report(); }), ERROR_MESSAGE_WRITE);
    // It is read, not written: the error says so, and what to change.
    EXPECT_EQ(f.console.text(),
              "Can't list the netmail directory netmail/.\nIt cannot be read to its end. The answers are read "
              "there, and without them a reminder would go to nodes that did answer: correct m= (option m, or the "
              "mailer's configuration), or let the run read the directory.\n"
              "Processing aborted.\n");
}

}  // namespace
}  // namespace tallyrun
