// Events of a phase that has two fields: each event is matched to the field
// or region that changed, not to the first of that phase.
#include <gtest/gtest.h>

#include <vector>

#include "general_mapper/hull_map.hpp"
#include "general_mapper/test_models.hpp"

namespace {

using namespace alloy;
using namespace alloy::general_mapper;
using namespace alloy::general_mapper::testing;

TEST(Events, EachIsMatchedToTheFieldThatChanged) {
  struct Expected {
    EventKind kind;
    double temperature, x;
  };
  struct Case {
    const char* what;
    PolynomialModel model;
    double from, to;
    std::vector<Expected> events;
  };
  // The temperatures and compositions from the closed forms, apart from the
  // mapper: a gap closes where max over its stretch of -X(1-X)E''(X)/R = T;
  // beta appears where min of E_beta(X) = 2T - 3000.
  const Case cases[] = {
      {"two gaps of one phase, the right one closing first",
       PolynomialModel({{"alpha", {0, 0}, {0, 0}, {{-8000, 0}, {2000, 0}, {20000, 0}}}}, {}), 900, 1250,
       {{EventKind::critical, 953.15, 0.8971}, {EventKind::critical, 1170.28, 0.1115}}},
      {"a phase appearing at a second composition, right of the first",
       PolynomialModel({{"alpha", {0, 0}, {0, 0}, {}},
                        {"beta", {3000, -2}, {3000, -2}, {{4000, 0}, {-3000, 0}, {-40000, 0}}}},
                       {}),
       300, 700, {{EventKind::congruent, 361.08, 0.13445}, {EventKind::congruent, 611.21, 0.87666}}},
  };
  for (const Case& c : cases) {
    const PhaseDiagram d = mapped_diagram(c.model, c.from, c.to, 1.0);
    ASSERT_EQ(d.events.size(), c.events.size()) << c.what;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const Event& e = d.events[i];
      EXPECT_EQ(e.kind, c.events[i].kind) << c.what << " " << i;
      EXPECT_NEAR(e.temperature, c.events[i].temperature, 0.02) << c.what << " " << i;
      ASSERT_EQ(e.compositions.size(), 1u) << c.what << " " << i;
      EXPECT_NEAR(e.compositions[0], c.events[i].x, 2e-3) << c.what << " " << i;
    }
  }
}

}  // namespace
