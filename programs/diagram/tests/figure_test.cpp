// Figures for a paper, read back from the SVG as a reader sees them: every
// field of the table and every invariant, critical and congruent point of
// the summary written in the picture (on the plot or in its key), leader
// lines that cross neither each other nor a text, the same layout in every
// format and with --celsius, and the figure options (--label, --title,
// --weight-percent, --overlay, --size) with their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "database_picture.hpp"
#include "diagram_records/figure_names.hpp"
#include "diagram_picture.hpp"
#include "general_mapper/calphad_model.hpp"
#include "program_fixture.hpp"
#include "support/svg_picture.hpp"
#include "support/text_files.hpp"

namespace {

using namespace alloy;
using namespace alloy::diagram;
using namespace alloy::report;
using alloy::svg_test::Picture;
using alloy::svg_test::Point;
using alloy::svg_test::Polyline;
using test_support::gnuplot_installed;

const std::string SHARED = std::string(SHARED_DATABASES_DIR);

std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, by);) parts.push_back(part);
  return parts;
}

// What the table and the summary say the picture must show: each region's
// name as the picture writes it, and each event's text.
std::set<std::string> expected_texts(const std::string& table, const std::string& summary) {
  std::set<std::string> texts;
  std::istringstream rows(table);
  std::string row;
  std::getline(rows, row);  // the header
  while (std::getline(rows, row)) {
    const std::vector<std::string> cells = split(row, '\t');
    if (cells.size() < 2) continue;
    const std::size_t plus = cells[1].find('+');
    texts.insert(plus == std::string::npos
                     ? cells[1]
                     : two_phase_field_name(cells[1].substr(0, plus), cells[1].substr(plus + 1)));
  }
  std::istringstream lines(summary);
  std::string section;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ", 0) != 0) {
      section = line;
      continue;
    }
    const std::size_t kelvin = line.find(" K  ");
    const std::string t = line.substr(2, kelvin + 2 - 2);
    if (section.rfind("Three-phase", 0) == 0) {
      const std::size_t colon = line.find(':', kelvin);
      texts.insert(colon == std::string::npos ? " " + t : line.substr(kelvin + 4, colon - kelvin - 4) + " " + t);
    } else if (section.rfind("Critical", 0) == 0 || section.rfind("Congruent", 0) == 0) {
      texts.insert(t);
    }
  }
  return texts;
}

std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xc0) != 0x80;
  return n;
}

