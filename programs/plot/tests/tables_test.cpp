// Reading the three tables: what a good table yields, and for each way a
// table can be damaged, the line that is named and the reason.
#include "calc/table_reader.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "support.hpp"

namespace alloy::plot {
namespace {

using testing::fixture;
using test_support::read_file;

const std::string& solved_gx() {
  static const std::string text = read_file(fixture("solved-1000K") / "G_Curve.txt");
  return text;
}
const std::string& solved_line() {
  static const std::string text = read_file(fixture("solved-1000K") / "Line(SingleT).txt");
  return text;
}
const std::string& sweep() {
  static const std::string text = read_file(fixture("sweep-with-gaps") / "Line(MultiT).txt");
  return text;
}

// The text with line number `line` (1-based) replaced; an empty
// replacement removes the line.
std::string with_line(const std::string& text, int line, const std::string& replacement) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start) + 1;
  return text.substr(0, start) + (replacement.empty() ? "" : replacement + "\n") + text.substr(end);
}

// The text cut after its first `lines` lines.
std::string first_lines(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

TEST(GxCurvesTable, ReadsTheCurvesOnTheWholeGrid) {
  const auto read = read_gx_curves(solved_gx());
  ASSERT_TRUE(std::holds_alternative<GxCurves>(read)) << std::get<TableFault>(read).reason;
  const auto& curves = std::get<GxCurves>(read);
  EXPECT_EQ(curves.temperature, 1000);
  ASSERT_EQ(curves.x.size(), 999u);
  ASSERT_EQ(curves.g_alpha.size(), 999u);
  ASSERT_EQ(curves.g_beta.size(), 999u);
  EXPECT_DOUBLE_EQ(curves.x.front(), 0.001);
  EXPECT_DOUBLE_EQ(curves.x.back(), 0.999);
  // The row of X(B) 0.500, alpha before beta.
  EXPECT_DOUBLE_EQ(curves.x[499], 0.5);
  EXPECT_DOUBLE_EQ(curves.g_alpha[499], -5538.172233);
  EXPECT_DOUBLE_EQ(curves.g_beta[499], -4138.172233);
  EXPECT_DOUBLE_EQ(curves.g_beta.back(), 4928.253627);
}

TEST(GxCurvesTable, ReadsAnyTemperatureTheHeaderCanShow) {
  for (const auto& [shown, kelvin] : std::vector<std::pair<std::string, double>>{
           {"(T=273K)", 273}, {"(T=0K)", 0}, {"(T=-5K)", -5}, {"(T=-0K)", 0}}) {
    const auto read = read_gx_curves(with_line(solved_gx(), 1, "X(B)\tG(alpha)\tG(beta)\t" + shown));
    ASSERT_TRUE(std::holds_alternative<GxCurves>(read)) << shown;
    EXPECT_EQ(std::get<GxCurves>(read).temperature, kelvin) << shown;
  }
}

TEST(TangentLineTable, ReadsTheLineOrNothingForAnEmptyFile) {
  const auto read = read_tangent_line(solved_line());
  ASSERT_TRUE(std::holds_alternative<std::optional<TangentLine>>(read));
  const auto& line = std::get<std::optional<TangentLine>>(read);
  ASSERT_TRUE(line.has_value());
  ASSERT_EQ(line->y.size(), 999u);
  EXPECT_DOUBLE_EQ(line->y.front(), -4465.685826);
  EXPECT_DOUBLE_EQ(line->y.back(), -6781.115211);

  const auto unsolved = read_tangent_line(read_file(fixture("unsolved-600K") / "Line(SingleT).txt"));
  ASSERT_TRUE(std::holds_alternative<std::optional<TangentLine>>(unsolved));
  EXPECT_FALSE(std::get<std::optional<TangentLine>>(unsolved).has_value());
}

TEST(SweepTable, ReadsTheRowsInFileOrder) {
  const auto read = read_sweep(sweep());
  ASSERT_TRUE(std::holds_alternative<std::vector<SweepTableRow>>(read));
  const auto& rows = std::get<std::vector<SweepTableRow>>(read);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_DOUBLE_EQ(rows[0].temperature, 900);
  EXPECT_DOUBLE_EQ(rows[0].x1, 0.240940);
  EXPECT_DOUBLE_EQ(rows[0].x2, 0.098405);
  EXPECT_EQ(rows[0].iteration, 16);
  EXPECT_DOUBLE_EQ(rows[4].temperature, 1050);  // after the gap
  EXPECT_DOUBLE_EQ(rows[9].temperature, 1200);

  const auto none = read_sweep(read_file(fixture("sweep-unsolved") / "Line(MultiT).txt"));
  ASSERT_TRUE(std::holds_alternative<std::vector<SweepTableRow>>(none));
  EXPECT_TRUE(std::get<std::vector<SweepTableRow>>(none).empty());
}

TEST(Tables, AcceptWindowsLineEndsAndEmptyLinesAtTheEnd) {
  std::string crlf;
  for (char c : sweep()) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const auto sweep_read = read_sweep(crlf + "\r\n\n");
  ASSERT_TRUE(std::holds_alternative<std::vector<SweepTableRow>>(sweep_read));
  EXPECT_EQ(std::get<std::vector<SweepTableRow>>(sweep_read).size(), 10u);
  EXPECT_TRUE(std::holds_alternative<GxCurves>(read_gx_curves(solved_gx() + "\n\n")));
}

enum class Table { gx, line, sweep };

struct Damage {
  const char* what;
  Table table;
  std::function<std::string()> text;
  int line;
  const char* reason;  // a part of the reason
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DamagedTable : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedTable, NamesTheLineAndTheReason) {
  const Damage& damage = GetParam();
  const std::string text = damage.text();
  std::optional<TableFault> fault;
  switch (damage.table) {
    case Table::gx:
      if (auto read = read_gx_curves(text); std::holds_alternative<TableFault>(read)) fault = std::get<TableFault>(read);
      break;
    case Table::line:
      if (auto read = read_tangent_line(text); std::holds_alternative<TableFault>(read)) {
        fault = std::get<TableFault>(read);
      }
      break;
    case Table::sweep:
      if (auto read = read_sweep(text); std::holds_alternative<TableFault>(read)) fault = std::get<TableFault>(read);
      break;
  }
  ASSERT_TRUE(fault.has_value()) << "accepted";
  EXPECT_EQ(fault->line, damage.line) << fault->reason;
  EXPECT_NE(fault->reason.find(damage.reason), std::string::npos) << fault->reason;
  EXPECT_EQ(fault->reason.find('\n'), std::string::npos) << "one line";
}

const std::string& gx() { return solved_gx(); }
const std::string& line() { return solved_line(); }

INSTANTIATE_TEST_SUITE_P(
    Tables, DamagedTable,
    ::testing::Values(
        Damage{"G_Curve.txt empty", Table::gx, [] { return std::string(); }, 1, "empty file"},
        Damage{"G_Curve.txt header only", Table::gx, [] { return first_lines(gx(), 1); }, 2, "rule of hyphens"},
        Damage{"G_Curve.txt cut after 500 rows", Table::gx, [] { return first_lines(gx(), 502); }, 503,
               "ends after 500 of 999 rows"},
        Damage{"G_Curve.txt cut inside a row", Table::gx,
               [] { return first_lines(gx(), 501) + "0.500\t-5538.17"; }, 502, "cut short"},
        Damage{"G_Curve.txt without its last row", Table::gx, [] { return first_lines(gx(), 1000); }, 1001,
               "ends after 998 of 999 rows"},
        Damage{"G_Curve.txt with a row left out", Table::gx, [] { return with_line(gx(), 252, ""); }, 252,
               "expected 0.250"},
        Damage{"G_Curve.txt with a row too many", Table::gx,
               [] { return gx() + "1.000\t0.000000\t0.000000\n"; }, 1002, "after the last of the 999 rows"},
        Damage{"G_Curve.txt of another kind of table", Table::gx,
               [] { return with_line(gx(), 1, "X(B)\tG(alpha)\tG(gamma)\t(T=1000K)"); }, 1, "header"},
        Damage{"G_Curve.txt without the temperature", Table::gx,
               [] { return with_line(gx(), 1, "X(B)\tG(alpha)\tG(beta)"); }, 1, "header"},
        Damage{"G_Curve.txt with a temperature that is no number", Table::gx,
               [] { return with_line(gx(), 1, "X(B)\tG(alpha)\tG(beta)\t(T=hotK)"); }, 1, "not a number"},
        Damage{"G_Curve.txt without its rule", Table::gx, [] { return with_line(gx(), 2, ""); }, 2,
               "rule of hyphens"},
        Damage{"G_Curve.txt with a word for a number", Table::gx,
               [] { return with_line(gx(), 12, "0.010\t-506.1\tlots"); }, 12, "G(beta) \"lots\" is not a number"},
        Damage{"G_Curve.txt with a number and more", Table::gx,
               [] { return with_line(gx(), 12, "0.010\t-506.1x\t-1.0"); }, 12, "G(alpha)"},
        Damage{"G_Curve.txt with nan", Table::gx, [] { return with_line(gx(), 12, "0.010\tnan\t-1.0"); }, 12,
               "not a finite number"},
        Damage{"G_Curve.txt with a field missing", Table::gx, [] { return with_line(gx(), 5, "0.003\t-1.0"); }, 5,
               "expected 3 tab-separated fields, found 2"},
        Damage{"G_Curve.txt with spaces for tabs", Table::gx,
               [] { return with_line(gx(), 5, "0.003 -1.0 -2.0"); }, 5, "found 1"},
        Damage{"G_Curve.txt with an empty line inside", Table::gx,
               [] { return first_lines(gx(), 299) + "\n" + gx().substr(first_lines(gx(), 299).size()); }, 300,
               "found 1"},
        Damage{"Line(SingleT).txt cut after its rule", Table::line, [] { return first_lines(line(), 2); }, 3,
               "ends after 0 of 999 rows"},
        Damage{"Line(SingleT).txt cut after 998 rows", Table::line, [] { return first_lines(line(), 1000); }, 1001,
               "ends after 998 of 999 rows"},
        Damage{"Line(SingleT).txt of another kind of table", Table::line,
               [] { return with_line(line(), 1, "X(B)\tZ"); }, 1, "header \"X(B) Y\""},
        Damage{"Line(SingleT).txt with three fields", Table::line,
               [] { return with_line(line(), 40, "0.038\t-1.0\t-2.0"); }, 40, "expected 2"},
        Damage{"Line(MultiT).txt empty", Table::sweep, [] { return std::string(); }, 1, "empty file"},
        Damage{"Line(MultiT).txt cut inside its rule", Table::sweep,
               [] { return first_lines(sweep(), 1) + "-----"; }, 2, "cut short"},
        Damage{"Line(MultiT).txt cut inside its last row", Table::sweep,
               [] { return first_lines(sweep(), 11) + "1200.00\t0.70"; }, 12, "cut short"},
        Damage{"Line(MultiT).txt with a composition above 1", Table::sweep,
               [] { return with_line(sweep(), 4, "925.00\t1.291736\t0.126218\t12"); }, 4,
               "X1 \"1.291736\" is not a mole fraction"},
        Damage{"Line(MultiT).txt with a negative composition", Table::sweep,
               [] { return with_line(sweep(), 4, "925.00\t0.291736\t-0.1\t12"); }, 4, "X2"},
        Damage{"Line(MultiT).txt with a fractional iteration", Table::sweep,
               [] { return with_line(sweep(), 5, "950.00\t0.339445\t0.155277\t14.5"); }, 5, "whole number"},
        Damage{"Line(MultiT).txt with a field missing", Table::sweep,
               [] { return with_line(sweep(), 6, "975.00\t0.384376\t0.185553"); }, 6,
               "expected 4 tab-separated fields, found 3"},
        Damage{"Line(MultiT).txt with a console line", Table::sweep,
               [] { return with_line(sweep(), 6, "975.00\tNO SOLUTION"); }, 6, "found 2"},
        Damage{"Line(MultiT).txt with a wrong header", Table::sweep,
               [] { return with_line(sweep(), 1, "Temp.(K)\tX1\tX2"); }, 1, "header"}),
    [](const ::testing::TestParamInfo<Damage>& case_info) {
      std::string name;
      for (const char* c = case_info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace
}  // namespace alloy::plot
