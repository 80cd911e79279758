// The rounds in a whole run over a small net on a file system in memory:
// the record a run leaves, the report of the answers, and the reminder.
#include "run/round_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/round_record.h"
#include "run/round_words.h"
#include "run/run_sequence.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/made_up_net.h"
#include "support/stored_message_reader.h"

namespace tallyrun {
namespace {

// The modification time given to the files of the net when the fixture puts them down.
constexpr std::int64_t NOW = 1700000000;
const test::MadeUpNet NET{3, {{2, 1}}};  // three messages: 2.msg to 4.msg

struct RoundOnFakeDisk {
    RoundOnFakeDisk() {
        for (const auto& [name, bytes] : test::made_up_net_files(NET)) {
            files.add_file(name, bytes, NOW);
        }
        files.add_directory("netmail");
    }

    // Puts the program name and -a before the test's own words and returns the exit code. The
    // console is cleared first, so its text afterwards is that of the latest run alone.
    int run(std::vector<const char*> words) {
        words.insert(words.begin(), {"tallyrun", "-a"});
        fake.console.clear();
        return run_tallyrun(fake.platform, static_cast<int>(words.size()), words.data());
    }

    // Reads the record back from the disk; a missing file counts as an empty one and gives no
    // lines. Every line must parse, and the text must end with a line end: "ab\ncd" leaves start
    // at 3 while the size is 5, which fails the last check.
    std::vector<RoundLine> record() const {
        std::vector<RoundLine> lines;
        std::string text = files.contents(ROUND_FILE_NAME).value_or("");
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            std::optional<RoundLine> line = parse_round_line(std::string_view(text).substr(start, end - start));
            EXPECT_TRUE(line.has_value()) << text;
            if (line) {
                lines.push_back(*line);
            }
        }
        EXPECT_EQ(start, text.size()) << "a line without its end";
        return lines;
    }

    // Node 2's sysop answers the message of the record line.
    void answer(const RoundLine& line, const std::string& name) {
        test::StoredMessageFile m;
        m.from = "Sysop 2";
        m.to = "Hal Host";
        m.subject = "Re: points";
        m.date = "01 Jan 99  00:00:00";  // before any round: only the link counts
        m.orig_net = 2801;
        m.orig_node = 2;
        m.dest_net = 2801;
        char reply[64];
        std::snprintf(reply, sizeof reply, "\x01REPLY: 2:2801/0.0 %08x\r", static_cast<unsigned>(line.msgid.serial));
        m.text = std::string("\x01INTL 2:2801/0 2:2801/2\r") + reply + "All right.\r";
        files.add_file("netmail/" + name, test::stored_message_bytes(m));
    }

    // Must stand before the platform, which is built on it: members are constructed in the order
    // of their declaration.
    test::FakeFileSystem files;
    test::FakePlatform fake{files};
};

TEST(RoundSteps, ARunRecordsExactlyTheMessagesItPublished) {
    RoundOnFakeDisk r;
    ASSERT_EQ(r.run({}), 0);
    std::vector<RoundLine> lines = r.record();
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RoundLine& line = lines[i];
        EXPECT_EQ(line.file_name, std::to_string(2 + i) + ".msg");
        EXPECT_EQ(line.node, (NodeAddress{2, 2801, static_cast<std::uint16_t>(1 + i)}));
        EXPECT_EQ(line.sysop, "Sysop " + std::to_string(1 + i));
        EXPECT_EQ(line.kind, i == 1 ? POINTS_MESSAGE : NO_POINTS_MESSAGE);
        EXPECT_EQ(line.points, i == 1 ? 1 : 0);
        EXPECT_EQ(line.run_id, 4242u);
        EXPECT_FALSE(line.reminder);
        EXPECT_EQ(line.run_time, lines[0].run_time);
        // The MSGID of the line is the one of the message.
        std::uint32_t serial = 0;
        ASSERT_TRUE(test::mask_date_and_serial(*r.files.contents("netmail/" + line.file_name), serial));
        EXPECT_EQ(line.msgid, (MessageId{{2, 2801, 0, 0}, serial}));
    }

