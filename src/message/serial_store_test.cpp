// The state file of the MSGID serials: its text, the rules by which a run
// starts above what earlier runs used, the blocks it records, and two
// stores that take serials at the same time.
#include "message/serial_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "common/fatal_error.h"
#include "common/reporter.h"
#include "platform/real_file_system.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

constexpr std::uint32_t NOW = 0x6553f100;

const std::string CANNOT_READ = "Warning: TALLYRUN.SEQ cannot be read; MSGID serials come from the clock.\n";
const std::string CANNOT_WRITE =
    "Warning: TALLYRUN.SEQ cannot be written; this run's MSGID serials are not recorded.\n";
const std::string USED_UP =
    "Warning: TALLYRUN.SEQ holds the highest serial there is; MSGID serials come from the clock.\n";

TEST(SerialText, ReadsOneHexNumberTolerantly) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> serial;
    } cases[] = {
        {"6553f1ff\n", 0x6553f1ff},
        {"6553F1FF\r\n", 0x6553f1ff},
        {"0x6553f1ff", 0x6553f1ff},
        {"0X6553f1ff", 0x6553f1ff},
        {" \t6553f1ff \r\n\n", 0x6553f1ff},
        {"ff", 0xff},
        {"00000000ffffffff", 0xffffffff},
        {"0", 0},
        {"", std::nullopt},
        {" \r\n", std::nullopt},
        {"0x", std::nullopt},
        {"100000000", std::nullopt},
        {"6553f1ff 1", std::nullopt},
        {"12\n34", std::nullopt},
        {"-1", std::nullopt},
        {"0x0x1", std::nullopt},
        {"6553f1fg", std::nullopt},
        {"+1", std::nullopt},
        {"6553f1ff\x1a", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_serial_text(c.text), c.serial) << '"' << c.text << '"';
    }
    EXPECT_EQ(serial_text(0x6553f1ff), "6553f1ff\n");
    EXPECT_EQ(serial_text(1), "00000001\n");
    EXPECT_EQ(parse_serial_text(serial_text(0xfedcba98)), 0xfedcba98u);
}

// A store in the current directory of an in-memory file system, with the
// serials proposed the way the message writer proposes them while the
// clock stands at NOW.
struct StoreFixture {
    test::FakeFileSystem files;
    test::FakeProcesses processes;
    test::FakeConsole console;
    test::FakeClock clock;
    Reporter reporter{console, clock};
    SerialStore store{files, processes, reporter, "TALLYRUN.SEQ"};
    std::uint32_t last = 1;

    // The writer's rule: the clock, or one above the last when the clock
    // has not passed it.
    std::uint32_t take_next() {
        last = store.take(NOW > last ? NOW : last + 1);
        return last;
    }
    std::optional<std::uint32_t> stored() const {
        std::optional<std::string> text = files.contents("TALLYRUN.SEQ");
        return text ? parse_serial_text(*text) : std::nullopt;
    }
};

// What the record and the netmail directory show of earlier runs.
constexpr std::uint32_t FLOOR = 0x6553f300;
const SerialFloor AT_HAND{FLOOR, "TALLYRUN.RND"};
const SerialFloor NONE{};

std::string not_used(const char* what) {
    return std::string("Warning: TALLYRUN.SEQ ") + what +
           "; MSGID serials go on above 6553f300, the highest of TALLYRUN.RND.\n";
}
std::string repaired(const char* found, const char* above = "above the clock") {
    return std::string("Warning: TALLYRUN.SEQ ") + found + "; it is written anew " + above + ".\n";
}

