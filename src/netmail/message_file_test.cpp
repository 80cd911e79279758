#include "netmail/message_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tallyrun {
namespace {

TEST(MessageFile, NamingNeverReplacesAnExistingFile) {
    test::TempDir dir;
    test::write_file(dir.file("5.msg"), "kept");
    MessageFile file;
    ASSERT_TRUE(file.create(dir.path()));
    ASSERT_TRUE(file.write("new message"));
    ASSERT_TRUE(file.close());
    std::string temporary = file.temporary_path();
    EXPECT_EQ(file.name_as(dir.file("5.msg")), MessageFile::Naming::taken);
    EXPECT_EQ(test::read_file(dir.file("5.msg")), "kept");
    EXPECT_TRUE(std::filesystem::exists(temporary));

    EXPECT_EQ(file.name_as(dir.file("6.msg")), MessageFile::Naming::named);
    EXPECT_EQ(test::read_file(dir.file("6.msg")), "new message");
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST(MessageFile, GetsTheUsualPermissions) {
    test::TempDir dir;
    mode_t previous = umask(022);
    MessageFile file;
    ASSERT_TRUE(file.create(dir.path()));
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(file.temporary_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);  // not only the owner's, as a bare temporary file would be
}

TEST(MessageFile, DiscardedOrDestroyedLeavesNothing) {
    test::TempDir dir;
    {
        MessageFile file;
        ASSERT_TRUE(file.create(dir.path()));
        ASSERT_TRUE(file.write("half"));
        EXPECT_FALSE(std::filesystem::is_empty(dir.path()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    MessageFile file;
    ASSERT_TRUE(file.create(dir.path()));
    ASSERT_TRUE(file.close());
    file.discard();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_FALSE(file.write("after"));
}

}  // namespace
}  // namespace tallyrun
