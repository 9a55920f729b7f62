#include "model/parameter_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_folder.hpp"
#include "support/text_files.hpp"

namespace alloy {
namespace {

bool same(const ModelParameters& a, const ModelParameters& b) {
  ModelParameters x = a, y = b;
  const auto xs = parameter_slots(x);
  const auto ys = parameter_slots(y);
  for (int i = 0; i < PARAMETER_COUNT; ++i) {
    if (*xs[i] != *ys[i]) return false;
  }
  return true;
}

// The reason after the file's name, as the programs show it.
std::string reason_of(const ParameterFileError& error) {
  std::string line = PARAMETER_FILE_NAME;
  line += ": ";
  line += parameter_file_reason(error);
  return line;
}

TEST(ReadParameterFile, AnyWhiteSpaceReadsAlikeFromAFileAndFromText) {
  const char* layouts[] = {
      "900\t1500\n0\t0\n0\t0\n10000\t-12.5\n15000\t-10\n",
      "900 1500 0 0 0 0 10000 -12.5 15000 -10",
      "900\t1500\r\n0\t0\r\n\r\n0 0\r\n10000\t-12.5\r\n15000\t-10\r\n",
      "\n\n  900\n1500\n0\n0\n0\n0\n1e4\n-1.25e1\n15000.\n-10\ntrailing words are never read",
  };
  for (const char* text : layouts) {
    test_support::WorkingScratchFolder dir;
    test_support::write_file(PARAMETER_FILE_NAME, text);
    ModelParameters p;
    ParameterFileError error;
    ASSERT_TRUE(read_parameter_file(PARAMETER_FILE_NAME, p, error)) << reason_of(error);
    EXPECT_TRUE(same(p, sample_parameters())) << text;
    ModelParameters q;
    ASSERT_TRUE(read_parameter_text(text, q, error)) << reason_of(error);
    EXPECT_TRUE(same(q, sample_parameters())) << text;
  }
}

TEST(ReadParameterFile, NamesTheFirstValueThatCouldNotBeRead) {
  using Kind = ParameterFileError::Kind;
  const struct {
    const char* text;
    Kind kind;
    int parameter;
    const char* error;
  } cases[] = {
      {"", Kind::missing, 0, "Input_Values.txt: L_alpha: missing, the file ends after 0 numbers"},
      {"900", Kind::missing, 1, "Input_Values.txt: L_beta: missing, the file ends after 1 number"},
      {"900 1500 0 0 0 0 10000 -12.5 15000", Kind::missing, 9,
       "Input_Values.txt: g1 of G_beta_B: missing, the file ends after 9 numbers"},
      {"L_alpha = 900", Kind::not_a_number, 0, "Input_Values.txt: L_alpha: not a number"},
      {"900 1500 0 0 zero", Kind::not_a_number, 4, "Input_Values.txt: g0 of G_alpha_B: not a number"},
      {"900 1e999 0 0 0 0 0 0 0 0", Kind::too_large, 1, "Input_Values.txt: L_beta: too large for a double"},
      {"900,5 1500 0 0 0 0 0 0 0 0", Kind::not_a_number, 1, "Input_Values.txt: L_beta: not a number"},
  };
  for (const auto& c : cases) {
    test_support::WorkingScratchFolder dir;
    test_support::write_file(PARAMETER_FILE_NAME, c.text);
    for (const bool from_file : {true, false}) {
      ModelParameters p = sample_parameters();
      ParameterFileError error;
      EXPECT_FALSE(from_file ? read_parameter_file(PARAMETER_FILE_NAME, p, error)
                             : read_parameter_text(c.text, p, error))
          << c.text;
      EXPECT_EQ(error.kind, c.kind) << c.text;
      EXPECT_EQ(error.parameter, c.parameter) << c.text;
      EXPECT_EQ(reason_of(error), c.error);
      EXPECT_TRUE(same(p, sample_parameters())) << "a failed read leaves the parameters alone";
    }
  }
}

TEST(ReadParameterFile, ReportsTheSystemsReasonWhenItCannotRead) {
  test_support::WorkingScratchFolder dir;
  ModelParameters p;
  ParameterFileError error;
  EXPECT_FALSE(read_parameter_file(PARAMETER_FILE_NAME, p, error));
  EXPECT_EQ(error.kind, ParameterFileError::Kind::cannot_open);
  EXPECT_EQ(reason_of(error), "Input_Values.txt: cannot open: No such file or directory");
  std::filesystem::create_directory(PARAMETER_FILE_NAME);
  EXPECT_FALSE(read_parameter_file(PARAMETER_FILE_NAME, p, error));
  EXPECT_EQ(error.kind, ParameterFileError::Kind::cannot_read);
  EXPECT_EQ(reason_of(error), "Input_Values.txt: cannot read: Is a directory");
}

}  // namespace
}  // namespace alloy
