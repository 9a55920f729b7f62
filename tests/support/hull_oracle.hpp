// Independent checks of a mapped temperature, for any binary model and either
// mapper: a brute-force lower convex hull of finely sampled phases, and the
// thermodynamic identities of each field.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "binary_model/binary_model.hpp"
#include "diagram_records/composition.hpp"
#include "diagram_records/temperature_map.hpp"

namespace alloy::testing {

// A two-phase segment of a brute-force hull: its ends' log-odds and phases.
struct Segment {
  double u_left, u_right;
  std::size_t left, right;
};

// The lower convex hull of every phase sampled uniformly in log-odds from
// -span to span (and every compound), by the monotone chain.  An edge between
// two phases, or between samples of one phase that are not neighbours, is a
// two-phase segment.
inline std::vector<Segment> brute_force_segments(const BinaryModel& model, double t, double du,
                                                 double span = 18.0) {
  struct Point {
    double x, y, g;
    std::size_t phase;
    long index;  // sample number within the phase; -1 for a compound
    double u;
  };
  const auto at = model.at_temperature(t);
  const std::vector<PhaseInfo>& info = model.phases();
  const long n = std::lround(2.0 * span / du);
  std::vector<Point> points;
  points.reserve(info.size() * static_cast<std::size_t>(n + 1));
  // By X, the lowest first where phases share a sample's X; only that one
  // can be on the hull.  Each phase's samples come in order already, so the
  // phases are merged one after another rather than sorted whole.
  auto before = [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.g < b.g); };
  for (std::size_t p = 0; p < info.size(); ++p) {
    const std::size_t start = points.size();
    if (info[p].compound) {
      const double x = info[p].compound_x;
      points.push_back({x, 1.0 - x, at->compound_gibbs(p), p, -1, std::log(x / (1.0 - x))});
    } else {
      for (long i = 0; i <= n; ++i) {
        const double u = -span + static_cast<double>(i) * du;
        const Composition c = composition_from_log_odds(u);
        points.push_back({c.x, c.y, at->at(p, c.x, c.y).g, p, i, u});
      }
    }
    const auto middle = points.begin() + static_cast<std::ptrdiff_t>(start);
    if (!std::is_sorted(middle, points.end(), before)) std::sort(middle, points.end(), before);
    std::inplace_merge(points.begin(), middle, points.end(), before);
  }
  std::vector<std::size_t> hull;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && points[i].x == points[i - 1].x) continue;
    while (hull.size() >= 2) {
      const Point& a = points[hull[hull.size() - 2]];
      const Point& b = points[hull.back()];
      const Point& c = points[i];
      if ((b.x - a.x) * (c.g - a.g) - (b.g - a.g) * (c.x - a.x) <= 0.0) {
        hull.pop_back();
      } else {
        break;
      }
    }
    hull.push_back(i);
  }
  std::vector<Segment> segments;
  for (std::size_t k = 0; k + 1 < hull.size(); ++k) {
    const Point& a = points[hull[k]];
    const Point& b = points[hull[k + 1]];
    const bool neighbours = a.phase == b.phase && a.index >= 0 && b.index == a.index + 1;
    if (!neighbours) segments.push_back({a.u, b.u, a.phase, b.phase});
  }
  return segments;
}

// Every field of the map wider than `wide` in log-odds (and inside the
// sampled span) is a segment of the brute-force hull with the same phases to
// within two samples, and every such segment is a field.  Returns the number
// of fields compared.
inline int expect_same_as_brute_force(const BinaryModel& model, const TemperatureMap& map, double du,
                                      double span = 18.0) {
  const std::vector<Segment> brute = brute_force_segments(model, map.temperature, du, span);
  const double wide = 40.0 * du;
  auto inside = [&](double u) { return std::fabs(u) < span - 1.0; };
  int compared = 0;
  for (const Field& f : map.fields) {
    if (f.right.u - f.left.u < wide || !inside(f.left.u) || !inside(f.right.u)) continue;
    const auto match = std::find_if(brute.begin(), brute.end(), [&](const Segment& s) {
      return std::fabs(s.u_left - f.left.u) <= 2 * du && std::fabs(s.u_right - f.right.u) <= 2 * du;
    });
    EXPECT_NE(match, brute.end()) << "field " << f.left.x << " " << f.right.x
                                  << " not on the brute-force hull";
    if (match == brute.end()) continue;
    EXPECT_EQ(match->left, f.left_phase);
    EXPECT_EQ(match->right, f.right_phase);
    ++compared;
  }
  for (const Segment& s : brute) {
    if (s.u_right - s.u_left < wide || !inside(s.u_left) || !inside(s.u_right)) continue;
    const auto match = std::find_if(map.fields.begin(), map.fields.end(), [&](const Field& f) {
      return std::fabs(s.u_left - f.left.u) <= 2 * du && std::fabs(s.u_right - f.right.u) <= 2 * du;
    });
    EXPECT_NE(match, map.fields.end())
        << "missed a field from " << s.u_left << " to " << s.u_right << " (log-odds), phases "
        << s.left << "+" << s.right;
  }
  return compared;
}

