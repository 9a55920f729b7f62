// The G-X picture's temperature from the curves of G_Curve.txt: as typed,
// never with a digit the table cannot tell.
#include "curve_temperature.hpp"

#include <gtest/gtest.h>

#include <string>

#include "calc/table_reader.hpp"
#include "calc/tables.hpp"
#include "model/model.hpp"

namespace alloy::plot {
namespace {

// G_Curve.txt as binary-alloy writes it at temperature t.
GxCurves table_at(const ModelParameters& p, double t) {
  std::string text;
  append_gx_curve_head(text, t);
  for_each_grid_composition([&](double x) {
    append_gx_curve_row(text, x, gibbs_energy(p, Phase::alpha, x, t), gibbs_energy(p, Phase::beta, x, t));
  });
  return std::get<GxCurves>(read_gx_curves(text));
}

TEST(CurveTemperature, TheTemperatureAsTypedFromTheCurves) {
  ModelParameters gap;
  gap.L_alpha = 20000;
  gap.G_beta_A = {9800, -5};
  gap.G_beta_B = {9800, -5};
  struct Case {
    ModelParameters params;
    double t;
    const char* text;
  };
  for (const Case& c : {Case{sample_parameters(), 1000.7, "1000.7 K"}, Case{sample_parameters(), 1000, "1000 K"},
                        Case{sample_parameters(), 999.123456, "999.123456 K"},
                        Case{sample_parameters(), 300.25, "300.25 K"}, Case{gap, 1500.5, "1500.5 K"},
                        Case{gap, 873.15, "873.15 K"}}) {
    const GxCurves curves = table_at(c.params, c.t);
    const CurveTemperature t = curve_temperature(curves);
    EXPECT_EQ(t.text, c.text) << c.t;
    EXPECT_TRUE(t.from_curves) << c.t;
  }
}

TEST(CurveTemperature, OnlyTheHeadersKelvinWhenTheCurvesCannotTell) {
  GxCurves curves = table_at(sample_parameters(), 1000.7);
  // The two curves of two temperatures: they disagree.
  curves.g_beta = table_at(sample_parameters(), 1000.9).g_beta;
  CurveTemperature t = curve_temperature(curves);
  EXPECT_EQ(t.text, "1001 K (to the whole kelvin)");
  EXPECT_FALSE(t.from_curves);
  // Curves of another temperature than the header's.
  curves = table_at(sample_parameters(), 1000.7);
  curves.temperature = 1200;
  EXPECT_EQ(curve_temperature(curves).text, "1200 K (to the whole kelvin)");
}

}  // namespace
}  // namespace alloy::plot