TEST(SerialStore, FirstSerialByWhatTheFileHoldsAndWhatEarlierRunsLeft) {
    const std::uint32_t block_end = NOW + SerialStore::FIRST_BLOCK - 1;
    const std::uint32_t floor_block_end = FLOOR + SerialStore::FIRST_BLOCK;
    const auto unreadable = [](auto& f) {
        f.add_file("TALLYRUN.SEQ", "6553f200\n");
        f.make_unreadable("TALLYRUN.SEQ");
    };
    const auto read_error = [](auto& f) {
        f.add_file("TALLYRUN.SEQ", "6553f200\n");
        f.set_reads("TALLYRUN.SEQ", test::FakeFileSystem::Reads{0, 1, std::nullopt});
    };
    const auto no_file_beside = [](auto& f) {
        f.add_file("TALLYRUN.SEQ", "6553f200\n");
        f.fail_create("");
    };
    const auto rename_fails = [](auto& f) {
        f.add_file("TALLYRUN.SEQ", "6553f200\n");
        f.fail_rename_to("TALLYRUN.SEQ");
    };
    const auto holds = [](std::string text) { return [text](auto& f) { f.add_file("TALLYRUN.SEQ", text); }; };
    const struct {
        const char* name;
        std::function<void(test::FakeFileSystem&)> setup;
        SerialFloor floor;
        std::uint32_t first;  // 0: error 10 before the first serial
        std::string console;
        std::optional<std::string> file_after;  // nothing: no regular file there
    } cases[] = {
        {"missing: the clock", [](auto&) {}, NONE, NOW, "", serial_text(block_end)},
        {"missing, earlier runs ahead of the clock: above them", [](auto&) {}, AT_HAND, FLOOR + 1, "",
         serial_text(floor_block_end)},
        {"emptied", holds(""), NONE, NOW, repaired("is empty"), serial_text(block_end)},
        {"emptied after runs ahead of the clock", holds(""), AT_HAND, FLOOR + 1,
         repaired("is empty", "above 6553f300, the highest of TALLYRUN.RND"), serial_text(floor_block_end)},
        {"lowered by hand below earlier runs", holds("6553f2ff\n"), AT_HAND, FLOOR + 1,
         repaired("holds 6553f2ff, below the serials used before", "above 6553f300, the highest of TALLYRUN.RND"),
         serial_text(floor_block_end)},
        {"at what earlier runs used: no word", holds("6553f300\n"), AT_HAND, FLOOR + 1, "",
         serial_text(floor_block_end)},
        {"behind the clock", holds("6553f000\n"), NONE, NOW, "", serial_text(block_end)},
        {"exactly at the clock's second: one above it", holds("6553f100\n"), NONE, NOW + 1, "",
         serial_text(NOW + SerialStore::FIRST_BLOCK)},
        {"earlier runs exactly at the clock's second: one above it", [](auto&) {}, SerialFloor{NOW, "TALLYRUN.RND"},
         NOW + 1, "", serial_text(NOW + SerialStore::FIRST_BLOCK)},
        {"ahead of the clock: one above it", holds("6553f200\n"), NONE, 0x6553f201, "",
         serial_text(0x6553f201 + SerialStore::FIRST_BLOCK - 1)},
        {"written by hand", holds(" 0X6553F200 \r\n"), NONE, 0x6553f201, "",
         serial_text(0x6553f201 + SerialStore::FIRST_BLOCK - 1)},
        {"found in lower case and kept so", [](auto& f) { f.add_file("tallyrun.seq", "6553f200\n"); }, NONE, 0x6553f201,
         "", std::nullopt},
        {"malformed: warning, the clock, and replaced", holds("6553f200 and more\n"), NONE, NOW,
         repaired("holds no serial"), serial_text(block_end)},
        {"too long to be ours", holds(std::string(100, '0') + "1\n"), NONE, NOW, repaired("holds no serial"),
         serial_text(block_end)},
        {"a directory of that name", [](auto& f) { f.add_directory("TALLYRUN.SEQ"); }, NONE, 0, "", std::nullopt},
        {"a directory, earlier runs at hand", [](auto& f) { f.add_directory("TALLYRUN.SEQ"); }, AT_HAND, FLOOR + 1,
         not_used("cannot be read"), std::nullopt},
        {"no permission to read", unreadable, NONE, 0, "", "6553f200\n"},
        {"no permission to read, earlier runs at hand", unreadable, AT_HAND, FLOOR + 1, not_used("cannot be read"),
         "6553f200\n"},
        {"a read error", read_error, NONE, 0, "", "6553f200\n"},
        {"a read error, earlier runs at hand", read_error, AT_HAND, FLOOR + 1, not_used("cannot be read"),
         "6553f200\n"},
        {"no file can be made beside it", no_file_beside, NONE, 0, "", "6553f200\n"},
        {"no file can be made beside it, earlier runs at hand", no_file_beside, AT_HAND, FLOOR + 1,
         not_used("cannot be written"), "6553f200\n"},
        {"missing where nothing can be made", [](auto& f) { f.fail_create(""); }, NONE, 0, "", std::nullopt},
        {"disk full", [](auto& f) { f.fill_disk_after(0); }, NONE, 0, "", ""},
        {"disk full, earlier runs at hand", [](auto& f) { f.fill_disk_after(0); }, AT_HAND, FLOOR + 1,
         not_used("cannot be written"), ""},
        {"the rename fails", rename_fails, NONE, 0, "", "6553f200\n"},
        {"the rename fails, earlier runs at hand", rename_fails, AT_HAND, FLOOR + 1, not_used("cannot be written"),
         "6553f200\n"},
        {"the highest serial there is", holds("ffffffff\n"), NONE, NOW, USED_UP, "ffffffff\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        c.setup(f.files);
        f.store.set_floor(c.floor);
        if (c.first == 0) {
            // Nothing tells which serials were used before: no message.
            try {
                f.take_next();
                ADD_FAILURE() << "no error";
            } catch (const FatalError& error) {
                EXPECT_EQ(error.code, ERROR_MESSAGE_WRITE);
            }
            EXPECT_NE(f.console.text().find("MSGID serials cannot be kept apart from those used before: TALLYRUN.SEQ "),
                      std::string::npos)
                << f.console.text();
            EXPECT_EQ(f.files.contents("TALLYRUN.SEQ"), c.file_after);
            continue;
        }
        EXPECT_EQ(f.take_next(), c.first);
        EXPECT_EQ(f.console.text(), c.console);
        EXPECT_EQ(f.files.contents("TALLYRUN.SEQ"), c.file_after);
        // Whatever happened, the run goes on with rising serials, warned once.
        EXPECT_EQ(f.take_next(), c.first + 1);
        for (int i = 0; i < 300; ++i) {
            f.take_next();
        }
        f.store.finish();
        EXPECT_EQ(f.console.text(), c.console);
        // No temporary is left behind.
        for (const DirectoryEntry& entry : f.files.list_directory("").entries) {
            EXPECT_TRUE(entry.name == "TALLYRUN.SEQ" || entry.name == "tallyrun.seq") << entry.name;
        }
        EXPECT_FALSE(f.files.is_locked("TALLYRUN.SEQ"));
    }
}

TEST(SerialStore, LowerCaseFileIsReplacedUnderItsOwnName) {
    StoreFixture f;
    f.files.add_file("tallyrun.seq", "6553f200\n");
    f.take_next();
    f.store.finish();
    EXPECT_EQ(f.files.contents("tallyrun.seq"), serial_text(0x6553f201));
    EXPECT_FALSE(f.files.exists("TALLYRUN.SEQ"));
}

TEST(SerialStore, RecordsGrowingBlocksAheadAndTheLastSerialAtTheEnd) {
    StoreFixture f;
    std::set<std::uint32_t> taken;
    std::vector<std::uint32_t> recorded;
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t serial = f.take_next();
        EXPECT_TRUE(taken.insert(serial).second) << serial;
        // The file is ahead of every serial used, and never locked between
        // two messages.
        ASSERT_TRUE(f.stored());
        ASSERT_GE(*f.stored(), serial);
        if (recorded.empty() || recorded.back() != *f.stored()) {
            recorded.push_back(*f.stored());
        }
        EXPECT_FALSE(f.files.is_locked("TALLYRUN.SEQ"));
    }
    EXPECT_EQ(*taken.begin(), NOW);
    EXPECT_EQ(*taken.rbegin(), NOW + 19999);
    // One rewrite per block, each block twice the one before up to 4096:
    // 256, 512, 1024, 2048, then 4096 serials a block.
    std::vector<std::uint32_t> ends;
    for (std::uint32_t reserved : {256, 768, 1792, 3840, 7936, 12032, 16128, 20224}) {
        ends.push_back(NOW + reserved - 1);
    }
    EXPECT_EQ(recorded, ends);
    EXPECT_EQ(f.files.renamed().size(), ends.size());
    // Each block is on the disk before a serial of it goes out: a power
    // failure never leaves the file below a message's serial.
    ASSERT_EQ(f.files.synced().size(), ends.size());
    for (std::size_t i = 0; i < ends.size(); ++i) {
        EXPECT_EQ(f.files.synced()[i].after_renames, i + 1);
    }

    f.store.finish();
    EXPECT_EQ(f.stored(), NOW + 19999);
    EXPECT_EQ(f.console.text(), "");

    // The next run, with the clock where it was, goes on above, with a
    // small block again.
    StoreFixture next;
    next.files.add_file("TALLYRUN.SEQ", *f.files.contents("TALLYRUN.SEQ"));
    EXPECT_EQ(next.take_next(), NOW + 20000);
    EXPECT_EQ(next.stored(), NOW + 20000 + SerialStore::FIRST_BLOCK - 1);
}

