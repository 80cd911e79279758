// The whole run over a small net on a file system in memory: the messages
// it names are forced to the disk once, after the last of them and before
// the run ends, however it ends.
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "message/serial_store.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/made_up_net.h"

namespace tallyrun {
namespace {

constexpr std::int64_t NOW = 1700000000;
const test::MadeUpNet NET{3, {{2, 1}}};  // three messages: 2.msg to 4.msg

struct RunOnFakeDisk {
    explicit RunOnFakeDisk(const test::MadeUpNet& net = NET) {
        for (const auto& [name, bytes] : test::made_up_net_files(net)) {
            files.add_file(name, bytes, NOW);
        }
        files.add_directory("netmail");
    }

    int run() {
        const char* argv[] = {"tallyrun", "-a"};
        return run_tallyrun(fake.platform, 2, argv);
    }

    // The messages named before the nth rename of the file system.
    // The syncs of the messages: not those that put a block of serials on
    // the disk, each right after the store was renamed into place.
    std::vector<test::FakeFileSystem::Sync> message_syncs() const {
        std::vector<test::FakeFileSystem::Sync> syncs;
        for (const test::FakeFileSystem::Sync& sync : files.synced()) {
            if (sync.after_renames == 0 || !files.renamed()[sync.after_renames - 1].second.ends_with(SERIAL_FILE_NAME)) {
                syncs.push_back(sync);
            }
        }
        return syncs;
    }

    std::vector<std::string> messages_named(std::size_t renames) const {
        std::vector<std::string> named;
        for (std::size_t i = 0; i < renames && i < files.renamed().size(); ++i) {
            if (files.renamed()[i].second.starts_with("netmail/") &&
                !files.renamed()[i].second.ends_with(SERIAL_FILE_NAME)) {
                named.push_back(files.renamed()[i].second);
            }
        }
        return named;
    }

