// The round at its edges, through the built program: a reminder goes only
// to nodes that the round mailed and that have not answered, a record that
// is of no node of the selection reminds nobody, a second mailing the same
// day joins the round, and answers are read as other systems' readers
// write them (TZUTC, INTL:, FMPT:, TOPT:) and tossers leave them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/answer_message.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

const std::string NODELIST =
    "Host,2801,Net_Fenwick,Fenwick,Hal_Hostley,-Unpublished-,300,CM\r\n"
    ",1,Attic_BBS,Fenwick,Anna_Ober,-Unpublished-,300,CM\r\n"
    ",2,Mill_House,Fenwick,Bram_Tolk,-Unpublished-,300,CM\r\n"
    ",3,Old_Barn,Fenwick,Cor_Vink,-Unpublished-,300,CM\r\n"
    ",4,Lock_Keep,Fenwick,Dirk_Stille,-Unpublished-,300,CM\r\n";

// The time `seconds` from now in the FTS-0001 form, on a clock
// `utc_offset_hours` east of UTC.
std::string header_date(long seconds, int utc_offset_hours = 0) {
    std::time_t at = std::time(nullptr) + seconds + utc_offset_hours * 3600L;
    std::tm utc{};
    gmtime_r(&at, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%d %b %y  %H:%M:%S", &utc);
    return text;
}

class RoundEdgesTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.file("netmail"));
        test::write_file(dir.file("TALLYRUN.CFG"),
                         "s=2:2801/0.9\r\n+f=Hal_Hostley\r\nm=netmail\r\nn=NODES.001\r\n"
                         "e=-5,PNT?????.TXT\r\n-a\r\nr=Your_points\r\n");
        test::write_file(dir.file("TALLYRUN.MSG"), "Hello %1,\r\n%0");
        test::write_file(dir.file("TALLYRUN.MIS"), "Hello %2,\r\nno points of yours?\r\n");
        test::write_file(dir.file("NODES.001"), NODELIST);
    }

    test::BinaryResult run(const std::vector<std::string>& arguments) {
        return test::run_tallyrun_binary(test::BinaryRun{dir.path(), arguments, {}, ""});
    }

    // The sysops a run's report lines name, in order.
    static std::vector<std::string> mailed(const test::BinaryResult& result) {
        std::vector<std::string> names;
        for (std::size_t at = result.output.find(".MSG to:  "); at != std::string::npos;
             at = result.output.find(".MSG to:  ", at + 1)) {
            const std::size_t start = at + 10;
            const std::size_t end = result.output.find("  ", start);
            names.push_back(result.output.substr(start, end - start));
        }
        return names;
    }

    // The MSGID (after "MSGID: ") of the last message to `to`.
    std::string msgid_sent_to(const std::string& to) {
        std::string found;
        for (const std::string& name : test::message_names(dir.file("netmail"))) {
            auto m = test::parse_stored_message(test::read_file(dir.file("netmail/" + name)));
            if (m && m->to == to) {
                for (const std::string& kludge : test::kludge_lines(m->text)) {
                    if (kludge.starts_with("MSGID: ")) {
                        found = kludge.substr(7);
                    }
                }
            }
        }
        EXPECT_FALSE(found.empty()) << "no message to " << to;
        return found;
    }

    // A message from node `node` (header origin) to the own node, as the
    // tosser leaves it in the netmail directory.
    void answer(const std::string& name, std::uint16_t node, const std::string& kludges, const std::string& date,
                const std::string& subject = "Re: Your points") {
        test::StoredMessageFile m = test::answer_message(2801, node, kludges + "All fine.\r", subject, date);
        m.attribute = 0x0001;
        test::write_file(dir.file("netmail/" + name), test::stored_message_bytes(m));
    }

    std::string report(const std::vector<std::string>& words = {"--replies"}) {
        test::BinaryResult result = run(words);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        return result.output;
    }

    test::TempDir dir;
};