    // A run that ends with an error after two messages has their lines.
    RoundOnFakeDisk failing;
    failing.files.fail_rename_to("netmail/4.msg");
    EXPECT_EQ(failing.run({}), 10);
    EXPECT_EQ(failing.record().size(), 2u);

    // A dry run records nothing.
    RoundOnFakeDisk dry;
    EXPECT_EQ(dry.run({"--dry-run"}), 0);
    EXPECT_FALSE(dry.files.exists(ROUND_FILE_NAME));
}

TEST(RoundSteps, RepliesReportsAndWritesNothing) {
    RoundOnFakeDisk r;
    ASSERT_EQ(r.run({}), 0);
    // Index 1 is the line of node 2, the sysop that answers.
    r.answer(r.record()[1], "9.msg");
    // Counted after the mailing and the answer, so that the comparison below sees only what the
    // report itself does.
    const std::size_t created = r.files.created().size();
    const std::size_t renamed = r.files.renamed().size();
    // The mixed case also checks that the word is matched in any letter case on its way through a
    // whole run.
    EXPECT_EQ(r.run({"--Replies"}), 0);
    EXPECT_TRUE(
        r.fake.console.text().ends_with("Reading config file.\n"
                                        "No answer  2:2801/1  Sysop 1\n"
                                        "Answered  2:2801/2  Sysop 2  9.msg  01 Jan 99  00:00:00\n"
                                        "No answer  2:2801/3  Sysop 3\n"
                                        "1 of 3 nodes answered.\n"))
        << r.fake.console.text();
    EXPECT_EQ(r.files.created().size(), created);
    EXPECT_EQ(r.files.renamed().size(), renamed);
    EXPECT_TRUE(r.files.removed().empty());
}

TEST(RoundSteps, ARemindMailsTheSilentAndIsARoundOfItsOwn) {
    RoundOnFakeDisk r;
    ASSERT_EQ(r.run({}), 0);
    r.answer(r.record()[1], "9.msg");
    // A week later the reminder gets a start time of its own, which the comparison of run times
    // below relies on.
    r.fake.clock.advance(7 * 86400);
    EXPECT_EQ(r.run({"--remind"}), 0);
    const std::string& console = r.fake.console.text();
    EXPECT_NE(console.find("Excluded from mailing list are: 2:2801/2\n"), std::string::npos) << console;
    // Numbers go on after the highest message present, which is the answer in 9.msg, so the two
    // silent nodes get 10 and 11.
    EXPECT_NE(console.find(" 10.MSG to:  Sysop 1 "), std::string::npos) << console;
    EXPECT_NE(console.find(" 11.MSG to:  Sysop 3 "), std::string::npos) << console;
    EXPECT_EQ(console.find("Sysop 2 "), std::string::npos) << console;
    std::vector<RoundLine> lines = r.record();
    // The three lines of the mailing stay and the reminder's two are added behind them, at indexes
    // 3 and 4.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[3].reminder && lines[4].reminder);
    EXPECT_FALSE(lines[3].run_time == lines[0].run_time);
    EXPECT_EQ(lines[4].node, (NodeAddress{2, 2801, 3}));

    // The reminder's round holds the first: the answer still counts, and a
    // second reminder goes to the same two nodes.
    r.fake.clock.advance(7 * 86400);
    EXPECT_EQ(r.run({"--remind"}), 0);
    EXPECT_NE(r.fake.console.text().find("Excluded from mailing list are: 2:2801/2\n"), std::string::npos);
    // Five lines and two more. Had the first answer been lost from sight, node 2 would be mailed
    // as well and the count would be 8.
    EXPECT_EQ(r.record().size(), 7u);
}

