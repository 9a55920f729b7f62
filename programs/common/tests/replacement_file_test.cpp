// Files that take the former one's place only when complete.
#include "replacement_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support.hpp"

namespace alloy::tools {
namespace {

using namespace testing;

// The text written to path through a file with the programs' rules.
bool replace_file(const fs::path& path, std::string_view text, std::string& error) {
  platform::ReplacementFile file(path.string(), PROGRAM_FILE_RULES);
  if (file.open() && file.write(text) && file.commit()) return true;
  error = describe(file.error());
  return false;
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneWithTheirModes) {
  WorkingScratchFolder scratch;
  std::string error;
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(replace_file(scratch.path() / "table.txt", "first\n", error)) << error;
  EXPECT_EQ(read_file(scratch.path() / "table.txt"), "first\n");
  EXPECT_EQ(fs::status(scratch.path() / "table.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  fs::permissions(scratch.path() / "table.txt", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(replace_file(scratch.path() / "table.txt", "second\n", error)) << error;
  EXPECT_EQ(read_file(scratch.path() / "table.txt"), "second\n");
  EXPECT_EQ(fs::status(scratch.path() / "table.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"table.txt"});
  ::umask(mask);
}

TEST(ReplaceFile, ALinkStaysAndTheFileItNamesIsReplaced) {
  WorkingScratchFolder scratch;
  fs::create_directory(scratch.path() / "real");
  write_file(scratch.path() / "real" / "table.txt", "old\n");
  fs::create_symlink("real/table.txt", scratch.path() / "link.txt");
  std::string error;
  ASSERT_TRUE(replace_file(scratch.path() / "link.txt", "new\n", error)) << error;
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "link.txt"));
  EXPECT_EQ(read_file(scratch.path() / "real" / "table.txt"), "new\n");
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"link.txt", "real"}));
}

TEST(ReplaceFile, DevicesAreWrittenInPlaceAndAFullOneIsAnError) {
  std::string error;
  EXPECT_TRUE(replace_file("/dev/null", "anything\n", error)) << error;
  EXPECT_FALSE(replace_file("/dev/full", "anything\n", error));
  EXPECT_EQ(error, "cannot write: No space left on device");
}

TEST(ReplaceFile, FailuresLeaveTheFormerFileAndNoTemporaryOne) {
  WorkingScratchFolder scratch;
  std::string error;
  EXPECT_FALSE(replace_file(scratch.path() / "no" / "such.txt", "x", error));
  EXPECT_EQ(error, "cannot open: No such file or directory");
  EXPECT_FALSE(replace_file("", "x", error));
  EXPECT_EQ(error, "cannot open: No such file or directory");
  fs::create_directory(scratch.path() / "folder");
  EXPECT_FALSE(replace_file(scratch.path() / "folder", "x", error));
  EXPECT_EQ(error, "cannot open: Is a directory");

  write_file(scratch.path() / "table.txt", "former\n");
  {
    platform::ReplacementFile file((scratch.path() / "table.txt").string(), PROGRAM_FILE_RULES);
    ASSERT_TRUE(file.open()) << describe(file.error());
    EXPECT_GT(file.fd(), 2);
    ASSERT_TRUE(file.write("half a ta"));
    file.start_sync();
    EXPECT_EQ(names_in(scratch.path()).size(), 3u) << "the temporary file beside the table";
    // Not committed: an error came up before the table was complete.
  }
  EXPECT_EQ(read_file(scratch.path() / "table.txt"), "former\n");
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"folder", "table.txt"}));
}

TEST(ReplaceFile, AProtectedFileIsRefusedAndAReplacedOneKeepsItsGroup) {
  WorkingScratchFolder scratch;
  std::string error;
  // Read-only for everyone (as `chmod 444` leaves it): refused, even for
  // root, whom the permissions do not stop.
  write_file(scratch.path() / "read-only.txt", "kept\n");
  fs::permissions(scratch.path() / "read-only.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(replace_file(scratch.path() / "read-only.txt", "new\n", error));
  EXPECT_EQ(error, "cannot open: Permission denied");
  EXPECT_EQ(read_file(scratch.path() / "read-only.txt"), "kept\n");
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"read-only.txt"});

  // A group of the user's other than the one new files get.
  std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)) + 1);
  groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
  gid_t other = ::getegid();
  for (const gid_t g : groups) {
    if (g != ::getegid()) other = g;
  }
  if (::geteuid() == 0) other = ::getegid() == 1 ? 2 : 1;  // root may give any group
  if (other == ::getegid()) GTEST_SKIP() << "the user belongs to one group only";
  const fs::path table = scratch.path() / "table.txt";
  write_file(table, "former\n");
  ASSERT_EQ(::chown(table.c_str(), static_cast<uid_t>(-1), other), 0);
  ASSERT_EQ(::chmod(table.c_str(), 0640), 0);
  ASSERT_TRUE(replace_file(table, "new\n", error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(table.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, other);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(table), "new\n");
}

}  // namespace
}  // namespace alloy::tools
