// A real tosser reads our messages as intended: Debian's crashmail scans a
// netmail directory that tallyrun has written, packs the messages for the
// host, and what comes out of its packet is compared with what went in.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/crashmail.h"
#include "support/ftn_packet.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::PackedMessage;
using test::StoredMessageFile;

// A sender name of 40 characters and a subject of more than 71: the tosser
// reads 35 and 71 of them, the lengths of the fields with their NUL.
const std::string SENDER = "Hal Hostley, coordinator of net Fenwick!";
const std::string SUBJECT_START = "Your point segment %l, as the coordinator of net 2801 keeps it on file for";

const std::string POINTS_BODY = "Hello %1,\r\nyour segment reads:\r\n%0-- \r\n%4 at %3\r\n";
const std::string NO_POINTS_BODY = "Hello %2,\r\nwe have no points of yours.\r\n";

class CrashmailTest : public testing::Test {
protected:
    void SetUp() override {
        crashmail = test::find_crashmail();
        if (crashmail.empty()) {
            GTEST_SKIP() << "crashmail is not installed (Debian: apt-get install crashmail); "
                            "the test of a real tosser reading our messages is skipped";
        }
        for (const char* folder : {"netmail", "outbound", "inbound", "tmp", "seg"}) {
            std::filesystem::create_directory(dir.file(folder));
        }
        test::write_file(dir.file("TALLYRUN.MSG"), POINTS_BODY);
        test::write_file(dir.file("TALLYRUN.MIS"), NO_POINTS_BODY);
        test::write_file(dir.file("NODES.001"),
                         "Host,2801,Net_Fenwick,Fenwick,Hal_Hostley,-Unpublished-,300,CM\r\n"
                         ",1,Attic_BBS,Fenwick,Anna_Ober,-Unpublished-,300,CM\r\n"
                         ",2,Mill_House,Fenwick,Bram_Tolk,-Unpublished-,300,CM\r\n");
        test::write_file(dir.file("seg/PNT00001.TXT"),
                         "Boss,2:2801/1\r\n,1,Karel_at_Home,Fenwick,Karel_Ober,-Unpublished-,300,XA\r\n");
        // Older than the five days of e=-5,...: the node is asked.
        test::set_file_time(dir.file("seg/PNT00001.TXT"), static_cast<long long>(std::time(nullptr)) - 10 * 86400);
    }

    // The own address is a point, so that the messages carry FMPT. The
    // run is in segment-file mode unless the mode words say otherwise.
    void run_tallyrun(const std::vector<std::string>& mode = {"e=-5,seg/PNT?????.TXT"}) {
        std::vector<std::string> arguments = {"s=2:2801/0.9", "+f=" + SENDER, "m=netmail",
                                              "n=NODES.001",  "-a",           "r=" + SUBJECT_START};
        arguments.insert(arguments.end(), mode.begin(), mode.end());
        auto result = test::run_tallyrun_binary(test::BinaryRun{dir.path(), arguments, {}, ""});
        ASSERT_EQ(result.exit_code, 0) << result.output;
    }

    // What tallyrun wrote, by to name, read before the tosser marks the
    // messages sent.
    std::map<std::string, StoredMessageFile> written_messages() {
        std::map<std::string, StoredMessageFile> written;
        for (const std::string& name : test::message_names(dir.file("netmail"))) {
            std::optional<StoredMessageFile> m =
                test::parse_stored_message(test::read_file(dir.file("netmail/" + name)));
            EXPECT_TRUE(m.has_value()) << name;
            if (m) {
                written[m->to] = *m;
            }
        }
        return written;
    }

    // Scans the netmail area and packs its messages for the host 2:2801/0.
    void run_crashmail() {
        test::write_crashmail_prefs(dir.path(),
                                    "NODE 2:2801/0 \"\" \"\" PACKNETMAIL\n"
                                    "ROUTE \"2:2801/*.*\" \"2:2801/0\" 2:2801/0.9\n");
        ASSERT_TRUE(test::run_crashmail(crashmail, dir.path(), "SCAN"))
            << test::read_file(dir.file("crashmail.out")) << test::read_file(dir.file("crashmail.log"));
    }

