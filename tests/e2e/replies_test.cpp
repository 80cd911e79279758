// After the mailing: a round is written, a node's sysop answers one of its
// messages the way the node's system delivers it (a packet for the
// coordinator, tossed by Debian's crashmail into the netmail directory),
// and --replies finds the answer; --remind then mails only the silent.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/crashmail.h"
#include "support/ftn_packet.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

// An hour from now in the FTS-0001 form, as the node's editor dates the
// reply (the program runs with TZ=UTC).
std::string reply_date() {
    // The hour's lead keeps the answer's date later than the start of the round, which runs just
    // before it in each test that calls this. An answer dated before the round would not be
    // counted.
    std::time_t later = std::time(nullptr) + 3600;
    std::tm utc{};
    gmtime_r(&later, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%d %b %y  %H:%M:%S", &utc);
    return text;
}

// Each test gets a fresh working directory with a configuration, texts and a nodelist in place, so
// a test starts with no message and no round recorded. The tests then go through the helpers in
// one order: run() mails the round, toss_reply_of_anna() delivers an answer, and replies_report()
// reads back what the program makes of it.
class RepliesTest : public testing::Test {
protected:
    void SetUp() override {
        // Looked up before anything is written: GTEST_SKIP returns from SetUp, and the test body
        // is then not run at all.
        crashmail = test::find_crashmail();
        if (crashmail.empty()) {
            GTEST_SKIP() << "crashmail is not installed (Debian: apt-get install crashmail); "
                            "the test of answers tossed by a real tosser is skipped";
        }
        // The program writes to netmail, as m= in the configuration says, and the reply's packet
        // is put into inbound, so both must exist before the first run or toss.
        for (const char* folder : {"netmail", "outbound", "inbound", "tmp"}) {
            std::filesystem::create_directory(dir.file(folder));
        }
        test::write_file(dir.file("TALLYRUN.CFG"),
                         "s=2:2801/0.9\r\n+f=Hal_Hostley\r\nm=netmail\r\nn=NODES.001\r\n"
                         "e=-5,PNT?????.TXT\r\n-a\r\nr=Your_points\r\n");
        test::write_file(dir.file("TALLYRUN.MSG"), "Hello %1,\r\n%0");
        // The nodes here have no point list, so the round sends them this text. It differs from
        // REMIND.MIS in its second line, which lets a test tell which of the two a message was
        // made from.
        test::write_file(dir.file("TALLYRUN.MIS"), "Hello %2,\r\nno points of yours?\r\n");
        test::write_file(dir.file("REMIND.MIS"), "Hello %2,\r\nstill waiting for your answer.\r\n");
        // Three entries, but a round writes only two messages: the host is the coordinator who
        // sends them, and nodes 1 and 2 receive them.
        test::write_file(dir.file("NODES.001"),
                         "Host,2801,Net_Fenwick,Fenwick,Hal_Hostley,-Unpublished-,300,CM\r\n"
                         ",1,Attic_BBS,Fenwick,Anna_Ober,-Unpublished-,300,CM\r\n"
                         ",2,Mill_House,Fenwick,Bram_Tolk,-Unpublished-,300,CM\r\n");
    }

    test::BinaryResult run(const std::vector<std::string>& arguments) {
        return test::run_tallyrun_binary(test::BinaryRun{dir.path(), arguments, {}, ""});
    }

    // A set, so that a listing taken earlier can be compared as a whole or asked whether it holds
    // a name.
    std::set<std::string> netmail_names() {
        std::vector<std::string> names = test::message_names(dir.file("netmail"));
        return {names.begin(), names.end()};
    }

    // The MSGID line's text after "MSGID: " of the message to `to`.
    std::string msgid_sent_to(const std::string& to) {
        // Takes the first match in the order of the names. That is unambiguous only while each
        // node has had one message, so call it before a reminder is mailed.
        for (const std::string& name : netmail_names()) {
            auto m = test::parse_stored_message(test::read_file(dir.file("netmail/" + name)));
            if (m && m->to == to) {
                for (const std::string& kludge : test::kludge_lines(m->text)) {
                    if (kludge.starts_with("MSGID: ")) {
                        return kludge.substr(7);
                    }
                }
            }
        }
        // The function must return a string, so it cannot use a fatal assertion. The failure is
        // recorded and the caller goes on with an empty MSGID.
        ADD_FAILURE() << "no message to " << to;
        return {};
    }

    // Anna's system packs her reply for the coordinator, and the
    // coordinator's crashmail tosses it into the netmail directory.
    // Returns the name the tosser gave it.
    std::string toss_reply_of_anna(const std::string& extra_kludges, const std::string& date) {
        // Must be taken before the toss: the tosser picks the file name, and the reply is
        // recognised only as the name that was not there before.
        const std::set<std::string> before = netmail_names();
        test::PackedMessage reply;
        reply.orig_net = 2801;
        reply.orig_node = 1;
        reply.dest_net = 2801;
        reply.dest_node = 0;
        reply.attribute = 0x0001;
        reply.date = date;
        reply.to = "Hal Hostley";
        reply.from = "Anna Ober";
        reply.subject = "Re: Your points";
        // The header fields hold net and node only, so TOPT carries the point, 9, of the sender
        // address 2:2801/0.9. The extra kludges are joined on directly before the body, so each
        // must end with its own \r or it would run into the greeting.
        reply.text = "\x01INTL 2:2801/0 2:2801/1\r\x01TOPT 9\r\x01MSGID: 2:2801/1 0badcafe\r" + extra_kludges +
                     "Hello Hal,\r\rall three are right.\r\r--- \r";
        test::write_file(dir.file("inbound/0001abcd.pkt"),
                         test::write_packet(test::PacketRoute{2, 2801, 1, 2, 2801, 0}, {reply}));

        test::write_crashmail_prefs(dir.path(), "NODE 2:2801/1 \"\" \"\"\n");
        EXPECT_TRUE(test::run_crashmail(crashmail, dir.path(), "TOSS"))
            << test::read_file(dir.file("crashmail.out")) << test::read_file(dir.file("crashmail.log"));
        // What is in the directory now and was not in the earlier listing. Exactly one name is
        // expected; if there is none, the empty string returned lets the caller's ASSERT_FALSE
        // stop the test.
        std::vector<std::string> added;
        for (const std::string& name : netmail_names()) {
            if (!before.contains(name)) {
                added.push_back(name);
            }
        }
        EXPECT_EQ(added.size(), 1u) << test::read_file(dir.file("crashmail.log"));
        return added.empty() ? std::string() : added.front();
    }

    // The report of --replies: what follows the lines of the set-up.
    std::string replies_report(const std::vector<std::string>& words = {"--replies"}) {
        test::BinaryResult replies = run(words);
        EXPECT_EQ(replies.exit_code, 0) << replies.output;
        // Either kind of line may come first, or be absent. npos is the largest size_t, so the
        // minimum picks the one that was found: with no "Answered" line and "No answer" at 240, it
        // is 240. The + 1 drops the newline that was matched. With neither, the whole output is
        // returned and shows up in the failed comparison.
        const std::size_t start = replies.output.find("\nAnswered  ");
        const std::size_t other = replies.output.find("\nNo answer  ");
        const std::size_t at = std::min(start, other);
        return at == std::string::npos ? replies.output : replies.output.substr(at + 1);
    }

    std::string crashmail;
    test::TempDir dir;
};

TEST_F(RepliesTest, AReplyWithItsReplyLineIsFoundAndTheReminderGoesToTheSilentOnly) {
    test::BinaryResult first = run({});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_EQ(netmail_names(), (std::set<std::string>{"2.msg", "3.msg"}));
    // Kept as the baseline: --replies must leave these bytes as they are, and the reminder may
    // only add after them.
    const std::string record = test::read_file(dir.file("TALLYRUN.RND"));
    // The text searched for stops after the address of the MSGID, because the serial behind it is
    // not known beforehand.
    EXPECT_NE(record.find("\tmail\t2.msg\t2:2801/1\tAnna Ober\tno-points\t0\t2:2801/0.9 "), std::string::npos)
        << record;

    // Taken once and reused, since the report repeats the date as text and a second call could
    // fall in the next second.
    const std::string date = reply_date();
    const std::string reply = toss_reply_of_anna("\x01REPLY: " + msgid_sent_to("Anna Ober") + "\r", date);
    ASSERT_FALSE(reply.empty());
    // The tosser kept the line that links the answer.
    const std::string tossed = test::read_file(dir.file("netmail/" + reply));
    // Checked here so that a lost line fails at the toss, and not later as an answer reported
    // "(not linked)".
    ASSERT_NE(tossed.find("\x01REPLY: 2:2801/0.9 "), std::string::npos);

    const std::set<std::string> messages_before = netmail_names();
    EXPECT_EQ(replies_report(), "Answered  2:2801/1  Anna Ober  " + reply + "  " + date +
                                    "\n"
                                    "No answer  2:2801/2  Bram Tolk\n"
                                    "1 of 2 nodes answered.\n");
    // Nothing written, nothing touched.
    EXPECT_EQ(netmail_names(), messages_before);
    EXPECT_EQ(test::read_file(dir.file("TALLYRUN.RND")), record);
    EXPECT_EQ(test::read_file(dir.file("netmail/" + reply)), tossed);

    // The reminder, with a text of its own, goes to Bram alone; Anna is
    // among the excluded, in order with a node excluded by its number
    // alone.
    test::BinaryResult remind = run({"--remind", "-b=REMIND.MIS", "e=5"});
    ASSERT_EQ(remind.exit_code, 0) << remind.output;
    // Node 5 is not in the nodelist, so it shows in this line but does not change who is mailed.
    EXPECT_NE(remind.output.find("\nExcluded from mailing list are: 2:2801/1,5\n"), std::string::npos) << remind.output;
    EXPECT_NE(remind.output.find(".MSG to:  Bram Tolk  "), std::string::npos) << remind.output;
    EXPECT_EQ(remind.output.find(".MSG to:  Anna Ober"), std::string::npos) << remind.output;
    std::vector<std::string> added;
    for (const std::string& name : netmail_names()) {
        if (!messages_before.contains(name)) {
            added.push_back(name);
        }
    }
    // Fatal, because added[0] is read next.
    ASSERT_EQ(added.size(), 1u);
    auto reminder = test::parse_stored_message(test::read_file(dir.file("netmail/" + added[0])));
    ASSERT_TRUE(reminder.has_value());
    EXPECT_EQ(reminder->to, "Bram Tolk");
    EXPECT_TRUE(test::text_after_kludges(reminder->text).starts_with("Hello Bram Tolk,\r\nstill waiting"));
    const std::string after = test::read_file(dir.file("TALLYRUN.RND"));
    // Fatal too: it proves that the file is at least as long as the old record, so the substr
    // below holds just the lines the reminder added.
    ASSERT_TRUE(after.starts_with(record));
    EXPECT_NE(after.substr(record.size()).find("\tremind\t" + added[0] + "\t2:2801/2\tBram Tolk\t"), std::string::npos)
        << after;

    // The reminder's round holds the first one: Anna's answer still counts.
    EXPECT_EQ(replies_report(), "Answered  2:2801/1  Anna Ober  " + reply + "  " + date +
                                    "\n"
                                    "No answer  2:2801/2  Bram Tolk\n"
                                    "1 of 2 nodes answered.\n");
}

// With no REPLY line to tie it to a message of the round, the answer is still counted, but the
// report marks it "(not linked)". The option is also given in capitals and with =all, and the
// report has the same form.
TEST_F(RepliesTest, AReplyWithoutItsReplyLineIsFoundByItsWay) {
    test::BinaryResult first = run({});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    const std::string date = reply_date();
    const std::string reply = toss_reply_of_anna("", date);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(replies_report({"--REPLIES=all"}), "Answered  2:2801/1  Anna Ober  " + reply + "  " + date +
                                                     "  (not linked)\n"
                                                     "No answer  2:2801/2  Bram Tolk\n"
                                                     "1 of 2 nodes answered.\n");
}

// SetUp runs no mailing, so no TALLYRUN.RND exists when the loop starts. Both words must give the
// same error, and --remind must not take the missing record to mean that every node is still
// silent.
TEST_F(RepliesTest, NoRoundRecordedIsAnErrorOfItsOwn) {
    for (const char* word : {"--replies", "--remind"}) {
        test::BinaryResult result = run({word});
        EXPECT_EQ(result.exit_code, 31) << word << result.output;
        EXPECT_NE(result.output.find("No round recorded: TALLYRUN.RND is missing or holds no line of a round.\n"),
                  std::string::npos)
            << result.output;
        EXPECT_TRUE(netmail_names().empty()) << word;
    }
    // A dry run records no round.
    test::BinaryResult dry = run({"--dry-run"});
    // The exit code shows that the dry run went through, so the missing file below is not just the
    // result of a failed run.
    EXPECT_EQ(dry.exit_code, 0) << dry.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("TALLYRUN.RND")));
}

