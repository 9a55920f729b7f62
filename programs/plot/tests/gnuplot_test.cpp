// The scripts against the real gnuplot: every picture draws without a
// warning.
#include "gnuplot.hpp"

#include <gtest/gtest.h>

#include "program_output.hpp"
#include "scripts.hpp"
#include "support.hpp"
#include "calc/table_reader.hpp"
#include "touching.hpp"

namespace alloy::plot {
namespace {

using namespace testing;

GxCurves curves_of(const std::string& fixture_name) {
  return std::get<GxCurves>(read_gx_curves(read_file(fixture(fixture_name) / "G_Curve.txt")));
}

std::vector<SweepTableRow> rows_of(const std::string& fixture_name) {
  return std::get<std::vector<SweepTableRow>>(read_sweep(read_file(fixture(fixture_name) / "Line(MultiT).txt")));
}

TEST(GnuplotScripts, DrawEveryPictureWithoutAWarning) {
  const GxCurves solved = curves_of("solved-1000K");
  const TangentLine line = *std::get<std::optional<TangentLine>>(
      read_tangent_line(read_file(fixture("solved-1000K") / "Line(SingleT).txt")));
  CommonTangent tangent{&line, find_touching_point(solved.x, solved.g_alpha, line.y),
                        find_touching_point(solved.x, solved.g_beta, line.y)};
  const std::vector<std::pair<const char*, std::string>> scripts{
      {"tangent drawn", gx_curves_script(solved, TangentState::drawn, tangent)},
      {"unsolved", gx_curves_script(curves_of("unsolved-600K"), TangentState::unsolved, {})},
      {"line table missing", gx_curves_script(solved, TangentState::missing, {})},
      {"sweep with gaps", sweep_script(rows_of("sweep-with-gaps"))},
      {"sweep unsolved", sweep_script({})},
      {"one temperature", sweep_script({rows_of("sweep-with-gaps")[0]})},
  };
  ScratchFolder scratch;
  tools::ignore_broken_pipes();
  for (const auto& [what, script] : scripts) {
    const tools::RenderResult result =
        tools::render_picture(script, scratch / "picture.svg", tools::PictureFormat::svg);
    EXPECT_TRUE(result.ok()) << what << ": " << result.error;
    EXPECT_EQ(result.messages, "") << what;
    EXPECT_NE(read_file(scratch / "picture.svg").find("</svg>"), std::string::npos) << what;
  }
}

TEST(GnuplotScripts, NoNameOrTextFromATableReachesTheScript) {
  // Only numbers: the header's temperature comes back as a number.
  GxCurves curves = curves_of("unsolved-600K");
  const std::string script = gx_curves_script(curves, TangentState::unsolved, {});
  EXPECT_EQ(script.find("G_Curve"), std::string::npos);
  // The picture goes to standard output: "set output" names no file.
  ASSERT_NE(script.find("set output"), std::string::npos);
  EXPECT_EQ(script.find("set output"), script.find("set output\n"));
  EXPECT_NE(script.find("T = 600 K"), std::string::npos);
}

}  // namespace
}  // namespace alloy::plot