    // Every packed message of every packet in the outbound, by to name.
    std::map<std::string, PackedMessage> packed_messages() {
        std::map<std::string, PackedMessage> found;
        for (const std::string& name : test::file_names(dir.file("outbound"))) {
            if (!name.ends_with(".pkt")) {
                continue;
            }
            std::string error;
            std::optional<test::Packet> packet =
                test::read_packet(test::read_file(dir.file("outbound/" + name)), error);
            EXPECT_TRUE(packet.has_value()) << name << ": " << error;
            if (!packet) {
                continue;
            }
            EXPECT_EQ(packet->header.dest_net, 2801);
            EXPECT_EQ(packet->header.dest_node, 0);
            for (PackedMessage& m : packet->messages) {
                found[m.to] = m;
            }
        }
        return found;
    }

    std::string crashmail;
    test::TempDir dir;
};

TEST_F(CrashmailTest, PacksOurMessagesAsWritten) {
    run_tallyrun();
    std::map<std::string, StoredMessageFile> written = written_messages();
    ASSERT_EQ(written.size(), 2u);
    run_crashmail();
    std::map<std::string, PackedMessage> packed = packed_messages();
    ASSERT_EQ(packed.size(), 2u) << test::read_file(dir.file("crashmail.log"));

    const std::string subject = "Your point segment PNT00001.TXT, as the coordinator of net 2801 keeps it on file for";
    struct Expected {
        std::string to;
        std::uint16_t node;
        std::string subject;
        std::string body;
    } expected[] = {
        {"Anna Ober", 1, subject.substr(0, 71),
         "Hello Anna,\r\nyour segment reads:\r\nBoss,2:2801/1\n\r"
         ",1,Karel_at_Home,Fenwick,Karel_Ober,-Unpublished-,300,XA\n\r-- \r\nHal Hostley, coordinator of net Fenwick! "
         "at "
         "2:2801/0.9\r\n"},
        {"Bram Tolk", 2,
         std::string("Your point segment PNT00002.TXT, as the coordinator of net 2801 keeps it on file for")
             .substr(0, 71),
         "Hello Bram Tolk,\r\nwe have no points of yours.\r\n"},
    };
    for (const Expected& e : expected) {
        ASSERT_EQ(packed.count(e.to), 1u) << e.to;
        const PackedMessage& m = packed[e.to];
        const StoredMessageFile& stored = written[e.to];
        EXPECT_EQ(m.from, SENDER.substr(0, 35)) << e.to;
        EXPECT_EQ(m.subject, e.subject) << e.to;
        EXPECT_EQ(m.orig_net, 2801) << e.to;
        EXPECT_EQ(m.orig_node, 0) << e.to;
        EXPECT_EQ(m.dest_net, 2801) << e.to;
        EXPECT_EQ(m.dest_node, e.node) << e.to;

        // The tosser keeps our text whole and only adds its own lines.
        EXPECT_TRUE(m.text.starts_with(stored.text)) << e.to << "\n" << m.text;
        std::vector<std::string> kludges = test::kludge_lines(m.text);
        ASSERT_GE(kludges.size(), 5u) << e.to;
        EXPECT_EQ(kludges[0], "INTL 2:2801/" + std::to_string(e.node) + " 2:2801/0") << e.to;
        EXPECT_EQ(kludges[1], "FMPT 9") << e.to;
        EXPECT_TRUE(kludges[2].starts_with("MSGID: 2:2801/0.9 ")) << kludges[2];
        EXPECT_EQ(kludges[2], test::kludge_lines(stored.text).at(2)) << e.to;
        EXPECT_EQ(kludges[3], "TZUTC: 0000") << e.to;  // the program runs with TZ=UTC
        EXPECT_EQ(kludges[4], "PID: Tallyrun 1.0c 2000-05-02") << e.to;
        EXPECT_TRUE(test::text_after_kludges(m.text).starts_with(e.body)) << e.to << "\n" << m.text;
    }
    EXPECT_NE(test::kludge_lines(packed["Anna Ober"].text)[2], test::kludge_lines(packed["Bram Tolk"].text)[2]);
}