bool segments_cross(const Polyline& a, const Polyline& b) {
  auto side = [](const Point& p, const Point& q, const Point& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double d1 = side(b[0], b[1], a[0]), d2 = side(b[0], b[1], a[1]);
  const double d3 = side(a[0], a[1], b[0]), d4 = side(a[0], a[1], b[1]);
  return d1 * d2 < 0 && d3 * d4 < 0;
}

// The texts' boxes, a little inside their ink (0.5 em a character, the
// height of capitals above the baseline), and whether a leader passes
// through one.
bool passes_through_text(const Polyline& leader, const alloy::svg_test::Text& t) {
  if (t.rotated || t.size == 0) return false;
  const double w = 0.5 * t.size * static_cast<double>(characters(t.text));
  double left = t.anchor == "start" ? t.x : (t.anchor == "end" ? t.x - w : t.x - w / 2);
  double right = left + w;
  double top = t.y - 0.65 * t.size, bottom = t.y;
  left += 2, right -= 2, top += 1, bottom -= 1;
  const Polyline edges[] = {{{left, top}, {right, top}}, {{right, top}, {right, bottom}},
                            {{right, bottom}, {left, bottom}}, {{left, bottom}, {left, top}}};
  for (const Polyline& e : edges) {
    if (segments_cross(leader, e)) return true;
  }
  return false;
}

class Figure : public alloy::diagram_program::Program {
 protected:
  std::string database(const std::string& name) {
    const std::string own = std::string(TDB_DATA_DIR) + "/" + name;
    return std::filesystem::exists(own) ? own : SHARED + "/" + name;
  }

  // Runs a diagram with --svg and checks that the picture names
  // everything the table and the summary hold, and its leaders.
  Picture expect_complete(const std::vector<std::string>& arguments, const std::string& svg_name) {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--out", "table.txt", "--svg", svg_name});
    const auto o = run(all);
    EXPECT_EQ(o.status, 0) << o.err;
    const Picture svg = alloy::svg_test::read_picture(alloy::diagram_program::read_file(path(svg_name)));
    const std::set<std::string> wanted = expected_texts(alloy::diagram_program::read_file(path("table.txt")), o.out);
    EXPECT_GT(wanted.size(), 3u);
    for (const std::string& text : wanted) {
      // A temperature may carry degrees Celsius after it.
      bool shown = svg.has_text(text) || svg.has_text_containing(text + " (");
      // The regular-solution summary gives no kind: the kind is before it.
      for (const std::string& t : svg.texts) {
        shown = shown || (t.size() > text.size() && t.compare(t.size() - text.size(), text.size(), text) == 0);
      }
      EXPECT_TRUE(shown) << svg_name << ": " << text;
    }
    // Each number of the key below the plot stands on the plot too.
    for (const alloy::svg_test::Text& k : svg.placed) {
      if (k.text.empty() || k.text.find_first_not_of("0123456789") != std::string::npos || k.y < svg.bottom + 40) continue;
      bool on_plot = false;
      for (const alloy::svg_test::Text* t : svg.texts_named(k.text)) {
        on_plot = on_plot || (t->x > svg.left && t->x < svg.right && t->y > svg.top && t->y < svg.bottom);
      }
      EXPECT_TRUE(on_plot) << svg_name << ": key number " << k.text;
    }
    const alloy::svg_test::Series* leaders = svg.find("leader lines");
    if (leaders != nullptr) {
      for (std::size_t i = 0; i < leaders->lines.size(); ++i) {
        EXPECT_EQ(leaders->lines[i].size(), 2u);
        if (leaders->lines[i].size() != 2) continue;
        for (std::size_t j = 0; j < i; ++j) {
          EXPECT_FALSE(segments_cross(leaders->lines[i], leaders->lines[j])) << svg_name << ": leaders " << i << ", " << j;
        }
        for (const alloy::svg_test::Text& t : svg.placed) {
          EXPECT_FALSE(passes_through_text(leaders->lines[i], t)) << svg_name << ": leader " << i << " through " << t.text;
        }
      }
    }
    return svg;
  }
};

TEST_F(Figure, EveryFieldAndEveryInvariantOfComplexSystemsIsInThePicture) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  struct Case {
    const char* file;
    const char* components;
    const char* from;
    const char* to;
    const char* step;
  };
  // Compounds, three-phase lines close together and thin fields; then
  // real systems where the shared databases are at hand.
  for (const Case& c : {Case{"a_b_compounds.tdb", "A,B", "400", "1300", "1"},
                        Case{"al_zn.tdb", "AL,ZN", "500", "1000", "1"},
                        Case{"Mie_2010.TDB", "CU,SN", "300", "1400", "0.5"},
                        Case{"alzn_mey.TDB", "AL,ZN", "300", "1000", "0.5"},
                        Case{"aupt_gro.tdb", "AU,PT", "300", "2100", "1"}}) {
    const std::string file = database(c.file);
    if (!std::filesystem::exists(file)) {
      std::cout << "skipped " << c.file << ": no " << file << "\n";
      continue;
    }
    const std::vector<std::string> arguments{"--tdb", file, "--components", c.components, "--from", c.from,
                                             "--to", c.to, "--step", c.step};
    const Picture kelvin = expect_complete(arguments, "k.svg");
    std::vector<std::string> celsius = arguments;
    celsius.push_back("--celsius");
    const Picture both = expect_complete(celsius, "c.svg");
    // The same layout: every text of the plot that is not a temperature
    // stands where it stood without degrees Celsius.
    for (const alloy::svg_test::Text& t : kelvin.placed) {
      if (t.text.find(" K") != std::string::npos || t.text.find("Temperature") != std::string::npos) continue;
      bool same = false;
      for (const alloy::svg_test::Text* u : both.texts_named(t.text)) {
        same = same || (std::fabs(u->x - t.x) < 0.05 && std::fabs(u->y - t.y) < 0.05);
      }
      if (t.x > kelvin.left && t.x < kelvin.right && t.y > kelvin.top && t.y < kelvin.bottom) {
        EXPECT_TRUE(same) << c.file << ": " << t.text << " moved with --celsius";
      }
    }
  }
  // The regular-solution gap set: its eutectoid by kind and temperature.
  write("gap.txt", "20000 0\n0 0\n0 0\n9800 -5\n9800 -5\n");
  const Picture gap = expect_complete({"--params", "gap.txt", "--from", "300", "--to", "2200", "--step", "0.5"}, "gap.svg");
  EXPECT_TRUE(gap.has_text("eutectoid 1000.76 K"));
  // With beta the liquid, the same line is a eutectic, and nothing else moves.
  const Picture liquid = expect_complete(
      {"--params", "gap.txt", "--from", "300", "--to", "2200", "--step", "0.5", "--liquid", "beta"}, "gap-liquid.svg");
  EXPECT_TRUE(liquid.has_text("eutectic 1000.76 K"));
  EXPECT_FALSE(liquid.has_text("eutectoid 1000.76 K"));
  EXPECT_EQ(liquid.texts.size(), gap.texts.size());
}