// A node left out of the round (e=), one new in the nodelist, one that
// answered with a REPLY line and one that answered without (RE: in
// capitals): the reminder mails only the silent node that the round mailed.
TEST_F(RoundEdgesTest, TheReminderMailsOnlyTheSilentNodesThatTheRoundMailed) {
    ASSERT_EQ(mailed(run({"e=2:2801/3"})), (std::vector<std::string>{"Anna Ober", "Bram Tolk", "Dirk Stille"}));
    test::write_file(dir.file("NODES.001"), NODELIST + ",5,New_Mill,Fenwick,Eva_Lind,-Unpublished-,300,CM\r\n");
    answer("20.msg", 1, "\x01INTL 2:2801/0 2:2801/1\r\x01TOPT 9\r\x01REPLY: " + msgid_sent_to("Anna Ober") + "\r",
           header_date(3600));
    answer("21.msg", 2, "\x01INTL 2:2801/0 2:2801/2\r\x01TOPT 9\r", header_date(3600), "RE: Your points");

    test::BinaryResult remind = run({"--remind"});
    ASSERT_EQ(remind.exit_code, 0) << remind.output;
    EXPECT_EQ(mailed(remind), std::vector<std::string>{"Dirk Stille"}) << remind.output;
    EXPECT_NE(remind.output.find("\nExcluded from mailing list are: 2:2801/1,2\n"), std::string::npos) << remind.output;
}

// A round that was stopped after its first message, or whose other lines
// no longer read: only the node it shows mailed is reminded.
TEST_F(RoundEdgesTest, AReminderOfARoundCutShortMailsOnlyWhomItMailed) {
    const struct {
        const char* name;
        std::function<std::string(const std::string& first_line)> rest;
        std::string warning;
    } cases[] = {
        {"stopped after the first message", [](const std::string&) { return std::string(); }, ""},
        {"every other line torn",
         [](const std::string& first) { return first.substr(0, 30) + "\n" + first.substr(10) + "x\t\n"; },
         "Warning: 3 lines of TALLYRUN.RND cannot be read; they are passed over.\n"
         "The first of them is line 2, rejected at column "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.file("netmail"));
        std::filesystem::create_directory(dir.file("netmail"));
        std::filesystem::remove(dir.file("TALLYRUN.RND"));
        ASSERT_EQ(mailed(run({})).size(), 4u);
        const std::string record = test::read_file(dir.file("TALLYRUN.RND"));
        const std::string first = record.substr(0, record.find('\n') + 1);
        test::write_file(dir.file("TALLYRUN.RND"), first + c.rest(first));

        test::BinaryResult remind = run({"--remind"});
        ASSERT_EQ(remind.exit_code, 0) << remind.output;
        EXPECT_EQ(mailed(remind), std::vector<std::string>{"Anna Ober"}) << remind.output;
        if (!c.warning.empty()) {
            EXPECT_NE(remind.output.find(c.warning), std::string::npos) << remind.output;
        }
    }
}

// The record of another net (a copy from elsewhere, another working
// directory): none of its nodes is selected, and the reminder mails
// nobody instead of every node.
TEST_F(RoundEdgesTest, ARecordOfAnotherNetRemindsNobody) {
    ASSERT_EQ(mailed(run({})).size(), 4u);
    std::string record = test::read_file(dir.file("TALLYRUN.RND"));
    for (std::size_t at = record.find("\t2:2801/"); at != std::string::npos; at = record.find("\t2:2801/", at)) {
        record.replace(at, 8, "\t2:5020/");
    }
    test::write_file(dir.file("TALLYRUN.RND"), record);
    const std::vector<std::string> before = test::message_names(dir.file("netmail"));

    test::BinaryResult remind = run({"--remind"});
    EXPECT_EQ(remind.exit_code, 31) << remind.output;
    EXPECT_TRUE(mailed(remind).empty()) << remind.output;
    EXPECT_NE(remind.output.find("None of the 4 nodes of the last round in TALLYRUN.RND is among the nodes this run "
                                 "selects"),
              std::string::npos)
        << remind.output;
    EXPECT_EQ(test::message_names(dir.file("netmail")), before);
}

// A second mailing the same day (a rerun) joins the round: an answer to
// the first mailing's message still counts.
TEST_F(RoundEdgesTest, ASecondMailingTheSameDayJoinsTheRound) {
    ASSERT_EQ(mailed(run({})).size(), 4u);
    const std::string first_msgid = msgid_sent_to("Anna Ober");
    ASSERT_EQ(mailed(run({})).size(), 4u);
    answer("20.msg", 1, "\x01INTL 2:2801/0 2:2801/1\r\x01TOPT 9\r\x01REPLY: " + first_msgid + "\r", header_date(3600),
           "Your points");
    const std::string output = report();
    EXPECT_NE(output.find("Answered  2:2801/1  Anna Ober  20.msg  "), std::string::npos) << output;
    EXPECT_NE(output.find("\n1 of 4 nodes answered.\n"), std::string::npos) << output;
}

