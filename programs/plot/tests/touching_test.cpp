// Finding where the common tangent touches each curve from the tables alone.
#include "touching.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support.hpp"
#include "scripts.hpp"
#include "calc/table_reader.hpp"

namespace alloy::plot {
namespace {

using testing::fixture;
using test_support::read_file;

// The composition grid of the tables: 0.001 advanced by repeated addition.
std::vector<double> grid() {
  std::vector<double> x;
  for (double v = 0.001; v < 1.0; v += 0.001) x.push_back(v);
  return x;
}

// A value as the tables hold it, with six decimals.
double six_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return std::strtod(text, nullptr);
}

TEST(TouchingPoint, FindsTheSolverCompositionsInTheSampleTables) {
  const auto curves = std::get<GxCurves>(read_gx_curves(read_file(fixture("solved-1000K") / "G_Curve.txt")));
  const auto line =
      *std::get<std::optional<TangentLine>>(read_tangent_line(read_file(fixture("solved-1000K") / "Line(SingleT).txt")));
  // The console showed X1 0.426809 and X2 0.217009 for this calculation.
  const TouchingPoint alpha = find_touching_point(curves.x, curves.g_alpha, line.y);
  const TouchingPoint beta = find_touching_point(curves.x, curves.g_beta, line.y);
  EXPECT_EQ(alpha.where, TouchingPoint::Where::inside);
  EXPECT_NEAR(alpha.x, 0.426809, 1.5e-6);
  EXPECT_NEAR(beta.x, 0.217009, 1.5e-6);
  EXPECT_TRUE(touches(alpha));
  EXPECT_TRUE(touches(beta));
  // On the line Y = aX + b of that calculation.
  EXPECT_NEAR(alpha.y, -2320.069524 * alpha.x - 4463.365757, 1e-5);
  EXPECT_NEAR(beta.y, -2320.069524 * beta.x - 4463.365757, 1e-5);
  EXPECT_NEAR(beta.y, -4966.840579, 0.01);
}

// A regular solution's curve at 1000 K (or as given) and its tangent at x0,
// both with the tables' six decimals.
struct Tangency {
  double x0;
  double temperature;
  double tolerance;
  bool rough;
};

void PrintTo(const Tangency& tangency, std::ostream* out) {
  *out << "X = " << tangency.x0 << " at " << tangency.temperature << " K";
}

class TouchingPointOnModelCurves : public ::testing::TestWithParam<Tangency> {};

TEST_P(TouchingPointOnModelCurves, LiesWithinToleranceOfTheTruePoint) {
  const auto [x0, t, tolerance, rough] = GetParam();
  const double rt = 8.3145 * t;
  const double l = 900;
  auto g = [&](double x) { return l * x * (1 - x) + rt * (x * std::log(x) + (1 - x) * std::log(1 - x)); };
  const double slope = l * (1 - 2 * x0) + rt * std::log(x0 / (1 - x0));
  const std::vector<double> x = grid();
  std::vector<double> curve, line;
  for (double v : x) {
    curve.push_back(six_decimals(g(v)));
    line.push_back(six_decimals(g(x0) + slope * (v - x0)));
  }
  const TouchingPoint point = find_touching_point(x, curve, line);
  EXPECT_EQ(point.where, TouchingPoint::Where::inside);
  EXPECT_NEAR(point.x, x0, tolerance);
  EXPECT_EQ(point.rough, rough);
  // The label shows only the decimals that are right.
  char shown[32];
  std::snprintf(shown, sizeof shown, rough ? "X1 = %.3f" : "X1 = %.4f", x0);
  EXPECT_EQ(touching_label("X1", point), shown);
  EXPECT_TRUE(touches(point)) << "gap " << point.gap << " tolerance " << point.tolerance;
}

// Close to the ends the curve bends sharply and the fit is less exact; in
// the grid's first and last steps only three points are left.
INSTANTIATE_TEST_SUITE_P(AcrossTheGrid, TouchingPointOnModelCurves,
                         ::testing::Values(Tangency{0.4268086, 1000, 1e-6, false},
                                           Tangency{0.2170085, 1000, 1e-6, false},
                                           Tangency{0.0137011, 805, 2e-6, false},
                                           Tangency{0.0044273, 805, 5e-6, false},
                                           Tangency{0.9832776, 1490, 2e-6, false},
                                           Tangency{0.9912747, 1490, 5e-6, false},
                                           Tangency{0.0016, 1000, 1e-4, true}, Tangency{0.9984, 1000, 1e-4, true}));

TEST(TouchingPoint, IgnoresWhereTheLineCrossesTheCurve) {
  // The curve touches the line at 0.3004 and crosses it exactly on the grid
  // point 0.8, where curve and line are equal: closer than anywhere near the
  // touching point.
  const std::vector<double> x = grid();
  std::vector<double> curve, line;
  for (double v : x) {
    const double y = -1000 - 2000 * v;
    line.push_back(y);
    curve.push_back(y + 50 * (v - 0.3004) * (v - 0.3004) * (0.8 - v));
  }
  const TouchingPoint point = find_touching_point(x, curve, line);
  EXPECT_EQ(point.where, TouchingPoint::Where::inside);
  EXPECT_NEAR(point.x, 0.3004, 1e-6);
  EXPECT_NEAR(point.y, -1000 - 2000 * 0.3004, 1e-6);
  EXPECT_TRUE(touches(point));
}

TEST(TouchingPoint, ALineThatStaysClearOfTheCurveDoesNotTouch) {
  const std::vector<double> x = grid();
  std::vector<double> curve, line;
  for (double v : x) {
    line.push_back(-3000 + 100 * v);
    curve.push_back(-3000 + 100 * v + 40 + 20000 * (v - 0.4) * (v - 0.4));
  }
  const TouchingPoint point = find_touching_point(x, curve, line);
  EXPECT_NEAR(point.x, 0.4, 1e-6);
  EXPECT_NEAR(point.gap, 40, 1e-6);
  EXPECT_FALSE(touches(point));
}

TEST(TouchingPoint, BeyondTheGridIsReportedAtItsEnd) {
  const std::vector<double> x = grid();
  for (const double x0 : {0.0004, 0.9997}) {
    std::vector<double> curve, line;
    for (double v : x) {
      line.push_back(500 * v);
      curve.push_back(500 * v + 3e5 * (v - x0) * (v - x0));
    }
    const TouchingPoint point = find_touching_point(x, curve, line);
    EXPECT_EQ(point.where, x0 < 0.5 ? TouchingPoint::Where::below_grid : TouchingPoint::Where::above_grid) << x0;
    EXPECT_DOUBLE_EQ(point.x, x0 < 0.5 ? x.front() : x.back());
    EXPECT_TRUE(touches(point));
  }
}

}  // namespace
}  // namespace alloy::plot