// A record that cannot be written loses no message: the run warns once,
// mails every node and ends with the log's code, 28.
TEST(RoundRecordTest, ARecordThatCannotBeWrittenLosesNoMessage) {
    // A plain TEST with a directory of its own, so it also runs where crashmail is not installed.
    // There is no configuration file; the options are all given on the command line.
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("netmail"));
    // A directory under the record's name makes opening it for writing fail whatever the user's
    // rights, which a read-only file would not do for root.
    std::filesystem::create_directory(dir.file("TALLYRUN.RND"));
    test::write_file(dir.file("TALLYRUN.MSG"), "Hello %1,\r\n%0");
    test::write_file(dir.file("TALLYRUN.MIS"), "Hello %2.\r\n");
    test::write_file(dir.file("NODES.001"),
                     "Host,2801,Net_Fenwick,Fenwick,Hal_Hostley,-Unpublished-,300,CM\r\n"
                     ",1,Attic_BBS,Fenwick,Anna_Ober,-Unpublished-,300,CM\r\n"
                     ",2,Mill_House,Fenwick,Bram_Tolk,-Unpublished-,300,CM\r\n");
    test::BinaryResult result = test::run_tallyrun_binary(
        test::BinaryRun{dir.path(), {"s=2:2801/0", "m=netmail", "n=NODES.001", "-a", "e=-5,PNT?????.TXT"}, {}, ""});
    EXPECT_EQ(result.exit_code, 28) << result.output;
    const std::string warning = "Warning: TALLYRUN.RND cannot be written; this round is not fully recorded.\n";
    const std::size_t at = result.output.find(warning);
    // Fatal, because npos + 1 would wrap to 0 in the search for a second warning, which starts one
    // character after the first.
    ASSERT_NE(at, std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(warning, at + 1), std::string::npos) << result.output;
    EXPECT_EQ(test::message_names(dir.file("netmail")), (std::vector<std::string>{"2.msg", "3.msg"}));
}

}  // namespace
}  // namespace tallyrun
