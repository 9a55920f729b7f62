#include "solidification_picture.hpp"

#include <algorithm>
#include <cmath>

#include "calc/format.hpp"
#include "database_picture.hpp"
#include "label_layout.hpp"
#include "picture_page.hpp"
#include "report/diagram_text.hpp"
#include "report/solidification_text.hpp"

namespace alloy::diagram {

using namespace report;

namespace {

const std::string& name_of_phase(const BinaryModel& model, std::size_t p) { return model.phases()[p].name; }

// The picture's first lines: terminal, title and key.
std::string picture_head(tools::PictureFormat format, const std::string& title) {
  const tools::PictureTerminal terminal(format, {900, 650, 14});
  std::string s = terminal.setup();
  s += "set title " + tools::gnuplot_string(title) + " noenhanced font '" + terminal.font(15) + "'\n";
  s += "set grid xtics ytics lc rgb '#e0e0e0' lw 1 dt 1\n";
  s += "set key below horizontal noenhanced samplen 2.5 spacing 1.15\n";
  return s;
}

}  // namespace

std::string step_picture_script(const BinaryModel& model, const solidification::PropertyDiagram& step,
                                const SystemNames& names, const std::string& tdb_path,
                                tools::PictureFormat format) {
  const std::size_t n = model.phases().size();
  std::string s = picture_head(format, "Phase amounts of " + names.element_a + "-" + names.element_b + " at " +
                                           alloy_text(names, step.x) + ", from " + database_file_name(tdb_path));
  s += "set xlabel 'Temperature (K)'\nset ylabel 'Amount, mol of atoms per mol of alloy'\n";
  s += "set yrange [-0.02:1.12]\nset ytics 0.1\n";
  if (!step.rows.empty()) {
    s += "set xrange [";
    append_fixed(s, step.rows.front().temperature, 6);
    s += ':';
    append_fixed(s, step.rows.back().temperature, 6);
    s += "]\n";
  }
  s += "$amounts << EOD\n";
  for (const solidification::PropertyRow& row : solidification::rows_with_changes(step)) {
    append_fixed(s, row.temperature, 6);
    for (double a : row.amount) {
      s += ' ';
      append_fixed(s, a, 9);
    }
    s += '\n';
  }
  s += "EOD\n";
  int tag = 1;
  for (const solidification::PhaseChange& c : step.changes) {
    s += "set arrow " + std::to_string(tag) + " from first ";
    append_fixed(s, c.temperature, 6);
    s += ", graph 0 to first ";
    append_fixed(s, c.temperature, 6);
    s += ", first 1.02 nohead dt 2 lc rgb '#808080' back\n";
    std::string text = temperature_text(c.temperature, false);
    if (c.invariant) text += std::string(" ") + event_kind_name(c.kind);
    s += "set label " + std::to_string(tag++) + " " + tools::gnuplot_string(text) + " at first ";
    append_fixed(s, c.temperature, 6);
    s += ", first 1.06 center noenhanced\n";
  }
  std::string plots;
  for (std::size_t p = 0; p < n; ++p) {
    plots += plots.empty() ? "plot " : ", \\\n     ";
    plots += "$amounts using 1:" + std::to_string(p + 2) + " with lines lw 2 lc rgb '" + curve_colour(p) +
             "' title " + tools::gnuplot_string(name_of_phase(model, p)) + " noenhanced";
  }
  return s + plots + "\n";
}

std::string scheil_picture_script(const BinaryModel& model, const solidification::ScheilPath& path,
                                  const solidification::PropertyDiagram* equilibrium,
                                  const SystemNames& names, const std::string& tdb_path,
                                  tools::PictureFormat format) {
  std::string s = picture_head(format, "Solidification of " + names.element_a + "-" + names.element_b + " at " +
                                           alloy_text(names, path.x) + ", from " + database_file_name(tdb_path));
  s += "set xlabel 'Fraction of solid'\nset ylabel 'Temperature (K)'\nset xrange [0:1]\nset xtics 0.1\n";
  s += "$scheil << EOD\n";
  double low = path.liquidus;
  for (const solidification::ScheilRow& row : path.rows) {
    append_fixed(s, row.solid_fraction, 9);
    s += ' ';
    append_fixed(s, row.temperature, 6);
    s += '\n';
    low = std::min(low, row.temperature);
  }
  s += "EOD\n";
  const double span = std::max(path.liquidus - low, 1.0);
  s += "set yrange [";
  append_fixed(s, low - 0.08 * span, 6);
  s += ':';
  append_fixed(s, path.liquidus + 0.12 * span, 6);
  s += "]\n";
  std::string plots = "plot $scheil using 1:2 with lines lw 2.2 lc rgb '" + std::string(curve_colour(1)) +
                      "' title 'Scheil-Gulliver'";
  if (equilibrium != nullptr) {
    const std::vector<PhaseInfo>& info = model.phases();
    s += "$equilibrium << EOD\n";
    for (const solidification::PropertyRow& row : solidification::rows_with_changes(*equilibrium)) {
      // From the end of the path (or the frame) to the liquidus.
      if (row.temperature < low - 0.08 * span || row.temperature > path.liquidus + 1e-4) continue;
      double solid = 0.0;
      for (std::size_t p = 0; p < info.size(); ++p) {
        if (!info[p].liquid) solid += row.amount[p];
      }
      append_fixed(s, solid, 9);
      s += ' ';
      append_fixed(s, row.temperature, 6);
      s += '\n';
    }
    s += "EOD\n";
    plots += ", \\\n     $equilibrium using 1:2 with lines lw 2 dt 2 lc rgb '" + std::string(curve_colour(0)) +
             "' title 'equilibrium (lever rule)'";
  }
  std::string end = path.ended ? temperature_text(path.end_temperature, false) : "";
  if (path.ended && path.end_named) end += std::string(" ") + event_kind_name(path.end_kind);
  if (path.ended) {
    s += "set arrow 1 from graph 0, first ";
    append_fixed(s, path.end_temperature, 6);
    s += " to graph 1, first ";
    append_fixed(s, path.end_temperature, 6);
    s += " nohead dt 3 lc rgb '#606060' back\n";
    s += "set label 1 " + tools::gnuplot_string(end) + " at graph 0.02, first ";
    append_fixed(s, path.end_temperature, 6);
    s += " left offset 0,0.7 noenhanced\n";
  }
  s += "set label 2 " + tools::gnuplot_string("liquidus " + temperature_text(path.liquidus, false)) +
       " at graph 0.02, first ";
  append_fixed(s, path.liquidus, 6);
  s += " left offset 0,0.7 noenhanced\n";
  return s + plots + "\n";
}

}  // namespace alloy::diagram
