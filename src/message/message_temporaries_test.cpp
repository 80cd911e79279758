/*
 * Checks that temporary names survive the way out and back, and that the cleanup deletes only
 * regular files whose process has ended. The cleanup runs on a fake file system and a fake process
 * table, so no real file or process is involved.
 */
#include "message/message_temporaries.h"

#include <gtest/gtest.h>

#include "support/fake_file_system.h"
#include "support/fake_processes.h"

namespace tallyrun {
namespace {

TEST(TemporaryMessageName, CarriesTheProcessNumberAndIsReadBack) {
    EXPECT_EQ(temporary_message_name(4242, 0), ".tallyrun-4242-0.tmp");
    // The largest values of both number types; the cases below go one past each and expect 0.
    EXPECT_EQ(temporary_message_name(2147483647, 4294967295u), ".tallyrun-2147483647-4294967295.tmp");
    struct Case {
        const char* name;
        int process;
    } cases[] = {
        {".tallyrun-4242-0.tmp", 4242},
        {".tallyrun-1-17.tmp", 1},
        {".tallyrun-2147483647-4294967295.tmp", 2147483647},
        {".tallyrun-2147483648-0.tmp", 0},  // no process has that number
        {".tallyrun-12-4294967296.tmp", 0},
        {".tallyrun-abc123.tmp", 0},  // a random name of another form
        {".tallyrun-12.tmp", 0},
        {".tallyrun-12-.tmp", 0},
        {".tallyrun--3.tmp", 0},
        {".tallyrun-12-3.tmpx", 0},
        {".tallyrun-12-3x.tmp", 0},
        {"tallyrun-12-3.tmp", 0},
        {".other-12-3.tmp", 0},
        {"12.msg", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(process_of_temporary(c.name), c.process) << c.name;
    }
}

TEST(RemoveAbandonedTemporaries, OnlyThoseOfProcessesThatNoLongerRun) {
    test::FakeFileSystem files;
    test::FakeProcesses processes(4242);
    // Of the process numbers in the names below, 88 runs and 4242 is this process, while 66, 77
    // and 99 are never started.
    processes.start(88);
    // "2.msg" and the abc123 name do not parse, and the name with process 0 parses to the same 0,
    // so all three stay.
    for (const char* name : {".tallyrun-77-0.tmp", ".tallyrun-77-1.tmp", ".tallyrun-88-0.tmp", ".tallyrun-4242-0.tmp",
                             ".tallyrun-abc123.tmp", ".tallyrun-0-0.tmp", "2.msg", ".tallyrun-99-0.tmp"}) {
        files.add_file(std::string("netmail/") + name, "part of a message");
    }
    // Process 66 does not run, so only the entry's kind keeps this directory from being removed.
    files.add_directory("netmail/.tallyrun-66-0.tmp");
    const DirectoryListing listing = files.list_directory("netmail/");

    EXPECT_EQ(remove_abandoned_temporaries(files, processes, "netmail/", listing), 3);
    // Comparing the whole list also shows that each path was joined with the directory and that
    // nothing else was removed.
    EXPECT_EQ(files.removed(), (std::vector<std::string>{"netmail/.tallyrun-77-0.tmp", "netmail/.tallyrun-77-1.tmp",
                                                         "netmail/.tallyrun-99-0.tmp"}));
    for (const char* kept : {".tallyrun-88-0.tmp", ".tallyrun-4242-0.tmp", ".tallyrun-abc123.tmp", ".tallyrun-0-0.tmp",
                             "2.msg", ".tallyrun-66-0.tmp"}) {
        EXPECT_TRUE(files.exists(std::string("netmail/") + kept)) << kept;
    }
}

TEST(RemoveAbandonedTemporaries, AFileGoneMeanwhileIsNoFault) {
    test::FakeFileSystem files;
    test::FakeProcesses processes;
    files.add_file(".tallyrun-77-0.tmp", "x");  // in the current directory
    // The listing is taken before the file goes, so the cleanup still sees the name, fails to
    // remove it and counts nothing. The empty directory also shows that a bare file name works as
    // a path.
    const DirectoryListing listing = files.list_directory("");
    ASSERT_TRUE(files.remove(".tallyrun-77-0.tmp"));  // its run's successor was quicker
    EXPECT_EQ(remove_abandoned_temporaries(files, processes, "", listing), 0);
}

}  // namespace
}  // namespace tallyrun
