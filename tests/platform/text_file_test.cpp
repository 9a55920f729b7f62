// The whole-file reader: a regular file is read as it is, anything else is
// refused by name without waiting on it, and a refusal keeps the caller's
// text.
#include "platform/text_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_folder.hpp"
#include "support/text_files.hpp"

namespace {

using alloy::platform::read_text_file;

TEST(ReadTextFile, ReadsEveryByteOfARegularFile) {
  test_support::ScratchFolder scratch;
  const std::string bytes = std::string("line\r\n\0tab\there\n", 16) + std::string(200000, 'x');
  test_support::write_file(scratch / "t.txt", bytes);
  std::string text = "former", error;
  ASSERT_TRUE(read_text_file((scratch / "t.txt").string(), text, error)) << error;
  EXPECT_EQ(text, bytes);
  test_support::write_file(scratch / "empty.txt", "");
  ASSERT_TRUE(read_text_file((scratch / "empty.txt").string(), text, error)) << error;
  EXPECT_EQ(text, "");
}

TEST(ReadTextFile, RefusesWhatItCannotReadAndKeepsTheText) {
  test_support::ScratchFolder scratch;
  test_support::write_file(scratch / "big.txt", std::string(1001, 'x'));
  test_support::write_file(scratch / "huge.txt", std::string((std::size_t{1} << 20) + 1, 'x'));
  ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);  // opened without waiting for a writer
  struct Case {
    std::string name;
    std::size_t limit;
    std::string error;
  };
  const Case cases[] = {
      {"missing.txt", 1000, "cannot open: No such file or directory"},
      {".", 1000, "cannot read: Is a directory"},
      {"fifo", 1000, "cannot read: not a regular file"},
      {"big.txt", 1000, "larger than 1000 bytes (the limit)"},
      {"huge.txt", std::size_t{1} << 20, "larger than 1 MiB (the limit)"},
  };
  for (const Case& c : cases) {
    std::string text = "kept", error;
    EXPECT_FALSE(read_text_file((scratch / c.name).string(), text, error, c.limit)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(text, "kept") << c.name;
  }
  std::string text, error;
  EXPECT_TRUE(read_text_file((scratch / "big.txt").string(), text, error, 1001)) << error;
  EXPECT_EQ(text.size(), 1001u);
}

}  // namespace