// A body in UTF-8: the tosser reads the CHRS line that tallyrun adds, and
// the TZUTC line, as kludges like the others, and the text after them
// begins with the body's own first line.
TEST_F(CrashmailTest, ReadsTheCharacterSetAndTheOffsetAsKludges) {
    const std::string greeting = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 %1,\r\n";  // "Привет"
    test::write_file(dir.file("TALLYRUN.MSG"), greeting + "%0-- \r\n");
    run_tallyrun();
    std::map<std::string, StoredMessageFile> written = written_messages();
    ASSERT_EQ(written.count("Anna Ober"), 1u);
    run_crashmail();
    std::map<std::string, PackedMessage> packed = packed_messages();
    ASSERT_EQ(packed.count("Anna Ober"), 1u) << test::read_file(dir.file("crashmail.log"));
    const PackedMessage& m = packed["Anna Ober"];
    EXPECT_TRUE(m.text.starts_with(written["Anna Ober"].text)) << m.text;
    const std::vector<std::string> kludges = test::kludge_lines(m.text);
    ASSERT_GE(kludges.size(), 6u) << m.text;
    EXPECT_EQ(kludges[3], "TZUTC: 0000");
    EXPECT_EQ(kludges[4], "PID: Tallyrun 1.0c 2000-05-02");
    EXPECT_EQ(kludges[5], "CHRS: UTF-8 4");
    EXPECT_TRUE(
        test::text_after_kludges(m.text).starts_with("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 Anna,\r\n"))
        << m.text;
    // The no-points message is ASCII: no CHRS line.
    ASSERT_EQ(packed.count("Bram Tolk"), 1u);
    for (const std::string& line : test::kludge_lines(packed["Bram Tolk"].text)) {
        EXPECT_FALSE(line.starts_with("CHRS")) << line;
    }
}

// Pointlist mode with a pointlist in the nodelist format (Boss layout):
// the tosser packs the point lines that tallyrun made of its Boss and
// Point lines as it packs any other message.
TEST_F(CrashmailTest, PacksTheMessagesOfANodelistFormPointlist) {
    test::write_file(dir.file("POINTS.PVT"),
                     ";\r\n; Points of net 2801\r\n;\r\nBoss,2:2801/1\r\n"
                     "Point,2,Mill_Point,Fenwick,Lotte_Ober,-Unpublished-,300,XA\r\n"
                     "Point,1,Karel_at_Home,Fenwick,Karel_Ober,-Unpublished-,300,XA\r\n\x1A");
    run_tallyrun({"p=POINTS.PVT"});
    std::map<std::string, StoredMessageFile> written = written_messages();
    ASSERT_EQ(written.size(), 2u);
    run_crashmail();
    std::map<std::string, PackedMessage> packed = packed_messages();
    ASSERT_EQ(packed.size(), 2u) << test::read_file(dir.file("crashmail.log"));

    const std::string points =
        "Hello Anna,\r\nyour segment reads:\r\n"
        "Karel Ober                                   2:2801/1.1\r\n"
        "Lotte Ober                                   2:2801/1.2\r\n"
        "-- \r\nHal Hostley, coordinator of net Fenwick! at 2:2801/0.9\r\n";
    const std::string no_points = "Hello Bram Tolk,\r\nwe have no points of yours.\r\n";
    for (const auto& [to, node, body] :
         {std::tuple{std::string("Anna Ober"), 1, points}, std::tuple{std::string("Bram Tolk"), 2, no_points}}) {
        ASSERT_EQ(packed.count(to), 1u) << to;
        const PackedMessage& m = packed[to];
        EXPECT_EQ(m.dest_net, 2801) << to;
        EXPECT_EQ(m.dest_node, node) << to;
        EXPECT_TRUE(m.text.starts_with(written[to].text)) << to << "\n" << m.text;
        EXPECT_EQ(test::kludge_lines(m.text).at(0), "INTL 2:2801/" + std::to_string(node) + " 2:2801/0") << to;
        EXPECT_TRUE(test::text_after_kludges(m.text).starts_with(body)) << to << "\n" << m.text;
    }
}

}  // namespace
}  // namespace tallyrun