TEST(SerialStore, AKilledRunHasRecordedMoreThanItUsed) {
    StoreFixture f;
    std::uint32_t last = 0;
    {
        SerialStore killed(f.files, f.processes, f.reporter, "TALLYRUN.SEQ");
        for (std::uint32_t proposed = NOW; proposed < NOW + 10; ++proposed) {
            last = killed.take(proposed);
        }
        // Gone without finish(), as a run that is killed or ends in error.
    }
    EXPECT_GT(f.take_next(), last);
}

TEST(SerialStore, ARunThatTakesNoSerialTouchesNothing) {
    StoreFixture f;
    f.store.finish();
    EXPECT_TRUE(f.files.opened().empty());
    EXPECT_TRUE(f.files.created().empty());
    EXPECT_FALSE(f.files.exists("TALLYRUN.SEQ"));
}

TEST(SerialStore, TwoRunsTakingTurnsNeverShareASerialNorLowerTheFile) {
    StoreFixture f;
    test::FakeProcesses other_process(4343);
    SerialStore other(f.files, other_process, f.reporter, "TALLYRUN.SEQ");
    std::set<std::uint32_t> mine;
    std::set<std::uint32_t> theirs;

    // This run uses up its first block while the other one starts: its
    // next block must begin above the other's.
    for (std::uint32_t i = 0; i < SerialStore::FIRST_BLOCK; ++i) {
        mine.insert(f.take_next());
    }
    const std::uint32_t their_first = other.take(NOW);
    theirs.insert(their_first);
    EXPECT_EQ(their_first, NOW + SerialStore::FIRST_BLOCK);
    const std::uint32_t my_next = f.take_next();
    mine.insert(my_next);
    EXPECT_GT(my_next, their_first + SerialStore::FIRST_BLOCK - 1);
    for (std::uint32_t proposed = their_first + 1; proposed < their_first + 40; ++proposed) {
        theirs.insert(other.take(proposed));
    }

    std::vector<std::uint32_t> shared;
    std::set_intersection(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(shared));
    EXPECT_TRUE(shared.empty()) << shared.size() << " serials shared, the first " << shared.front();

    // The other run ends first: its block lies below this run's, so the
    // file keeps this run's block end. Then this run gives back the rest
    // of its block.
    const std::uint32_t my_block_end = my_next + 2 * SerialStore::FIRST_BLOCK - 1;  // the second block
    other.finish();
    EXPECT_EQ(f.stored(), my_block_end);
    f.store.finish();
    EXPECT_EQ(f.stored(), my_next);

    // The other way round: a run that reserved above never loses its
    // record to one that ends below it.
    StoreFixture g;
    SerialStore later(g.files, other_process, g.reporter, "TALLYRUN.SEQ");
    g.take_next();
    const std::uint32_t later_first = later.take(NOW);
    g.store.finish();
    EXPECT_EQ(g.stored(), later_first + SerialStore::FIRST_BLOCK - 1);
    later.finish();
    EXPECT_EQ(g.stored(), later_first);
}