TEST(Reruns, ARunThatMailsNodesMailedLatelyIsWarnedAndGoesOn) {
    RoundOnFakeDisk r;
    ASSERT_EQ(r.run({}), 0);
    EXPECT_EQ(r.fake.console.text().find("Warning:"), std::string::npos) << r.fake.console.text();

    const std::string warning = "Warning: 3 of the nodes to mail were mailed 2 minutes ago (TALLYRUN.RND).\n";
    r.fake.clock.advance(150);
    for (const char* word : {"--dry-run", "-a"}) {
        ASSERT_EQ(r.run({word}), 0) << word;
        const std::string& console = r.fake.console.text();
        const std::size_t at = console.find(warning);
        ASSERT_NE(at, std::string::npos) << console;
        EXPECT_LT(at, console.find(".MSG to:")) << "the warning comes before the first message";
    }
    // The real run went on: three more messages; only the nodes to mail
    // count, and the time since the latest run that mailed them.
    EXPECT_EQ(r.record().size(), 6u);
    r.fake.clock.advance(3 * 3600);
    ASSERT_EQ(r.run({"e=2801/1"}), 0);
    EXPECT_NE(r.fake.console.text().find(
                  "Warning: 2 of the nodes to mail were mailed 3 hours ago (TALLYRUN.RND).\n"),
              std::string::npos)
        << r.fake.console.text();
    // A day later it is a new round.
    r.fake.clock.advance(24 * 3600 + 1);
    ASSERT_EQ(r.run({}), 0);
    EXPECT_EQ(r.fake.console.text().find("Warning:"), std::string::npos) << r.fake.console.text();
}

TEST(Reruns, ResumeMailsWhatTheStoppedRunDidNotAndJoinsItsRound) {
    RoundOnFakeDisk r;
    ASSERT_EQ(r.run({}), 0);
    // As if the run had stopped after its first message.
    std::vector<RoundLine> first = r.record();
    r.files.add_file(ROUND_FILE_NAME, round_line_text(first[0]));
    r.fake.clock.advance(60);
    ASSERT_EQ(r.run({"--resume"}), 0);
    const std::string& console = r.fake.console.text();
    EXPECT_NE(console.find("Resuming the run of "), std::string::npos) << console;
    EXPECT_NE(console.find(": the 1 node it mailed is passed over.\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("Sysop 1 "), std::string::npos) << console;
    EXPECT_NE(console.find("  5.MSG to:  Sysop 2 "), std::string::npos) << console;
    EXPECT_NE(console.find("  6.MSG to:  Sysop 3 "), std::string::npos) << console;
    EXPECT_EQ(console.find("Warning:"), std::string::npos) << console;
    std::vector<RoundLine> lines = r.record();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].resumed && lines[2].resumed);
    EXPECT_FALSE(lines[1].reminder);

    // The resumed run is part of the round: --replies sees all three nodes.
    r.answer(lines[1], "9.msg");
    ASSERT_EQ(r.run({"--replies"}), 0);
    EXPECT_TRUE(r.fake.console.text().ends_with("1 of 3 nodes answered.\n")) << r.fake.console.text();

    // A resume of a resumed run goes back to the run first stopped; with
    // every node mailed it says so and mails nothing.
    const std::size_t created = r.files.created().size();
    ASSERT_EQ(r.run({"--resume"}), 0);
    EXPECT_NE(r.fake.console.text().find(": the 3 nodes it mailed are passed over.\n"), std::string::npos);
    EXPECT_NE(r.fake.console.text().find("Nothing to resume: the run of "), std::string::npos)
        << r.fake.console.text();
    EXPECT_EQ(r.files.created().size(), created);
}

TEST(Reruns, ResumeWithoutARecordEndsBeforeAnyMessage) {
    RoundOnFakeDisk r;
    EXPECT_EQ(r.run({"--resume"}), 31);
    EXPECT_NE(r.fake.console.text().find("No round recorded: TALLYRUN.RND is missing or holds no line of a round.\n"
                                         "--resume goes on from the last run"),
              std::string::npos)
        << r.fake.console.text();
    EXPECT_FALSE(r.files.exists("netmail/2.msg"));
}

}  // namespace
}  // namespace tallyrun
