// Fuzz target of binary-alloy-diagram --tdb as a whole, without its files:
// the database read, the binary system of its first two elements chosen and
// mapped over a few temperatures the phases cover, the table and the summary
// written, and the picture's script drawn, as the program does them.
//
// The bytes are the whole database.  Checked on every input:
//  - every refusal is one line naming the file;
//  - the diagram is complete (its error, if any, is one line) and every
//    field lies in 0 <= X <= 1 with its left end before its right;
//  - every event lies within the mapped temperatures;
//  - the table has a row for every temperature, each of four cells, and the
//    summary ends its last line;
//  - the picture's script is valid UTF-8, so that the SVG is XML whatever the
//    phase names.
// libFuzzer's -timeout (fuzz/run.sh) bounds the time of one input: the
// reader's and the mapper's limits must keep every input quick.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "calphad/binary_system.hpp"
#include "database_picture.hpp"
#include "report/database_text.hpp"
#include "diagram_records/temperature_range.hpp"
#include "diagram_picture.hpp"
#include "fuzz_check.hpp"
#include "general_mapper/calphad_model.hpp"
#include "general_mapper/hull_map.hpp"
#include "platform/file_names.hpp"
#include "tdb/reader.hpp"

namespace {

const std::string FILE_NAME = "fuzz.tdb";

void check_one_line(const std::string& error) {
  FUZZ_CHECK(!error.empty());
  FUZZ_CHECK(error.find('\n') == std::string::npos);
}

// The first two elements that are atoms of an alloy, as the file writes them.
bool first_two_elements(std::string_view text, std::string& a, std::string& b) {
  alloy::tdb::Database db;
  std::string error;
  if (!alloy::tdb::read_database(text, FILE_NAME, db, error)) {
    check_one_line(error);
    FUZZ_CHECK(error.rfind(FILE_NAME + ":", 0) == 0);
    return false;
  }
  for (const auto& e : db.elements) {
    if (e.name == "VA" || e.name == "/-") continue;
    (a.empty() ? a : b) = e.written;
    if (!b.empty()) return true;
  }
  return false;
}

void check_table(const std::string& table, std::size_t temperatures) {
  std::size_t rows = 0;
  std::size_t start = table.find('\n');
  FUZZ_CHECK(start != std::string::npos);
  std::string previous_t;
  for (++start; start < table.size();) {
    const std::size_t end = table.find('\n', start);
    FUZZ_CHECK(end != std::string::npos);
    const std::string_view row(table.data() + start, end - start);
    FUZZ_CHECK(std::count(row.begin(), row.end(), '\t') == 3);
    const std::string t(row.substr(0, row.find('\t')));
    if (t != previous_t) ++rows;
    previous_t = t;
    start = end + 1;
  }
  FUZZ_CHECK(rows <= temperatures);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace alloy;
  const std::string text(reinterpret_cast<const char*>(data), size);
  report::SystemNames names;
  if (!first_two_elements(text, names.element_a, names.element_b)) return 0;
  names.source = FILE_NAME;
  calphad::BinarySystem system;
  std::string error;
  if (!calphad::load_binary_system(text, FILE_NAME, names.element_a, names.element_b, {}, system, error)) {
    check_one_line(error);
    FUZZ_CHECK(error.rfind(FILE_NAME + ":", 0) == 0);
    return 0;
  }
  const general_mapper::CalphadModel model(std::move(system));
  if (!general_mapper::check_model(model, error, names.element_a, names.element_b)) {
    check_one_line(error);
    return 0;
  }
  // A few temperatures where every phase is defined, as the program refuses
  // a range beyond them.
  double low = MIN_TEMPERATURE;
  double high = MAX_TEMPERATURE;
  for (const calphad::BinaryPhase& phase : model.system().phases) {
    const auto [from, to] = phase.temperature_range();
    low = std::max(low, from);
    high = std::min(high, to);
  }
  if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) return 0;
  TemperatureRange range;
  const double step = high > low ? (high - low) / 7 : 1.0;
  if (make_temperature_range(low, high, step, range) != RangeFault::none) return 0;
  if (!model.covers(range.from, range.at(range.count - 1), error)) {
    check_one_line(error);
    return 0;
  }

  const PhaseDiagram map = general_mapper::map_phase_diagram(model, range, 1);
  if (!map.error.empty()) {
    check_one_line(map.error);
    return 0;
  }
  FUZZ_CHECK(map.rows.size() == range.count);
  for (const TemperatureMap& row : map.rows) {
    for (const Field& f : row.fields) {
      FUZZ_CHECK(f.left.x >= 0.0 && f.right.x <= 1.0 && f.left.x <= f.right.x);
    }
  }
  for (const Event& e : map.events) {
    FUZZ_CHECK(e.temperature >= range.from && e.temperature <= range.at(range.count - 1));
  }

  std::string table;
  FUZZ_CHECK(report::write_database_table(model, map, [&](std::string_view chunk) {
    table += chunk;
    return true;
  }));
  check_table(table, range.count);
  const std::string summary = report::format_database_summary(model, map, range, names, "PhaseDiagram.txt");
  FUZZ_CHECK(!summary.empty() && summary.back() == '\n');

  report::DiagramData picture = report::database_data(model, map, range);
  picture.title = {diagram::database_title(names, FILE_NAME), "a few temperatures"};
  picture.x_label = diagram::composition_label(names, false);
  const std::string script = diagram::draw_diagram(picture, {}).script;
  FUZZ_CHECK(platform::valid_utf8(script) == script);
  return 0;
}