TEST(SerialStore, ReadOnlyReadsButNeverWritesLocksOrCreates) {
    for (std::optional<std::string> file : {std::optional<std::string>{}, std::optional<std::string>{"6553f200\n"}}) {
        StoreFixture f;
        if (file) {
            f.files.add_file("TALLYRUN.SEQ", *file);
        }
        f.store.choose(SerialStore::Mode::read_only);
        EXPECT_EQ(f.take_next(), file ? 0x6553f201 : NOW);
        for (int i = 0; i < 600; ++i) {
            f.take_next();
        }
        f.store.finish();
        EXPECT_TRUE(f.files.created().empty());
        EXPECT_TRUE(f.files.renamed().empty());
        EXPECT_EQ(f.files.contents("TALLYRUN.SEQ"), file);
        EXPECT_EQ(f.console.text(), "");
    }

    StoreFixture malformed;
    malformed.files.add_file("TALLYRUN.SEQ", "junk\n");
    // Read only, it is not repaired: it stays as it is, with the warning.
    malformed.store.choose(SerialStore::Mode::read_only);
    EXPECT_EQ(malformed.take_next(), NOW);
    EXPECT_EQ(malformed.console.text(), CANNOT_READ);
    EXPECT_EQ(malformed.files.contents("TALLYRUN.SEQ"), "junk\n");
}