// The layout is made once in the page's pixels: the texts stand in the same
// places in every format.
TEST(FigureLayout, TheSameInEveryFormat) {
  const std::string text = test_support::read_file(std::string(TDB_DATA_DIR) + "/a_b_compounds.tdb");
  calphad::BinarySystem system;
  std::string error;
  ASSERT_TRUE(calphad::load_binary_system(text, "a_b_compounds.tdb", "A", "B", {}, system, error)) << error;
  const general_mapper::CalphadModel model(std::move(system));
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(400, 1300, 2, range), RangeFault::none);
  const PhaseDiagram diagram = general_mapper::map_phase_diagram(model, range, 1);
  DiagramData data = database_data(model, diagram, range);
  data.title = {"A\xe2\x80\x93" "B"};
  std::vector<std::vector<double>> places;
  for (tools::PictureFormat format : {tools::PictureFormat::svg, tools::PictureFormat::png, tools::PictureFormat::pdf}) {
    for (bool celsius : {false, true}) {
      const DiagramPicture picture = draw_diagram(data, {format, celsius, {}});
      std::vector<double> these;
      for (const PlacedText& t : picture.texts) these.insert(these.end(), {t.box_left, t.box_top, t.box_right, t.box_bottom});
      places.push_back(these);
    }
  }
  for (const auto& p : places) EXPECT_EQ(p, places.front());
}

// A key longer than a small page leaves room for makes the page taller:
// the plot keeps its height, every key entry is on the page, and the run
// leaves no temporary file behind (it ended in an abort before).
TEST_F(Figure, ALongKeyOnASmallPageMakesThePageTaller) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  // Our compounds fixture over a wide range: the key's entries took
  // more rows than the single-column page has.
  {
    const char* c = "a_b_compounds.tdb";
    const auto o = run({"--tdb", database(c), "--components", "A,B", "--from", "300", "--to", "2500",
                        "--step", "10", "--svg", "s.svg", "--size", "single"});
    ASSERT_EQ(o.status, 0) << c << ": " << o.err;
    const std::string text = alloy::diagram_program::read_file(path("s.svg"));
    const std::size_t at = text.find(" height=\"");
    ASSERT_NE(at, std::string::npos) << c;
    const double height = std::strtod(text.c_str() + at + 9, nullptr);
    const Picture svg = alloy::svg_test::read_picture(text);
    EXPECT_GT(svg.bottom - svg.top, 100.0) << c << ": the plot squeezed";
    for (const alloy::svg_test::Text& t : svg.placed) {
      EXPECT_GT(t.y, 0.0) << c << ": " << t.text;
      EXPECT_LT(t.y, height) << c << ": " << t.text << " below the page";
    }
    for (const auto& entry : std::filesystem::directory_iterator(path("."))) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << c << ": left behind " << entry.path();
    }
  }
}

