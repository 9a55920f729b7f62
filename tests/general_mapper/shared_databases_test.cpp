// The public databases of ../shared/databases (beside the source tree, when
// it is there): every binary that SOURCES.md lists is read, and either maps
// or is refused by the name of a phase and the model feature it uses, never
// by the syntax of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "general_mapper/calphad_model.hpp"
#include "general_mapper/hull_map.hpp"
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

// What still stops a binary that is not a phase's refusal, each pinned to
// its message so that any change shows: in Ge-Si the A15 phase, whose
// compositions end at X(Si) = 0.75 with a corner there, has no slope at
// the corner itself.
struct Known {
  const char* file;
  const char* binary;
  const char* error;
};
constexpr Known KNOWN[] = {
    {"Ber_2015.TDB", "Ge-Si", "A15_CR3SI: no finite Gibbs energy at X(B) = 0.75"},
};

const char* known_error(const std::string& file, const std::string& binary) {
  for (const Known& k : KNOWN) {
    if (file == k.file && binary == k.binary) return k.error;
  }
  return nullptr;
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
    const char* known = known_error(b.file, b.a + "-" + b.b);
    if (!calphad::load_binary_system(text, b.file, b.a, b.b, {}, system, error)) {
      if (known != nullptr) {
        EXPECT_EQ(error, known);
        continue;
      }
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
      if (known != nullptr && !map.error.empty()) {
        EXPECT_EQ(map.error, known) << t;  // at 600 K; Ge-Si maps at 1000 K
        continue;
      }
      EXPECT_EQ(map.error, "") << t;
      ++mapped;
    }
  }
  EXPECT_GT(mapped, 0);
}

}  // namespace