TEST(SerialStore, ALockHeldElsewhereMeansNotRecordedButStillAboveTheFileAndEarlierRuns) {
    for (const std::uint32_t floor : {0x6553f000u, 0x6553f300u}) {
        StoreFixture f;
        f.files.add_file("TALLYRUN.SEQ", "6553f200\n");
        f.store.set_floor(SerialFloor{floor, "TALLYRUN.RND"});
        std::unique_ptr<FileLock> elsewhere = f.files.lock_exclusive("TALLYRUN.SEQ", std::chrono::milliseconds(0));
        ASSERT_TRUE(elsewhere);
        EXPECT_EQ(f.take_next(), std::max(floor, 0x6553f200u) + 1);
        EXPECT_EQ(f.console.text(), CANNOT_WRITE);
        EXPECT_EQ(f.files.contents("TALLYRUN.SEQ"), "6553f200\n");
    }
    // Nothing else shows the serials used before: no message.
    StoreFixture f;
    f.files.add_file("TALLYRUN.SEQ", "6553f200\n");
    std::unique_ptr<FileLock> elsewhere = f.files.lock_exclusive("TALLYRUN.SEQ", std::chrono::milliseconds(0));
    EXPECT_THROW(f.take_next(), FatalError);
}

TEST(SerialStore, AFailureAtALaterBlockWarnsOnceAndTheSerialsGoOnRising) {
    StoreFixture f;
    for (std::uint32_t i = 0; i < SerialStore::FIRST_BLOCK; ++i) {
        f.take_next();
    }
    f.files.fill_disk_after(0);
    EXPECT_EQ(f.take_next(), NOW + SerialStore::FIRST_BLOCK);
    EXPECT_EQ(f.console.text(), CANNOT_WRITE);
    EXPECT_EQ(f.take_next(), NOW + SerialStore::FIRST_BLOCK + 1);
    // The file still holds the first block's end, so that no serial of it
    // is used again.
    EXPECT_EQ(f.stored(), NOW + SerialStore::FIRST_BLOCK - 1);
}

TEST(SerialStore, AtTheTopTheSerialsRunOutWithAWarning) {
    StoreFixture f;
    f.files.add_file("TALLYRUN.SEQ", "fffffff0\n");
    EXPECT_EQ(f.take_next(), 0xfffffff1u);
    EXPECT_EQ(f.stored(), 0xffffffffu);  // what is left of a block
    for (std::uint32_t i = 0; i < 14; ++i) {
        f.take_next();
    }
    EXPECT_EQ(f.last, 0xffffffffu);
    EXPECT_EQ(f.console.text(), "");
    // The writer's next proposal has wrapped round: the store no longer
    // vouches for the serials, and says so.
    EXPECT_EQ(f.store.take(0), 0u);
    EXPECT_EQ(f.console.text(), USED_UP);
}

