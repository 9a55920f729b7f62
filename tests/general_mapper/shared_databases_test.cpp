// The public databases of ../shared/databases (beside the source tree, when
// it is there): every binary that SOURCES.md lists is read, and either maps
// or is refused by the name of a phase and the model feature it uses, never
// by the syntax of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "general_mapper/calphad_model.hpp"
#include "general_mapper/hull_map.hpp"
#include "general_mapper/test_models.hpp"
#include "support/text_files.hpp"

namespace {

using namespace alloy;

struct Binary {
  std::string file, a, b;
};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// The rows of SOURCES.md's table whose file is there: "| `FILE` | ... | A-B, C-D |",
// the binaries as element symbols joined by '-'.
std::vector<Binary> listed(const std::filesystem::path& folder) {
  std::vector<Binary> out;
  for (const std::string& line : test_support::lines_of(test_support::read_file(folder / "SOURCES.md"))) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::size_t close = line.find('`', 3);
    const std::size_t last = line.find_last_of('|', line.size() - 2);
    if (close == std::string::npos || last == std::string::npos || line.back() != '|') continue;
    const std::string file = line.substr(3, close - 3);
    if (!std::filesystem::exists(folder / file)) continue;
    // The last column: symbols (an upper-case letter and an optional lower-case one) around '-'.
    const std::string column = line.substr(last + 1);
    for (std::size_t i = 0; i + 2 < column.size(); ++i) {
      if (column[i] != '-' || i == 0) continue;
      std::size_t s = i - 1;
      if (is_lower(column[s]) && s > 0) --s;
      std::size_t e = i + 1;
      if (!is_upper(column[s]) || !is_upper(column[e])) continue;
      if (e + 1 < column.size() && is_lower(column[e + 1])) ++e;
      out.push_back({file, column.substr(s, i - s), column.substr(i + 1, e - i)});
    }
  }
  return out;
}

// "FILE:LINE: phase NAME: WHAT is not supported".
bool is_refusal(const std::string& error) {
  const std::string tail = " is not supported";
  const std::size_t phase = error.find(": phase ");
  return phase != std::string::npos && error.find(':') < phase && error.size() > tail.size() &&
         error.compare(error.size() - tail.size(), tail.size(), tail) == 0 &&
         error.find(": ", phase + 8) < error.size() - tail.size();
}

TEST(SharedDatabases, EveryBinaryMapsOrIsRefusedByPhaseAndFeature) {
  const std::filesystem::path folder = SHARED_DATABASES_DIR;
  if (!std::filesystem::exists(folder / "SOURCES.md")) GTEST_SKIP() << "no public databases at " << folder;
  const std::vector<Binary> binaries = listed(folder);
  ASSERT_FALSE(binaries.empty()) << "SOURCES.md lists no binary";
  int mapped = 0;
  for (const Binary& b : binaries) {
    SCOPED_TRACE(b.file + " " + b.a + "-" + b.b);
    const std::string text = test_support::read_file(folder / b.file);
    calphad::BinarySystem system;
    std::string error;
    if (!calphad::load_binary_system(text, b.file, b.a, b.b, {}, system, error)) {
      EXPECT_TRUE(is_refusal(error)) << error;  // the phase and what is not supported in it
      continue;
    }
    for (const std::string& w : system.warnings) {
      EXPECT_EQ(w.rfind(b.file + ":", 0), 0u) << w;
      EXPECT_EQ(w.find('\n'), std::string::npos) << w;
    }
    const general_mapper::CalphadModel model(std::move(system));
    ASSERT_TRUE(general_mapper::check_model(model, error, b.a, b.b)) << error;
    for (double t : {600.0, 1000.0}) {
      if (!model.covers(t, t, error)) continue;
      const TemperatureMap map = general_mapper::map_temperature(model, t);
      EXPECT_EQ(map.error, "") << t;
      ++mapped;
    }
  }
  EXPECT_GT(mapped, 0);
}

