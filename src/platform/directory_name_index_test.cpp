/*
 * Compares DirectoryNameIndex with find_dos_file() on real files, then checks how it treats a file
 * added after it was built and how often it lists directories.
 */
#include "platform/directory_name_index.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_file_name.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

TEST(DirectoryNameIndex, FindsWhatFindDosFileFinds) {
    test::TempDir work;
    test::ScopedWorkingDirectory inside(work.path());
    std::filesystem::create_directory("Seg");
    // Two names differ only in letter case, to test which one wins. PT0004.PNT has 10 characters,
    // so an index for 11 does not keep it.
    for (const char* name : {"PT00001.PNT", "pt00002.pnt", "Pt00003.Pnt", "PT00003.PNT", "PT0004.PNT"}) {
        test::write_file(std::string("Seg/") + name, "x");
    }
    std::filesystem::create_directory("Seg/pt00005.PNT");
    // Only the empty directory name may lead to this file.
    test::write_file("PT00007.PNT", "in the working directory");

    for (const char* directory : {"Seg/", "seg/", "SEG/", "nodir/", ""}) {
        DirectoryNameIndex index(directory, 11);
        for (const char* name : {"PT00001.PNT", "pt00001.pnt", "PT00002.PNT", "PT00003.PNT", "pt00003.pnt",
                                 "PT00004.PNT", "PT00005.PNT", "PT00006.PNT", "PT00007.PNT", "pt00007.pnt"}) {
            EXPECT_EQ(index.find(name), find_dos_file(std::string(directory) + name)) << directory << name;
        }
    }
}

TEST(DirectoryNameIndex, AFileAddedLaterIsFoundByTheNameAsAsked) {
    test::TempDir dir;
    DirectoryNameIndex index(dir.path(), 11);
    test::write_file(dir.file("PT00009.PNT"), "x");
    EXPECT_EQ(index.find("PT00009.PNT"), dir.file("PT00009.PNT"));
}

TEST(DirectoryNameIndex, ReadsTheDirectoryOnce) {
    test::FakeFileSystem files;
    files.add_file("seg/pt00001.pnt", "x");
    files.add_file("seg/PT00002.PNT", "x");
    DirectoryNameIndex index(files, "SEG/", 11);
    // The first listing, of the working directory, turns SEG/ into seg/; the second collects the
    // names. The finds below must add none.
    EXPECT_EQ(files.listed(), (std::vector<std::string>{"", "seg"}));
    EXPECT_EQ(index.find("PT00001.PNT"), "seg/pt00001.pnt");
    EXPECT_EQ(index.find("PT00002.PNT"), "seg/PT00002.PNT");
    // With no match the answer is the path as asked for, SEG included, not the spelling found on
    // disk.
    EXPECT_EQ(index.find("PT00003.PNT"), "SEG/PT00003.PNT");
    EXPECT_EQ(files.listed().size(), 2u);
}

}  // namespace
}  // namespace tallyrun