TEST_F(Figure, LabelTitleWeightPercentOverlayAndSize) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  const std::string tdb = database("a_b_compounds.tdb");
  write("measured.tsv", "T (K)\tX\tlabel\n# a comment\n900\t0.1\tthermal analysis\n"
                        "820\t0.3\tthermal analysis\n700\t0.8\n");
  const auto o = run({"--tdb", tdb, "--components", "a,b", "--from", "400", "--to", "1300", "--step", "2",
                      "--svg", "f.svg", "--label", "LIQUID=L,FCC_A1=\xce\xb1,BCC_A2=\xce\xb2", "--title",
                      "Figure 2", "--overlay", "measured.tsv", "--size", "double"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string text = alloy::diagram_program::read_file(path("f.svg"));
  const Picture svg = alloy::svg_test::read_picture(text);
  EXPECT_NE(text.find("width=\"700\" height=\"480\""), std::string::npos);
  EXPECT_TRUE(svg.has_text("Figure 2"));
  EXPECT_FALSE(svg.has_text_containing("phase diagram from"));
  EXPECT_TRUE(svg.has_text("x(B), mole fraction"));
  for (const char* name : {"L", "\xce\xb1 + L", "AB + \xce\xb2", "L + \xce\xb2"}) EXPECT_TRUE(svg.has_text(name)) << name;
  EXPECT_FALSE(svg.has_text_containing("LIQUID"));
  // The measured points: one series per label, with its legend entry.
  const alloy::svg_test::Series* analysis = svg.find("thermal analysis");
  const alloy::svg_test::Series* unnamed = svg.find("measured");
  ASSERT_NE(analysis, nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(analysis->markers.size(), 2u);
  ASSERT_EQ(unnamed->markers.size(), 1u);
  EXPECT_NEAR(svg.composition(unnamed->markers[0].x), 0.8, 0.002);
  EXPECT_TRUE(svg.has_text("thermal analysis"));
  EXPECT_TRUE(svg.has_text("measured"));

  // Weight percent from the ELEMENT lines' masses (50 and 100): AB at
  // x = 0.5 stands at w = 2/3, A3B at 0.25 at w = 0.4.
  const auto w = run({"--tdb", tdb, "--components", "A,B", "--from", "400", "--to", "1300", "--step", "2",
                      "--svg", "w.svg", "--weight-percent"});
  ASSERT_EQ(w.status, 0) << w.err;
  const Picture ws = alloy::svg_test::read_picture(alloy::diagram_program::read_file(path("w.svg")));
  EXPECT_TRUE(ws.has_text("w(B), weight percent"));
  EXPECT_TRUE(ws.has_text("100"));
  std::set<long> compounds;
  for (const Polyline& line : ws.find("compounds")->lines) compounds.insert(std::lround(ws.composition(line[0].x) * 300));
  EXPECT_EQ(compounds, (std::set<long>{120, 200}));
  EXPECT_NEAR(weight_fraction(0.5, 50, 100), 2.0 / 3.0, 1e-15);
}

TEST_F(Figure, FigureOptionsSayWhatIsWrong) {
  const std::string tdb = database("a_b_compounds.tdb");
  write("bad.tsv", "900\t0.1\n900\tx\n");
  write("far.tsv", "2000\t0.1\n");
  write("massless.tdb", "ELEMENT A FCC_A1 !\nELEMENT B FCC_A1 0 0 0 !\nPHASE FCC_A1 % 1 1 !\n"
                        "CONSTITUENT FCC_A1 :A,B : !\nPARAMETER G(FCC_A1,A;0) 298.15 0; 3000 N !\n"
                        "PARAMETER G(FCC_A1,B;0) 298.15 0; 3000 N !\n");
  const std::vector<std::string> db{"--tdb", tdb, "--components", "A,B", "--from", "400", "--to", "1300", "--step", "5"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = db;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--svg", "d.svg", "--weight-percent"}, 2,
            "--weight-percent: the regular-solution model has no atomic masses (a database's ELEMENT lines give them: --tdb)"},
           {with({"--label", "FCC_A1=a"}), 2, "--label: no picture is asked for (--svg or --plot)"},
           {with({"--svg", "d.svg", "--label", "GAMMA=g"}), 1,
            "--label: GAMMA is not a phase of the diagram (LIQUID, FCC_A1, BCC_A2, A3B, AB)"},
           {with({"--svg", "d.svg", "--label", "FCC_A1"}), 1, "--label: \"FCC_A1\" is not PHASE=NAME"},
           {with({"--svg", "d.svg", "--label", "FCC_A1=a,fcc_a1=b"}), 1, "--label: fcc_a1 is named twice"},
           {with({"--svg", "d.svg", "--overlay", "bad.tsv"}), 1, "--overlay: bad.tsv:2: \"x\" is not a composition"},
           {with({"--svg", "d.svg", "--overlay", "far.tsv"}), 1,
            "--overlay: far.tsv: 2000 K is outside the temperatures mapped, 400 to 1300 K"},
           {with({"--svg", "d.svg", "--overlay", "none.tsv"}), 1,
            "--overlay: none.tsv: cannot open: No such file or directory"},
           {{"--tdb", "massless.tdb", "--components", "A,B", "--from", "400", "--to", "500", "--step", "50", "--svg",
             "d.svg", "--weight-percent"},
            1, "--weight-percent: the database gives no atomic mass for A (the third value of its ELEMENT line)"},
           {with({"--svg", "d.svg", "--size", "huge"}), 2, ""}}) {
    const auto o = run(c.arguments);
    EXPECT_EQ(o.status, c.status) << c.message << o.err;
    if (!c.message.empty()) {
      EXPECT_EQ(o.err, "binary-alloy-diagram: " + c.message + "\n");
    }
    EXPECT_FALSE(exists("d.svg")) << c.message;
  }
}

