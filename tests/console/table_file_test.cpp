#include "console/table_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "calc/gx_curve.hpp"
#include "support/scratch_folder.hpp"

namespace alloy {
namespace {

TEST(TableFile, ReportsFilesItCannotCreateOrWrite) {
  test_support::WorkingScratchFolder dir;
  std::filesystem::create_directory("G_Curve.txt");
  TableFile blocked(GX_CURVE_FILE);
  EXPECT_FALSE(blocked.open());
  EXPECT_EQ(blocked.error(), "cannot create G_Curve.txt: Is a directory");

  if (std::filesystem::exists("/dev/full")) {
    std::filesystem::create_symlink("/dev/full", "full.txt");
    TableFile full("full.txt");
    ASSERT_TRUE(full.open());
    std::string table;
    write_gx_curve(table, sample_parameters(), 1000.0);
    full.write(table);
    EXPECT_FALSE(full.close());
    EXPECT_EQ(full.error(), "cannot write full.txt: No space left on device");
  }
}

// Writes of every size, small ones gathered and large ones handed over at
// once, arrive whole and in order; the old table stays until the commit, and
// a link to a regular file has that file replaced.  Two tables started before
// either is closed are committed as they were written.
TEST(TableFile, ReplacesTheTableWithEverythingWrittenInOrder) {
  test_support::WorkingScratchFolder dir;
  std::string expected;
  for (int i = 0; i < 40000; ++i) expected += std::to_string(i) + (i % 7 == 0 ? "\n" : "\t");
  const std::string large(100000, 'x');
  {
    std::ofstream("target.txt") << "old";
    std::filesystem::create_symlink("target.txt", "Line(MultiT).txt");
  }
  TableFile sweep("Line(MultiT).txt");
  TableFile other("other.txt");
  ASSERT_TRUE(sweep.open());
  ASSERT_TRUE(other.open());
  for (std::size_t at = 0; at < expected.size(); at += 13) sweep.write(std::string_view(expected).substr(at, 13));
  sweep.write(large);
  sweep.write("end\n");
  other.write(large);
  sweep.start_sync();
  other.start_sync();
  EXPECT_EQ(dir.read("target.txt"), "old");
  ASSERT_TRUE(sweep.close()) << sweep.error();
  ASSERT_TRUE(other.close()) << other.error();
  ASSERT_TRUE(sweep.commit()) << sweep.error();
  ASSERT_TRUE(other.commit()) << other.error();
  EXPECT_TRUE(std::filesystem::is_symlink("Line(MultiT).txt"));
  EXPECT_EQ(dir.read("target.txt"), expected + large + "end\n");
  EXPECT_EQ(dir.read("other.txt"), large);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);
}

}  // namespace
}  // namespace alloy