// Invariants of systems whose phases end inside the composition range, or
// whose file lacks a function its gas calls, against the assessments' as
// published (Bi-Mg: Mg3Bi2 melts at about 1094 K, the alpha/beta change
// near 976 K, eutectics near 536 K and 825 K; Al-Si: the eutectic at
// 850 K, 12.2 at.% Si; Al-Cu: fcc + theta eutectic at 821 K, 17.3 at.% Cu),
// each within 3 K, mapped over a few temperatures around it.
TEST(SharedDatabases, InvariantsOfSystemsWithPhasesOfPartialRange) {
  const std::filesystem::path folder = SHARED_DATABASES_DIR;
  if (!std::filesystem::exists(folder / "SOURCES.md")) GTEST_SKIP() << "no public databases at " << folder;
  struct Case {
    const char* file;
    const char* a;
    const char* b;
    EventKind kind;
    const char* phases;  // as the event names them, joined by '+'
    double temperature;
    double x;  // the composition of its middle phase (or of the congruent point), at.
  };
  const Case cases[] = {
      {"BI-MG-SN.TDB", "BI", "MG", EventKind::eutectic, "RHOMBO_A7+LIQUID+BI2MG3_L", 536, 0.03},
      {"BI-MG-SN.TDB", "BI", "MG", EventKind::eutectic, "BI2MG3_L+LIQUID+HCP_A3", 825, 0.88},
      {"BI-MG-SN.TDB", "BI", "MG", EventKind::congruent, "LIQUID+BI2MG3_H", 1094, 0.60},
      {"COST507.tdb", "AL", "SI", EventKind::eutectic, "FCC_A1+LIQUID+DIAMOND_A4", 850, 0.122},
      {"COST507.tdb", "AL", "CU", EventKind::eutectic, "FCC_A1+LIQUID+ALCU_THETA", 821, 0.173},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.phases);
    calphad::BinarySystem system;
    std::string error;
    ASSERT_TRUE(calphad::load_binary_system(test_support::read_file(folder / c.file), c.file, c.a, c.b, {}, system, error))
        << error;
    const general_mapper::CalphadModel model(std::move(system));
    const PhaseDiagram d = general_mapper::testing::mapped_diagram(model, c.temperature - 8, c.temperature + 8, 2);
    ASSERT_EQ(d.error, "");
    const Event* found = nullptr;
    for (const Event& e : d.events) {
      std::string names;
      for (std::size_t p : e.phases) names += (names.empty() ? "" : "+") + model.phases()[p].name;
      if (e.kind == c.kind && names == c.phases) found = &e;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->temperature, c.temperature, 3);
    EXPECT_NEAR(found->compositions[found->compositions.size() / 2], c.x, 0.01);
  }
}

// COST507 gives ALCE_AMORPHOUS, in Al-Cu a phase of Al alone, the very
// energy of the liquid's Al (GLIQAL).  It ties with the liquid at pure Al
// and is lower nowhere: no region, no field of no width at X = 0, and Al's
// melting is pure Al's change from fcc to liquid.
TEST(SharedDatabases, PhaseOfOneElementTiedWithTheLiquidHasNoRegion) {
  const std::filesystem::path folder = SHARED_DATABASES_DIR;
  if (!std::filesystem::exists(folder / "SOURCES.md")) GTEST_SKIP() << "no public databases at " << folder;
  calphad::BinarySystem system;
  std::string error;
  ASSERT_TRUE(calphad::load_binary_system(test_support::read_file(folder / "COST507.tdb"), "COST507.tdb", "AL", "CU",
                                          {}, system, error))
      << error;
  const general_mapper::CalphadModel model(std::move(system));
  std::size_t amorphous = model.phases().size();
  for (std::size_t p = 0; p < model.phases().size(); ++p) {
    if (model.phases()[p].name == "ALCE_AMORPHOUS") amorphous = p;
  }
  ASSERT_LT(amorphous, model.phases().size());
  ASSERT_TRUE(model.phases()[amorphous].compound);
  const PhaseDiagram d = general_mapper::testing::mapped_diagram(model, 925, 975, 5);
  for (const TemperatureMap& row : d.rows) {
    const std::vector<std::size_t> regions = assemblage(row);
    EXPECT_EQ(std::count(regions.begin(), regions.end(), amorphous), 0) << row.temperature;
  }
  bool melting = false;
  for (const Event& e : d.events) {
    EXPECT_EQ(std::count(e.phases.begin(), e.phases.end(), amorphous), 0) << e.temperature;
    if (std::fabs(e.temperature - 933.47) < 0.01) melting = e.kind == EventKind::pure_A;
  }
  EXPECT_TRUE(melting);
}

}  // namespace
