/*
 * Sends walk messages on an in-memory file system and checks what each leaves behind: the report
 * line on the fake console, the stored file in netmail and the counters. A fresh MessageWalk
 * starts the numbering again, so its first message begins as number 2. If another program takes
 * that number meanwhile, the message gets a later one, and the counters move past the number it
 * really got. The note on written messages is read from the same counters.
 */
#include "walk/walk_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/fake_file_system.h"
#include "support/walk_fixture.h"
#include "walk/walk_common.h"

namespace tallyrun {
namespace {

// A walk's writer on the in-memory file system, its first number taken.
struct MessageWalk {
    // The counters are started last, once the directory, settings and texts are in place. With
    // netmail empty, the first message is then 2.MSG.
    MessageWalk() {
        files.add_directory("netmail");
        Settings& s = setup.settings;
        s.netmail_dir = "netmail/";
        s.own_address = {2, 2800, 0, 0};
        s.own_address_text = "2:2800/0";
        s.subject = "Points of %Z:%N/%F";
        setup.texts.sender_name = "Tallyrun";
        setup.texts.points_body = "Points:\r\n%0End\r\n";
        setup.texts.no_points_body = "No points here.\r\n";
        start_walk_counters(setup.walk());
    }

    // A function that returns a value cannot use ASSERT_TRUE, so a missing or unreadable file is
    // reported and an empty message stands in for it.
    std::string text_of(int number) {
        std::optional<std::string> bytes = files.contents("netmail/" + std::to_string(number) + ".msg");
        EXPECT_TRUE(bytes.has_value()) << number << ".msg is missing";
        std::optional<test::StoredMessageFile> parsed = test::parse_stored_message(bytes.value_or(""));
        EXPECT_TRUE(parsed.has_value()) << number << ".msg is no stored message";
        return test::text_after_kludges(parsed.value_or(test::StoredMessageFile{}).text);
    }

    // The order matters: members are built in the order they are declared, and each of these is
    // built from the one before it.
    test::FakeFileSystem files;
    test::FakePlatform fake{files};
    test::WalkSetup setup{fake};
};

// The number fills the first three columns, which lets a test for another number replace just
// those.
const std::string ANN = "  2.MSG to:  Ann Ek" + std::string(21, ' ') + "(2:2801/1)" + std::string(7, ' ');

TEST(WalkMessage, EndsTheReportLineWithTheCountPartAsked) {
    struct Case {
        const char* what;
        MessageKind kind;
        ReportedCount count;
        bool writes_lines;
        std::string report;
        std::string text;
    } cases[] = {
        {"the walk's lines and their points", POINTS_MESSAGE, ReportedCount::points, true, ANN + "  3 points.\n",
         "Points:\r\npoint lines\r\nEnd\r\n"},
        {"a message without lines of the walk", NO_POINTS_MESSAGE, ReportedCount::points, false, ANN + "  0 points.\n",
         "No points here.\r\n"},
        {"the no-points message of the pointlist walk", NO_POINTS_MESSAGE, ReportedCount::no_points, false,
         ANN + " No points.\n", "No points here.\r\n"},
    };
    for (const Case& c : cases) {
        MessageWalk w;
        WalkMessage message({"Ann Ek", {2, 2801, 1}}, c.kind);
        message.count = c.count;
        // Left empty, this converts to a WriteLines that is false. It must be a named variable
        // that outlives the call, because WriteLines only points to it.
        std::function<int()> write_lines;
        if (c.writes_lines) {
            // The one line written lands where %0 stands in the body. The 3 returned does not
            // match that line, so the report shows that the count is the callable's answer.
            write_lines = [&] {
                w.setup.writer.write_message_text("point lines\r\n");
                return 3;
            };
        }
        send_walk_message(w.setup.walk(), message, write_lines);
        EXPECT_EQ(w.fake.console.text(), c.report) << c.what;
        EXPECT_EQ(w.text_of(2), c.text) << c.what;
        EXPECT_EQ(w.setup.counters.message_number, 3) << c.what;
    }
}

TEST(WalkMessage, ReportsTheNumberTheMessageGotAndMovesPastIt) {
    MessageWalk w;
    const WalkMessage message({"Ann Ek", {2, 2801, 1}}, POINTS_MESSAGE);
    // The message began as number 2, and finds it taken when it is finished. No lines are written,
    // so %0 leaves nothing in the text, yet the report still shows the 1 returned.
    send_walk_message(w.setup.walk(), message, [&] {
        w.files.add_file("netmail/2.msg", "another program's");  // taken while the message is written
        return 1;
    });
    EXPECT_EQ(w.fake.console.text(), "  3" + ANN.substr(3) + "  1 points.\n");
    EXPECT_EQ(w.files.contents("netmail/2.msg"), "another program's");
    EXPECT_EQ(w.text_of(3), "Points:\r\nEnd\r\n");
    EXPECT_EQ(w.setup.counters.message_number, 4);
}

TEST(WalkMessage, KeepsWhichMessagesItWroteForARunThatEndsAfterThem) {
    MessageWalk w;
    EXPECT_EQ(written_messages_note(w.setup.counters), "");
    send_walk_message(w.setup.walk(), WalkMessage({"Ann Ek", {2, 2801, 1}}, NO_POINTS_MESSAGE), nullptr);
    EXPECT_EQ(written_messages_note(w.setup.counters),
              "Written before the run ended: 1 message, 2.MSG (their lines are above); tallyrun --resume, with the "
              "same settings, mails the nodes not mailed yet.");
    // Number 3 is taken by another program meanwhile: the range runs over it.
    w.files.add_file("netmail/3.msg", "a tosser's");
    send_walk_message(w.setup.walk(), WalkMessage({"Bo Berg", {2, 2801, 2}}, NO_POINTS_MESSAGE), nullptr);
    // Two messages were written although 2 to 4 spans three numbers, so the count cannot be
    // derived from the range.
    EXPECT_EQ(w.setup.counters.messages_written, 2);
    EXPECT_EQ(written_messages_note(w.setup.counters),
              "Written before the run ended: 2 messages, 2.MSG to 4.MSG (their lines are above); tallyrun --resume, "
              "with the same settings, mails the nodes not mailed yet.");
}

}  // namespace
}  // namespace tallyrun