// The identities of every field with the model's own functions: the
// chemical potentials of A and of B equal at both ends (to `tolerance`,
// J/mol), the slope the derivative of G at each solution end, the tangent
// nowhere above any phase, and each single-phase region's phase not above any
// other phase at the region's middle.
inline void expect_identities(const BinaryModel& model, const TemperatureMap& map,
                              double tolerance = 1e-6) {
  const auto at = model.at_temperature(map.temperature);
  const std::vector<PhaseInfo>& info = model.phases();
  SCOPED_TRACE("T = " + std::to_string(map.temperature));
  auto g_of = [&](std::size_t p, double x, double y) {
    return info[p].compound ? at->compound_gibbs(p) : at->at(p, x, y).g;
  };
  double previous = 0.0;
  for (const Field& f : map.fields) {
    EXPECT_LT(f.left.x, f.right.x);
    EXPECT_LE(previous, f.left.x);
    previous = f.right.x;
    double mu_a[2], mu_b[2];
    const Composition* ends[2] = {&f.left, &f.right};
    const std::size_t phases[2] = {f.left_phase, f.right_phase};
    for (int k = 0; k < 2; ++k) {
      const Composition& c = *ends[k];
      const std::size_t p = phases[k];
      if (info[p].compound) {
        // The tangent through the compound's point.
        const double g = at->compound_gibbs(p);
        mu_a[k] = g - c.x * f.slope;
        mu_b[k] = g + c.y * f.slope;
      } else {
        const GibbsPoint gp = at->at(p, c.x, c.y);
        EXPECT_NEAR(gp.dg, f.slope, 1e-9 * (std::fabs(f.slope) + 1e4)) << info[p].name;
        mu_a[k] = gp.g - c.x * gp.dg;
        mu_b[k] = gp.g + c.y * gp.dg;
      }
    }
    EXPECT_NEAR(mu_a[0], mu_a[1], tolerance) << info[f.left_phase].name << "+" << info[f.right_phase].name;
    EXPECT_NEAR(mu_b[0], mu_b[1], tolerance) << info[f.left_phase].name << "+" << info[f.right_phase].name;
    EXPECT_NEAR(f.mu_A, mu_a[0], tolerance);
    EXPECT_NEAR(f.mu_B, mu_b[1], tolerance);
    for (std::size_t p = 0; p < info.size(); ++p) {
      if (info[p].compound) {
        const double xc = info[p].compound_x;
        EXPECT_GE(at->compound_gibbs(p) - (f.mu_A + f.slope * xc), -1e-6) << info[p].name;
        continue;
      }
      for (int i = 1; i < 400; ++i) {
        const double x = i / 400.0;
        EXPECT_GE(g_of(p, x, 1.0 - x) - (f.mu_A + f.slope * x), -1e-6) << info[p].name << " at " << x;
      }
    }
  }
  const std::vector<std::size_t> regions = assemblage(map);
  for (std::size_t k = 0; k < regions.size(); ++k) {
    const double lo = k == 0 ? 0.0 : map.fields[k - 1].right.x;
    const double hi = k == map.fields.size() ? 1.0 : map.fields[k].left.x;
    const double x = 0.5 * (lo + hi);
    if (!(x > 0.0 && x < 1.0) || info[regions[k]].compound) continue;
    const double stable = g_of(regions[k], x, 1.0 - x);
    for (std::size_t p = 0; p < info.size(); ++p) {
      if (info[p].compound) continue;
      EXPECT_LE(stable, g_of(p, x, 1.0 - x) + 1e-6) << info[regions[k]].name << " region at " << x;
    }
  }
}

}  // namespace alloy::testing