    test::FakeFileSystem files;
    test::FakePlatform fake{files};
};

TEST(RunSequence, TheMessagesAreForcedToTheDiskOnceBeforeTheRunEnds) {
    const std::string ABORTED = "Processing aborted.\n";
    const std::string WRITTEN_2_3 =
        "Written before the run ended: 2 messages, 2.MSG to 3.MSG (their lines are above); "
        "tallyrun --resume, with the same settings, mails the nodes not mailed yet.\n";
    // Where node 3's line begins: a read from there fails.
    const std::string nodelist = test::made_up_net_files(NET).at("REGION28.123");
    const std::uint64_t node_3_line = nodelist.find(",3,System_3");

    struct Case {
        const char* what;
        std::function<void(test::FakeFileSystem&)> fault;
        int exit_code;
        std::string console_end;
        std::vector<std::string> named;  // before the sync, and in all
        int syncs;                       // 0 or 1
        bool sync_succeeds;
    } cases[] = {
        {"a run that ends normally",
         [](test::FakeFileSystem&) {},
         0,
         "Ready...\n\n",
         {"netmail/2.msg", "netmail/3.msg", "netmail/4.msg"},
         1,
         true},
        {"error 10 after two messages",
         [](test::FakeFileSystem& f) { f.fail_rename_to("netmail/4.msg"); },
         10,
         "Can't open netmail/4.MSG for write.\n" + WRITTEN_2_3 + ABORTED,
         {"netmail/2.msg", "netmail/3.msg"},
         1,
         true},
        {"error 10 before any message",
         [](test::FakeFileSystem& f) { f.fail_rename_to("netmail/2.msg"); },
         10,
         "Can't open netmail/2.MSG for write.\n" + ABORTED,
         {},
         0,
         true},
        // Found by the check before the walk: no message is written.
        {"a nodelist segment that cannot be read to its end",
         [node_3_line](test::FakeFileSystem& f) {
             f.set_reads("REGION28.123", test::FakeFileSystem::Reads{0, 0, node_3_line});
         },
         14,
         "Error reading nodelist segment.\nREGION28.123 cannot be read past line 4: the read failed.\n" + ABORTED,
         {},
         0,
         true},
        {"a disk that cannot take the messages",
         [](test::FakeFileSystem& f) { f.fail_sync("netmail"); },
         10,
         "Can't open netmail/*.MSG for write.\nWritten before the run ended: 3 messages, 2.MSG to 4.MSG (their "
         "lines are above); tallyrun --resume, with the same settings, mails the nodes not mailed yet.\n" +
             ABORTED,
         {"netmail/2.msg", "netmail/3.msg", "netmail/4.msg"},
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOnFakeDisk r;
        c.fault(r.files);
        EXPECT_EQ(r.run(), c.exit_code);
        const std::string& console = r.fake.console.text();
        EXPECT_TRUE(console.ends_with(c.console_end)) << console;
        EXPECT_EQ(r.messages_named(r.files.renamed().size()), c.named);
        const std::vector<test::FakeFileSystem::Sync> syncs = r.message_syncs();
        EXPECT_EQ(syncs.size(), static_cast<std::size_t>(c.syncs));
        if (c.syncs == 1 && syncs.size() == 1) {
            const test::FakeFileSystem::Sync& sync = syncs[0];
            EXPECT_EQ(sync.directory, "netmail");
            EXPECT_EQ(sync.succeeded, c.sync_succeeds);
            EXPECT_EQ(r.messages_named(sync.after_renames), c.named) << "a message named after the sync";
        }
    }
}

// A run that goes on while summer time ends (Central European time,
// 01:00 UTC on 25 October 2026, when 03:00 becomes 02:00 again): each
// message is dated in the local time of the moment it is written and
// tells the offset of that moment, those before the change 0200, those
// after it 0100, though the local hours after it repeat those before.
TEST(RunSequence, MessagesWrittenAcrossAChangeOfSummerTimeEachTellTheirOwnOffset) {
    constexpr std::int64_t SUMMER_TIME_ENDS = 1792890000;
    const test::MadeUpNet net{12, {{3, 2}, {7, 1}}};
    RunOnFakeDisk r(net);
    test::FakeClock& clock = r.fake.clock;
    clock.set_utc_offset(120);
    clock.set_utc_offset(60, SUMMER_TIME_ENDS);
    clock.set(SUMMER_TIME_ENDS - 2 * 3600);
    // Every reading of the clock is ten minutes later than the one before.
    clock.move_on_each_reading(600);
    ASSERT_EQ(r.run(), 0) << r.fake.console.text();

    std::int64_t previous = 0;
    std::set<std::string> offsets;
    for (int number = 2; number <= net.nodes + 1; ++number) {
        const std::optional<std::string> bytes = r.files.contents("netmail/" + std::to_string(number) + ".msg");
        ASSERT_TRUE(bytes.has_value()) << number;
        const std::size_t at = bytes->find("\x01TZUTC: ");
        ASSERT_NE(at, std::string::npos) << number;
        const std::string tzutc = bytes->substr(at + 8, bytes->find('\r', at) - at - 8);
        offsets.insert(tzutc);
        ASSERT_TRUE(tzutc == "0200" || tzutc == "0100") << number << ": " << tzutc;
        // The moment the date and the offset tell together.
        std::tm local{};
        ASSERT_NE(strptime(bytes->substr(144, 19).c_str(), "%d %b %y %H:%M:%S", &local), nullptr) << number;
        const std::int64_t moment = timegm(&local) - (tzutc == "0200" ? 7200 : 3600);
        EXPECT_EQ(tzutc, moment < SUMMER_TIME_ENDS ? "0200" : "0100") << number << " " << bytes->substr(144, 19);
        EXPECT_GT(moment, previous) << number;
        previous = moment;
    }
    EXPECT_EQ(offsets, (std::set<std::string>{"0100", "0200"}));
}

// Into a file or a pipe the console and the log hold their texts back;
// by the end of the run every byte is out, the same bytes in the same
// order as where each text goes out at once, however the run ends.
TEST(RunSequence, HeldConsoleAndLogAreWholeByTheEndOfTheRun) {
    struct Case {
        const char* what;
        std::vector<const char*> argv;
        std::function<void(test::FakeFileSystem&)> fault;
    } cases[] = {
        {"a run that ends normally", {"tallyrun", "-a", "l"}, [](test::FakeFileSystem&) {}},
        {"a fatal error after two messages",
         {"tallyrun", "-a", "l"},
         [](test::FakeFileSystem& f) { f.fail_rename_to("netmail/4.msg"); }},
        {"an option that is not understood", {"tallyrun", "-a", "l", "#"}, [](test::FakeFileSystem&) {}},
        {"a dry run", {"tallyrun", "-a", "l", "--dry-run"}, [](test::FakeFileSystem&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int argc = static_cast<int>(c.argv.size());
        RunOnFakeDisk at_once;
        at_once.files.make_terminal("TALLYRUN.LOG");
        c.fault(at_once.files);
        const int exit_code = run_tallyrun(at_once.fake.platform, argc, c.argv.data());

        RunOnFakeDisk held;
        held.fake.console.hold_back();
        c.fault(held.files);
        EXPECT_EQ(run_tallyrun(held.fake.platform, argc, c.argv.data()), exit_code);
        EXPECT_EQ(held.fake.console.held(), "");
        EXPECT_EQ(held.fake.console.text(), at_once.fake.console.text());
        EXPECT_EQ(held.files.contents("TALLYRUN.LOG"), at_once.files.contents("TALLYRUN.LOG"));
    }
}

}  // namespace
}  // namespace tallyrun