// A file that fails to be read at the end may hold another run's block,
// above this run's serials: it is left as it is, with the warning. (A
// run that wrote its own serial there instead made the next run repeat
// the other's.)
TEST(SerialStore, AFileThatCannotBeReadAtTheEndIsNotLowered) {
    for (bool read_error : {true, false}) {
        SCOPED_TRACE(read_error ? "a read error" : "no permission");
        StoreFixture f;
        f.take_next();
        f.take_next();
        const std::optional<std::string> block_end = f.files.contents("TALLYRUN.SEQ");
        ASSERT_EQ(block_end, serial_text(NOW + SerialStore::FIRST_BLOCK - 1));
        if (read_error) {
            f.files.set_reads("TALLYRUN.SEQ", test::FakeFileSystem::Reads{0, 1, std::nullopt});
        } else {
            f.files.make_unreadable("TALLYRUN.SEQ");
        }
        f.store.finish();
        EXPECT_EQ(f.files.contents("TALLYRUN.SEQ"), block_end);
        // Without permission the lock is not granted either: the block's
        // end stays, which no run repeats, without a word.
        EXPECT_EQ(f.console.text(), read_error ? CANNOT_READ : "");
        EXPECT_FALSE(f.files.is_locked("TALLYRUN.SEQ"));
    }
}

// Kept in the netmail directory under its hidden name, named so in the
// warnings; an earlier version's file in the current directory is stayed
// above, and never written.
TEST(SerialStore, KeptInTheNetmailDirectoryAboveAnEarlierVersionsFile) {
    StoreFixture f;
    f.files.add_directory("mail");
    f.files.add_file("tallyrun.seq", "6553f300\n");  // any letter case
    f.store.keep_in("mail/");
    EXPECT_EQ(f.take_next(), 0x6553f301u);
    f.store.finish();
    EXPECT_EQ(f.files.contents("mail/.tallyrun.seq"), serial_text(0x6553f301));
    EXPECT_EQ(f.files.contents("tallyrun.seq"), "6553f300\n");
    EXPECT_EQ(f.files.list_directory("mail").entries.size(), 1u);  // no temporary left

    // Ahead of the earlier file: the netmail directory's own counts.
    StoreFixture g;
    g.files.add_directory("mail");
    g.files.add_file("TALLYRUN.SEQ", "6553f300\n");
    g.files.add_file("mail/.tallyrun.seq", "6553f400\n");
    g.store.keep_in("mail/");
    EXPECT_EQ(g.take_next(), 0x6553f401u);

    // Names its path in the warnings; an earlier file that cannot be read
    // is no concern of this version's.
    StoreFixture h;
    h.files.add_directory("mail");
    h.files.add_directory("TALLYRUN.SEQ");
    h.files.add_directory("mail/.tallyrun.seq");
    h.store.keep_in("mail/");
    h.store.set_floor(SerialFloor{0x6553f000, "TALLYRUN.RND"});
    EXPECT_EQ(h.take_next(), NOW);
    EXPECT_EQ(h.console.text(),
              "Warning: mail/.tallyrun.seq cannot be read; MSGID serials go on above 6553f000, the "
              "highest of TALLYRUN.RND.\n");

    // An earlier file at the highest serial is named as such.
    StoreFixture top;
    top.files.add_directory("mail");
    top.files.add_file("TALLYRUN.SEQ", "ffffffff\n");
    top.store.keep_in("mail/");
    EXPECT_EQ(top.take_next(), NOW);
    EXPECT_EQ(top.console.text(), USED_UP);
    EXPECT_FALSE(top.files.exists("mail/.tallyrun.seq"));
}