// A reader five hours west of UTC dates its answer an hour after the run
// in its own time, four hours before the run's start by the clock of the
// coordinator, and says so in TZUTC: the answer counts, and the reminder
// passes the node over. Without TZUTC the same date is before the round.
TEST_F(RoundEdgesTest, AnAnswerDatedInTheReadersZoneCountsByItsTzutc) {
    ASSERT_EQ(mailed(run({})).size(), 4u);
    const std::string date = header_date(3600, -5);
    answer("20.msg", 2, "\x01INTL 2:2801/0 2:2801/2\r\x01TOPT 9\r\x01TZUTC: -0500\r", date);
    answer("21.msg", 3, "\x01INTL 2:2801/0 2:2801/3\r\x01TOPT 9\r", date);
    const std::string output = report();
    EXPECT_NE(output.find("Answered  2:2801/2  Bram Tolk  20.msg  " + date + "  (not linked)\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("No answer  2:2801/3  Cor Vink\n"), std::string::npos) << output;

    test::BinaryResult remind = run({"--remind"});
    ASSERT_EQ(remind.exit_code, 0) << remind.output;
    EXPECT_EQ(mailed(remind), (std::vector<std::string>{"Anna Ober", "Cor Vink", "Dirk Stille"})) << remind.output;
}

// INTL:, FMPT: and TOPT: as one FTN library writes them: a point's answer
// is its own, not its boss's; an INTL: line gives the way; one of them
// that cannot be read makes the message malformed, with the warning.
TEST_F(RoundEdgesTest, KludgesWrittenWithAColonAreReadAsTheSameLines) {
    ASSERT_EQ(mailed(run({})).size(), 4u);
    const std::string date = header_date(3600);
    answer("20.msg", 1,
           "\x01INTL: 2:2801/0 2:2801/1\r\x01"
           "FMPT: 5\r\x01TOPT: 9\r",
           date);
    answer("21.msg", 77, "\x01INTL: 2:2801/0 2:2801/3\r\x01TOPT: 9\r", date);
    answer("22.msg", 4, "\x01INTL 2:2801/0 2:2801/4\r\x01TOPT: nine\r", date);
    const std::string output = report();
    EXPECT_NE(output.find("No answer  2:2801/1  Anna Ober\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Answered  2:2801/3  Cor Vink  21.msg  " + date + "  (not linked)\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("No answer  2:2801/4  Dirk Stille\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Warning: netmail/22.msg is no readable message; it is not taken for an answer.\n"),
              std::string::npos)
        << output;
}

// A FIFO, a directory and a link that leads nowhere under *.MSG names are
// named, never opened (a FIFO would block the run).
TEST_F(RoundEdgesTest, AMsgNameThatIsNoRegularFileIsNamedAndPassedOver) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("FIFOs and sockets are POSIX's; Wine shows them as files");
    ASSERT_EQ(mailed(run({})).size(), 4u);
    ASSERT_EQ(mkfifo(dir.file("netmail/30.msg").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("netmail/31.MSG"));
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("netmail/32.msg"));
    test::BinaryResult result = test::run_tallyrun_binary(test::BinaryRun{dir.path(), {"--replies"}, {}, "", {}, 30});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    for (const char* name : {"30.msg", "31.MSG", "32.msg"}) {
        EXPECT_NE(result.output.find(std::string("Warning: netmail/") + name +
                                     " is no regular file; it is not taken for an answer.\n"),
                  std::string::npos)
            << result.output;
    }
    EXPECT_NE(result.output.find("\n0 of 4 nodes answered.\n"), std::string::npos) << result.output;
}

// A netmail directory that cannot be listed hides every answer: the
// report ends with error 10 and says why, as the system says it.
TEST_F(RoundEdgesTest, ANetmailDirectoryThatCannotBeListedGivesTheSystemsReason) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("the system's reasons are Windows' own texts");
    ASSERT_EQ(mailed(run({})).size(), 4u);
    std::filesystem::rename(dir.file("netmail"), dir.file("mail-kept"));
    test::write_file(dir.file("netmail"), "a file where the directory was\n");
    test::BinaryResult result = run({"--replies"});
    EXPECT_EQ(result.exit_code, 10) << result.output;
    EXPECT_NE(result.output.find("Can't list the netmail directory netmail/.\nThe system says: Not a directory. The "
                                 "answers are read there, and without them a reminder would go to nodes that did "
                                 "answer: correct m= (option m, or the mailer's configuration), or let the run read "
                                 "the directory.\nProcessing aborted.\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("for write"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace tallyrun