TEST_F(Figure, GxPictureWithCelsiusLabelsAndEveryLegendEntryOnThePage) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  const auto o = run({"--tdb", database("a_b_compounds.tdb"), "--components", "A,B", "--gx-at", "800", "--svg",
                      "gx.svg", "--celsius", "--label", "LIQUID=L", "--size", "single"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string text = alloy::diagram_program::read_file(path("gx.svg"));
  const Picture svg = alloy::svg_test::read_picture(text);
  EXPECT_TRUE(svg.has_text("Gibbs energies of A\xe2\x80\x93" "B at 800 K (526.85 \xc2\xb0" "C), from a_b_compounds.tdb"));
  ASSERT_NE(svg.find("L"), nullptr);
  // Every entry of the legend, on a narrow page, stands on the page.
  for (const char* entry : {"L", "FCC_A1", "BCC_A2", "stable common tangents", "touching points", "compounds"}) {
    const auto found = svg.texts_named(entry);
    ASSERT_FALSE(found.empty()) << entry;
    EXPECT_GT(found.back()->y, svg.bottom) << entry;
    EXPECT_LT(found.back()->y, 300) << entry;
    EXPECT_GT(found.back()->x, 0) << entry;
    EXPECT_LT(found.back()->x, 350) << entry;
  }
}

}  // namespace