// A link in the store's place, leading nowhere or to a file, is neither
// followed for reading nor for the lock: its target is never created or
// written, and the run warns and goes on above what earlier runs used.
TEST(SerialStore, ALinkInTheStoresPlaceIsNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "the test makes a symbolic link, which Wine and an unprivileged Windows user cannot";
#endif
    for (bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        test::TempDir dir;
        std::filesystem::create_directory(dir.file("mail"));
        if (!dangling) {
            test::write_file(dir.file("target"), "7fffffff\n");
        }
        std::filesystem::create_symlink(dir.file("target"), dir.file("mail/.tallyrun.seq"));
        RealFileSystem files;
        test::FakeProcesses processes(4242);
        test::FakeConsole console;
        test::FakeClock clock;
        Reporter reporter{console, clock};
        SerialStore store(files, processes, reporter);
        store.keep_in(dir.file("mail/"));
        store.set_floor(SerialFloor{NOW + 5, "TALLYRUN.RND"});
        EXPECT_EQ(store.take(NOW), NOW + 6);
        EXPECT_EQ(store.take(NOW + 7), NOW + 7);
        store.finish();
        EXPECT_EQ(console.text(), "Warning: " + dir.file("mail/.tallyrun.seq") +
                                      " cannot be read; MSGID serials go on above 6553f105, the highest of "
                                      "TALLYRUN.RND.\n");
        EXPECT_EQ(std::filesystem::exists(dir.file("target")), !dangling);
        if (!dangling) {
            EXPECT_EQ(test::read_file(dir.file("target")), "7fffffff\n");
        }
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("mail/.tallyrun.seq")));
        EXPECT_EQ(test::file_names(dir.file("mail")), std::vector<std::string>{".tallyrun.seq"});
    }
}

TEST(SerialStore, ATemporaryLeftByAKilledRunOfTheSameNumberIsReplaced) {
    StoreFixture f;
    f.files.add_file(".TALLYRUN.SEQ.4242", "half");
    f.take_next();
    EXPECT_EQ(f.console.text(), "");
    EXPECT_EQ(f.stored(), NOW + SerialStore::FIRST_BLOCK - 1);
    EXPECT_FALSE(f.files.exists(".TALLYRUN.SEQ.4242"));
}

// Those of runs that ended long ago would stay for ever; one of a run
// that still runs is its rewrite in the making.
TEST(SerialStore, TemporariesOfRunsThatEndedGoThoseOfRunningOnesStay) {
    StoreFixture f;
    f.processes.start(77);
    f.files.add_file(".TALLYRUN.SEQ.77", "6553f000\n");
    f.files.add_file(".tallyrun.seq.1234", "6553f000\n");
    f.files.add_file(".TALLYRUN.SEQ.x", "mine?\n");
    f.take_next();
    EXPECT_TRUE(f.files.exists(".TALLYRUN.SEQ.77"));
    EXPECT_FALSE(f.files.exists(".tallyrun.seq.1234"));
    EXPECT_TRUE(f.files.exists(".TALLYRUN.SEQ.x"));
}

TEST(SerialStore, TwoStoresAtOnceOnTheRealFileSystemShareNoSerial) {
    test::TempDir dir;
    RealFileSystem files;
    constexpr int SERIALS = 3000;
    // Each as its own process would be: a temporary name and a console.
    struct Run {
        explicit Run(int id) : processes(id) {}
        test::FakeProcesses processes;
        test::FakeConsole console;
        test::FakeClock clock;
        std::vector<std::uint32_t> taken;
    };
    Run runs[2] = {Run(101), Run(102)};
    runs[0].processes.start(102);  // each sees the other run, and leaves its temporary alone
    runs[1].processes.start(101);
    auto work = [&](Run& run) {
        Reporter reporter(run.console, run.clock);
        SerialStore store(files, run.processes, reporter, dir.file(SERIAL_FILE_NAME));
        std::uint32_t last = 1;
        for (int i = 0; i < SERIALS; ++i) {
            last = store.take(NOW > last ? NOW : last + 1);
            run.taken.push_back(last);
        }
        store.finish();
    };
    std::thread first(work, std::ref(runs[0]));
    std::thread second(work, std::ref(runs[1]));
    first.join();
    second.join();

    std::set<std::uint32_t> all;
    for (const Run& run : runs) {
        EXPECT_EQ(run.console.text(), "");
        EXPECT_TRUE(std::is_sorted(run.taken.begin(), run.taken.end()));
        all.insert(run.taken.begin(), run.taken.end());
    }
    EXPECT_EQ(all.size(), 2u * SERIALS);
    EXPECT_EQ(parse_serial_text(test::read_file(dir.file(SERIAL_FILE_NAME))), *all.rbegin());
    EXPECT_EQ(test::file_names(dir.path()), std::vector<std::string>{SERIAL_FILE_NAME});
}

}  // namespace
}  // namespace tallyrun
