// The directory search, path splitting and case-insensitive lookup, in
// temporary directories and over the in-memory file system.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/directory_search.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/real_file_system.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::TempDir;
using test::write_file;

TEST(DosFileName, FindsAFileWhateverItsLetterCase) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows finds every name whatever its case, so a name that exists as written comes back as written";
#endif
    TempDir dir;
    write_file(dir.file("tallyrun.cfg"), "x");
    test::make_directory(dir.file("Mail"));
    // Directory and file are both in mixed case, so the lookup of MAIL/BODY.MSG below has to
    // correct each part of the path and not just the last one.
    write_file(dir.file("Mail/Body.Msg"), "x");

    RealFileSystem files;
    EXPECT_EQ(find_dos_file(files, dir.file("TALLYRUN.CFG")), dir.file("tallyrun.cfg"));
    EXPECT_EQ(find_dos_file(files, dir.file("Tallyrun.Cfg")), dir.file("tallyrun.cfg"));
    EXPECT_EQ(find_dos_file(files, dir.file("MAIL/BODY.MSG")), dir.file("Mail/Body.Msg"));
    // Nothing fits: the name comes back as given, so opening it fails.
    EXPECT_EQ(find_dos_file(files, dir.file("MISSING.CFG")), dir.file("MISSING.CFG"));
}

// Two names that differ only in case must each come back when asked for exactly. Where the file
// system ignores case, both writes reach one file, and the two names still count as found as
// written.
TEST(DosFileName, PrefersTheExactName) {
    TempDir dir;
    write_file(dir.file("TALLYRUN.CFG"), "upper");
    write_file(dir.file("tallyrun.cfg"), "lower");
    RealFileSystem files;
    EXPECT_EQ(find_dos_file(files, dir.file("tallyrun.cfg")), dir.file("tallyrun.cfg"));
    EXPECT_EQ(find_dos_file(files, dir.file("TALLYRUN.CFG")), dir.file("TALLYRUN.CFG"));
}

TEST(SearchFiles, FindsOrdinaryFilesSortedByName) {
    TempDir dir;
    for (const char* name : {"12.MSG", "1.msg", "1000.MSG", "A.MSG", ".7.MSG", "notes.txt"}) {
        write_file(dir.file(name), "x");
    }
    // Its name fits the pattern, so only its being a directory keeps it out of the result.
    test::make_directory(dir.file("5.MSG"));
    test::set_file_time(dir.file("12.MSG"), 1000000000);

    RealFileSystem files;
    std::vector<DirectoryEntry> found = search_files(files, dir.path() + "???.MSG").entries;
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : found) {
        names.push_back(entry.name);
    }
    // The dot sorts before the digit 2, which puts 1.msg ahead of 12.MSG and makes 12.MSG, the
    // file whose time was set, entry 1.
    EXPECT_EQ(names, (std::vector<std::string>{"1.msg", "12.MSG", "A.MSG"}));
    // Stops the test on a wrong count, before found[1] could be read past the end.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1].modified, 1000000000);
    EXPECT_TRUE(search_files(files, dir.path() + "missing/*.*").entries.empty());

    test::make_directory(dir.file("Segments"));
    write_file(dir.file("Segments/pt0056.txt"), "x");
    // The directory part is matched without regard to case too: SEGMENTS has to lead to Segments
    // before the pattern is tried on pt0056.txt.
    ASSERT_EQ(search_files(files, dir.path() + "SEGMENTS/PT????.TXT").entries.size(), 1u);
}

TEST(DosFileName, ListsADirectoryOnlyForANameNotFoundAsWritten) {
    test::FakeFileSystem files;
    files.add_file("Seg/pt1.pnt", "x");
    files.add_file("Seg/PT1.PNT", "x");
    EXPECT_EQ(find_dos_file(files, "Seg/pt1.pnt"), "Seg/pt1.pnt");
    EXPECT_TRUE(files.listed().empty());
    // Both stored names differ from Pt1.Pnt only in case; the one expected is PT1.PNT, although it
    // was added second.
    EXPECT_EQ(find_dos_file(files, "SEG/Pt1.Pnt"), "Seg/PT1.PNT");
    // The empty name is the top directory, listed to turn SEG into Seg; then Seg is listed for the
    // file. The exact lookup before added nothing.
    EXPECT_EQ(files.listed(), (std::vector<std::string>{"", "Seg"}));

    // A directory that cannot be read hides its names: the path comes back
    // as given.
    files.make_unreadable("Seg");
    EXPECT_EQ(find_dos_file(files, "Seg/pt2.pnt"), "Seg/pt2.pnt");
    EXPECT_EQ(find_dos_file(files, "Seg/pt1.pnt"), "Seg/pt1.pnt");
}

TEST(SearchFiles, TellsAMissingFromAnUnreadableDirectory) {
    test::FakeFileSystem files;
    files.add_file("Lists/POINTPL.123", "x", 1000000000);
    files.add_file("Lists/pointpl.124", "x", 1000000100);
    files.add_file("Lists/POINTPL.BAK", "x");

    // The pattern takes .123 and .124 but not .BAK, and the small l of lists must still find
    // Lists.
    DirectoryListing found = search_files(files, "lists/POINTPL.1??");
    ASSERT_EQ(found.status, FileStatus::ok);
    ASSERT_EQ(found.entries.size(), 2u);
    EXPECT_EQ(found.entries[0].name, "POINTPL.123");
    EXPECT_EQ(found.entries[1].modified, 1000000100);

    EXPECT_EQ(search_files(files, "nodir/*.*").status, FileStatus::missing);
    files.make_unreadable("Lists");
    found = search_files(files, "Lists/*.*");
    EXPECT_EQ(found.status, FileStatus::unreadable);
    // The listing assigned here replaces one that held two entries, so none of those may remain
    // beside the failed status.
    EXPECT_TRUE(found.entries.empty());
}

// The directory keeps its trailing slash and the extension its dot. The extension starts at the
// last dot of the file name: c.tar.gz gives c.tar and .gz, the dot in a.b/ does not count, and a
// name whose only dot comes first, as .profile, has no extension.
TEST(DosPath, SplitsDirectoryNameAndExtension) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/seg/PNT?????.TXT", "/seg/", "PNT?????", ".TXT"},
        {"NODELIST.122", "", "NODELIST", ".122"},
        {"lists/", "lists/", "", ""},
        {"lists/REGION28", "lists/", "REGION28", ""},
        {"a.b/c.tar.gz", "a.b/", "c.tar", ".gz"},
        {".profile", "", ".profile", ""},
    };
    for (const Case& c : cases) {
        PathParts parts = split_path(c.path);
        EXPECT_EQ(parts.directory, c.directory) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
        // Joining must restore the path exactly, so splitting may neither drop nor add a
        // character.
        EXPECT_EQ(join_path(parts), c.path);
    }
    EXPECT_EQ(file_name_of("/seg/NODE.045"), "NODE.045");

    std::string mail = "/var/spool/mail";
    ensure_trailing_separator(mail);
    EXPECT_EQ(mail, "/var/spool/mail/");
    // A second call must leave the path alone, as it already ends in a separator.
    ensure_trailing_separator(mail);
    EXPECT_EQ(mail, "/var/spool/mail/");
}

}  // namespace
}  // namespace tallyrun
