// The labelled phase diagram as a reader sees it: gnuplot draws it and the
// SVG is read back.  Every field is named inside its own polygons, one colour
// per kind of field, the three-phase line with its temperature, a gap's
// edges joined through its marked critical point, the temperatures of the
// title as typed, nothing closing the fields at the ends of the range, and
// coarse steps said.  Then the formats and the database systems through the
// program itself.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diagram_picture.hpp"
#include "regular_mapper/phase_diagram.hpp"
#include "gnuplot.hpp"
#include "program_fixture.hpp"
#include "program_output.hpp"
#include "support/scratch_folder.hpp"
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

// The regular-solution sets of the pictures.
ModelParameters gap_set() {  // alpha L = 20000, beta 9800 - 5T at both ends
  ModelParameters p;
  p.L_alpha = 20000;
  p.G_beta_A = {9800, -5};
  p.G_beta_B = {9800, -5};
  return p;
}
ModelParameters critical_set() {  // alpha's gap alone: beta far above
  ModelParameters p;
  p.L_alpha = 20000;
  p.G_beta_A = {100000, 0};
  p.G_beta_B = {100000, 0};
  return p;
}

struct Drawn {
  DiagramPicture picture;
  Picture svg;
};

Drawn draw(const ModelParameters& params, double from, double to, double step, bool celsius = false) {
  Drawn d;
  TemperatureRange range;
  EXPECT_EQ(make_temperature_range(from, to, step, range), RangeFault::none);
  const PhaseDiagram diagram = regular_mapper::analytic_phase_diagram(params, range);
  DiagramData data = regular_solution_data(diagram, range);
  data.title = {regular_solution_title(""), range_title(range)};
  d.picture = draw_diagram(data, {tools::PictureFormat::svg, celsius, {}});
  test_support::WorkingScratchFolder scratch;
  tools::ignore_broken_pipes();
  const tools::RenderResult result =
      tools::render_picture(d.picture.script, scratch.path() / "d.svg", tools::PictureFormat::svg);
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.messages, "");
  d.svg = alloy::svg_test::read_picture(test_support::read_file(scratch.path() / "d.svg"));
  return d;
}

// The series of a field's kind: "field alpha + beta" for beta + alpha too.
std::string kind_title(const std::string& label, const std::vector<std::string>& phases) {
  const std::size_t plus = label.find(" + ");
  if (plus == std::string::npos || label.find('\'') != std::string::npos) return "field " + label;
  std::string left = label.substr(0, plus), right = label.substr(plus + 3);
  const auto index = [&](const std::string& name) {
    return std::find(phases.begin(), phases.end(), name) - phases.begin();
  };
  if (index(left) > index(right)) std::swap(left, right);
  return "field " + left + " + " + right;
}

bool inside_any(const alloy::svg_test::Series& series, const Point& p) {
  for (const Polyline& polygon : series.polygons) {
    if (alloy::svg_test::inside_polygon(polygon, p)) return true;
  }
  return false;
}

// Every field is named once, by a text that stands inside the polygons of
// its kind: its middle and the ends of its extent (0.55 em a character, at
// the height of its lower-case letters).
void expect_every_field_named_inside(const Drawn& d, const std::vector<std::string>& phases) {
  std::multiset<std::string> names;
  for (const PhaseField& f : d.picture.geometry.fields) names.insert(f.name);
  std::multiset<std::string> shown;
  for (const alloy::svg_test::Text& t : d.svg.placed) {
    if (names.count(t.text) == 0) continue;
    shown.insert(t.text);
    const alloy::svg_test::Series* kind = d.svg.find(kind_title(t.text, phases));
    ASSERT_NE(kind, nullptr) << t.text;
    ASSERT_EQ(t.anchor, "middle") << t.text;
    const double half = 0.55 * t.size * static_cast<double>(t.text.size()) / 2;
    const double middle = t.y - 0.3 * t.size;  // from the baseline
    for (const Point& p : {Point{t.x, middle}, Point{t.x - half, middle - 0.3 * t.size},
                           Point{t.x + half, middle - 0.3 * t.size}, Point{t.x - half, middle + 0.3 * t.size},
                           Point{t.x + half, middle + 0.3 * t.size}}) {
      EXPECT_TRUE(inside_any(*kind, p)) << t.text << " at " << p.x << "," << p.y;
    }
  }
  EXPECT_EQ(shown, names);
}

// One fill for all the polygons of a kind, another for each other kind.
void expect_one_colour_per_kind(const Picture& svg) {
  std::set<std::string> colours;
  std::size_t kinds = 0;
  for (const alloy::svg_test::Series& s : svg.series) {
    if (s.title.rfind("field ", 0) != 0) continue;
    ++kinds;
    ASSERT_FALSE(s.fills.empty()) << s.title;
    for (const std::string& fill : s.fills) EXPECT_EQ(fill, s.fills.front()) << s.title;
    colours.insert(s.fills.front());
  }
  EXPECT_EQ(colours.size(), kinds);
}

double pixel_y(const Picture& svg, double t, double low, double high) {
  return svg.bottom - (t - low) / (high - low) * (svg.bottom - svg.top);
}
double pixel_x(const Picture& svg, double x) { return svg.left + x * (svg.right - svg.left); }

TEST(DiagramPicture, SampleSetLensNamedInsideWithTheRangeAsTyped) {
  if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
  const Drawn d = draw(sample_parameters(), 800, 1500, 0.5);
  expect_every_field_named_inside(d, {"alpha", "beta"});
  expect_one_colour_per_kind(d.svg);
  EXPECT_EQ(d.picture.geometry.fields.size(), 3u);  // alpha, beta, beta + alpha
  EXPECT_TRUE(d.svg.has_text("A-B phase diagram, regular-solution model, sample parameter set"));
  EXPECT_TRUE(d.svg.has_text("800 K to 1500 K in steps of 0.5 K"));
  EXPECT_TRUE(d.svg.has_text("X(B), mole fraction of B"));
  EXPECT_TRUE(d.svg.has_text("Temperature (K)"));
  EXPECT_FALSE(d.svg.has_text_containing("Boundaries computed"));
  EXPECT_EQ(d.svg.find("computed boundary points"), nullptr);
}

TEST(DiagramPicture, GapSetThreePhaseLineAcrossItsWidthWithItsTemperature) {
  if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
  const Drawn d = draw(gap_set(), 300, 2200, 1);
  expect_every_field_named_inside(d, {"alpha", "beta"});
  expect_one_colour_per_kind(d.svg);
  // alpha (twice), beta, alpha' + alpha'', alpha + beta, beta + alpha.
  EXPECT_EQ(d.picture.geometry.fields.size(), 6u);
  // alpha + beta and beta + alpha: one kind, one colour.
  const alloy::svg_test::Series* mixed = d.svg.find("field alpha + beta");
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(d.svg.find("field beta + alpha"), nullptr);

  const alloy::svg_test::Series* lines = d.svg.find("three-phase lines");
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->lines.size(), 1u);
  Polyline line = lines->lines[0];
  ASSERT_EQ(line.size(), 2u);
  if (line[0].x > line[1].x) std::swap(line[0], line[1]);
  const double y = pixel_y(d.svg, 1000.7649, 300, 2200);
  EXPECT_NEAR(line[0].y, y, 0.6);
  EXPECT_NEAR(line[1].y, y, 0.6);
  // Across the whole width: from alpha's composition on one side of the
  // gap to the other's.
  EXPECT_NEAR(d.svg.composition(std::min(line[0].x, line[1].x)), 0.169669, 0.002);
  EXPECT_NEAR(d.svg.composition(std::max(line[0].x, line[1].x)), 0.830331, 0.002);
  const auto labels = d.svg.texts_named("eutectoid 1000.76 K");
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_LT(std::fabs(labels[0]->y - 0.3 * labels[0]->size - y), 1.6 * labels[0]->size);
  EXPECT_GT(labels[0]->x, line[0].x - 80);
  EXPECT_LT(labels[0]->x, line[1].x + 80);
  // The boundaries of the fields above and below end on the line's ends
  // and in its middle (beta's point).
  const alloy::svg_test::Series* bounds = d.svg.find("phase boundaries");
  ASSERT_NE(bounds, nullptr);
  std::set<long> ends;
  for (const Polyline& b : bounds->lines) {
    for (const Point& p : b) {
      if (std::fabs(p.y - y) < 0.05) ends.insert(std::lround(d.svg.composition(p.x) * 100));
    }
  }
  EXPECT_EQ(ends, (std::set<long>{17, 50, 83}));
}

TEST(DiagramPicture, GapEdgesJoinedThroughTheMarkedCriticalPoint) {
  if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
  const Drawn d = draw(critical_set(), 300, 1400, 1);
  expect_every_field_named_inside(d, {"alpha", "beta"});
  const alloy::svg_test::Series* critical = d.svg.find("critical points");
  ASSERT_NE(critical, nullptr);
  ASSERT_EQ(critical->markers.size(), 1u);
  const Point c = critical->markers[0];
  // L/(2R) = 1202.718... at X = 1/2.
  EXPECT_NEAR(c.x, pixel_x(d.svg, 0.5), 0.6);
  EXPECT_NEAR(c.y, pixel_y(d.svg, 1202.718, 300, 1400), 0.6);
  // One boundary runs up to the point and on down the other side.
  bool joined = false;
  for (const Polyline& b : d.svg.find("phase boundaries")->lines) {
    for (std::size_t i = 1; i + 1 < b.size(); ++i) {
      if (std::hypot(b[i].x - c.x, b[i].y - c.y) < 0.6 && b.front().x < c.x - 100 && b.back().x > c.x + 100)
        joined = true;
      if (std::hypot(b[i].x - c.x, b[i].y - c.y) < 0.6 && b.back().x < c.x - 100 && b.front().x > c.x + 100)
        joined = true;
    }
  }
  EXPECT_TRUE(joined);
  // alpha around and above the gap is one field, named once.
  EXPECT_EQ(d.svg.texts_named("alpha").size(), 1u);
  EXPECT_EQ(d.svg.texts_named("alpha' + alpha''").size(), 1u);
  EXPECT_EQ(d.svg.texts_named("1202.72 K").size(), 1u);
}

TEST(DiagramPicture, TheEndsOfTheRangeCloseNothingAndCoarseStepsAreSaid) {
  if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
  // The lens crosses both ends of 1000-1200 K.
  const Drawn d = draw(sample_parameters(), 1000, 1200, 0.5);
  for (const Polyline& b : d.svg.find("phase boundaries")->lines) {
    for (std::size_t i = 1; i < b.size(); ++i) {
      const bool flat = std::fabs(b[i].y - b[i - 1].y) < 0.01 && std::fabs(b[i].x - b[i - 1].x) > 1;
      EXPECT_FALSE(flat && (std::fabs(b[i].y - d.svg.top) < 1 || std::fabs(b[i].y - d.svg.bottom) < 1))
          << "a boundary along the frame at y = " << b[i].y;
    }
  }
  expect_every_field_named_inside(d, {"alpha", "beta"});

  const Drawn coarse = draw(gap_set(), 300, 1800, 50, true);
  EXPECT_TRUE(coarse.svg.has_text("Boundaries computed at the dots, every 50 K, and drawn straight between them"));
  const alloy::svg_test::Series* dots = coarse.svg.find("computed boundary points");
  ASSERT_NE(dots, nullptr);
  EXPECT_GT(dots->markers.size(), 40u);
  // Degrees Celsius on the right and beside the invariant.
  EXPECT_TRUE(coarse.svg.has_text("Temperature (\xc2\xb0" "C)"));
  EXPECT_TRUE(coarse.svg.has_text_containing("K (7"));
  expect_every_field_named_inside(coarse, {"alpha", "beta"});
}

TEST(DiagramPicture, TheTitleGivesTheTemperaturesAsTyped) {
  TemperatureRange range;
  ASSERT_EQ(make_temperature_range(1000.7, 1100.25, 0.05, range), RangeFault::none);
  EXPECT_EQ(range_title(range), "1000.7 K to 1100.25 K in steps of 0.05 K");
  ASSERT_EQ(make_temperature_range(1000.7, 1000.7, 1, range), RangeFault::none);
  EXPECT_EQ(range_title(range), "at 1000.7 K");
  EXPECT_EQ(regular_solution_title("dir/it's.txt"),
            "A-B phase diagram, regular-solution model, parameters from it's.txt");
}

// The program: --plot chooses the format by the name, and says why not.
class PictureProgram : public alloy::diagram_program::Program {
 protected:
  void copy_fixture(const std::string& name) {
    std::filesystem::copy_file(std::string(TDB_DATA_DIR) + "/" + name, path(name));
  }
};

TEST_F(PictureProgram, PlotWritesTheFormatItsExtensionNames) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  struct Case {
    const char* name;
    std::string start;
    const char* end;
  };
  for (const Case& c : {Case{"d.png", "\x89PNG\r\n\x1a\n", "IEND"}, Case{"D.PDF", "%PDF-", "%%EOF"},
                        Case{"d.svg", "<?xml", "</svg>"}}) {
    const auto o = run({"--step", "5", "--plot", c.name});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find(std::string("Picture in ") + c.name + "\n"), std::string::npos) << o.out;
    const std::string picture = alloy::diagram_program::read_file(path(c.name));
    EXPECT_EQ(picture.rfind(c.start, 0), 0u) << c.name;
    EXPECT_NE(picture.find(c.end, picture.size() - 40), std::string::npos) << c.name;
  }
  // --svg stays SVG whatever the name, beside a --plot.
  const auto both = run({"--step", "5", "--svg", "a.png", "--plot", "b.png", "--celsius"});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(alloy::diagram_program::read_file(path("a.png")).rfind("<?xml", 0), 0u);
  EXPECT_EQ(alloy::diagram_program::read_file(path("b.png")).rfind("\x89PNG", 0), 0u);
}

TEST_F(PictureProgram, PlotNamesThatChooseNoFormatOrOneFileTwiceAreRefused) {
  write("x.txt", "former table");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--plot", "d.gif"}, "--plot: d.gif: the name must end in .svg, .png or .pdf (see --help)"},
           {{"--plot", "d"}, "--plot: d: the name must end in .svg, .png or .pdf (see --help)"},
           {{"--out", "x.txt", "--plot", "./x.txt"}, "--plot: ./x.txt: the name must end in .svg, .png or .pdf (see --help)"},
           {{"--out", "p.svg", "--plot", "./p.svg"}, "--out and --plot name the same file, ./p.svg (see --help)"},
           {{"--svg", "p.svg", "--plot", "p.svg"}, "--svg and --plot name the same file, p.svg (see --help)"}}) {
    const auto o = run(c.arguments);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_EQ(o.err, "binary-alloy-diagram: " + c.message + "\n");
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(alloy::diagram_program::read_file(path("x.txt")), "former table");
  EXPECT_FALSE(exists("PhaseDiagram.txt"));
  EXPECT_FALSE(exists("p.svg"));
}

TEST_F(PictureProgram, DatabaseDiagramWithItsPhaseNamesAndInvariantsByKind) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  copy_fixture("pb_sn.tdb");
  const auto o = run({"--tdb", "pb_sn.tdb", "--components", "PB,SN", "--from", "300", "--to", "650.5",
                      "--step", "0.5", "--svg", "pbsn.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  const Picture svg = alloy::svg_test::read_picture(alloy::diagram_program::read_file(path("pbsn.svg")));
  EXPECT_TRUE(svg.has_text("Pb\xe2\x80\x93Sn phase diagram from pb_sn.tdb"));
  EXPECT_TRUE(svg.has_text("300 K to 650.5 K in steps of 0.5 K"));
  EXPECT_TRUE(svg.has_text("x(Sn), mole fraction"));
  EXPECT_TRUE(svg.has_text("eutectic 456.14 K"));
  for (const char* name : {"LIQUID", "FCC_A1", "BCT_A5", "FCC_A1 + LIQUID", "LIQUID + BCT_A5", "FCC_A1 + BCT_A5"}) {
    EXPECT_EQ(svg.texts_named(name).size(), 1u) << name;
  }
  expect_one_colour_per_kind(svg);
  // The names that fit stand inside their fields.
  for (const char* name : {"LIQUID", "FCC_A1", "FCC_A1 + LIQUID", "FCC_A1 + BCT_A5"}) {
    const auto texts = svg.texts_named(name);
    ASSERT_EQ(texts.size(), 1u);
    const alloy::svg_test::Series* kind = svg.find(kind_title(name, {"LIQUID", "FCC_A1", "BCT_A5"}));
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_TRUE(inside_any(*kind, {texts[0]->x, texts[0]->y - 0.3 * texts[0]->size})) << name;
  }
}

// An order-disorder phase (tests/data/tdb/co_fe_b2.tdb, second-order B2
// ordering at 4 * 1003 K * X(1 - X)): the summary names the transition with
// its top, and the picture draws the line dashed through it, the ordered
// region named by the phase and the disordered one above by its disordered
// state.
TEST_F(PictureProgram, OrderDisorderTransitionNamedInTheSummaryAndDrawn) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  copy_fixture("co_fe_b2.tdb");
  const auto o = run({"--tdb", "co_fe_b2.tdb", "--components", "CO,FE", "--from", "900", "--to", "1100",
                      "--step", "10", "--svg", "cofe.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("Other changes of the assemblage: none\n"
                       "Order-disorder transitions:\n"
                       "  1003.00 K  BCC_B2 orders without a two-phase field (second order, BCC_A2 when "
                       "disordered): the line's top at X(B) = 0.500000, from 900.00 K\n"),
            std::string::npos)
      << o.out;
  const Picture svg = alloy::svg_test::read_picture(alloy::diagram_program::read_file(path("cofe.svg")));
  EXPECT_EQ(svg.texts_named("BCC_B2").size(), 1u);
  EXPECT_EQ(svg.texts_named("BCC_A2").size(), 1u);
  // One line, both sides joined through the top: a point at each of the
  // eleven temperatures below it (900 K to 1000 K) on either side, and the
  // top.
  const alloy::svg_test::Series* line = svg.find("second-order lines");
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->lines.size(), 1u);
  EXPECT_EQ(line->lines[0].size(), 23u);
}

// A first-order transition (tests/data/tdb/first_order_b2.tdb): the top of
// the ordered region, where its two fields close together, is the congruent
// maximum of the ordered state inside the disordered one, named as such and
// marked on the picture with its temperature.
TEST_F(PictureProgram, TopOfAFirstOrderOrderedRegionIsACongruentPoint) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  copy_fixture("first_order_b2.tdb");
  const auto o = run({"--tdb", "first_order_b2.tdb", "--components", "A,B", "--from", "2390", "--to", "2460",
                      "--step", "10", "--svg", "b2.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("Congruent points:\n"
                       "  2449.05 K  ORD and DIS of equal composition (ORD ordered and disordered) at X(B) = "
                       "0.500000\n"
                       "Other changes of the assemblage: none\n"),
            std::string::npos)
      << o.out;
  const Picture svg = alloy::svg_test::read_picture(alloy::diagram_program::read_file(path("b2.svg")));
  EXPECT_EQ(svg.texts_named("2449.05 K").size(), 1u);
}

TEST_F(PictureProgram, DatabaseCompoundsAsLinesAndGxPictureAtTheTemperatureAsTyped) {
  if (!gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  copy_fixture("al_zr.tdb");
  const auto o = run({"--tdb", "al_zr.tdb", "--components", "AL,ZR", "--from", "600", "--to", "1200",
                      "--step", "5", "--svg", "alzr.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  const Picture svg = alloy::svg_test::read_picture(alloy::diagram_program::read_file(path("alzr.svg")));
  const alloy::svg_test::Series* compounds = svg.find("compounds");
  ASSERT_NE(compounds, nullptr);
  bool al3zr = false;
  for (const Polyline& line : compounds->lines) {
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].x, line[1].x, 0.01);  // vertical
    if (std::fabs(svg.composition(line[0].x) - 0.25) < 0.002) {
      al3zr = true;
      EXPECT_NEAR(line[0].y, svg.bottom, 0.6);
      EXPECT_NEAR(line[1].y, svg.top, 0.6);
    }
  }
  EXPECT_TRUE(al3zr);
  const auto name = svg.texts_named("AL3ZR");
  ASSERT_EQ(name.size(), 1u);
  EXPECT_TRUE(name[0]->rotated);

  const auto gx = run({"--tdb", "al_zr.tdb", "--components", "AL,ZR", "--gx-at", "900.25", "--plot", "gx.svg"});
  ASSERT_EQ(gx.status, 0) << gx.err;
  const Picture g = alloy::svg_test::read_picture(alloy::diagram_program::read_file(path("gx.svg")));
  EXPECT_TRUE(g.has_text("Gibbs energies of Al\xe2\x80\x93Zr at 900.25 K, from al_zr.tdb"));
  EXPECT_TRUE(g.has_text("x(Zr), mole fraction"));
  ASSERT_NE(g.find("FCC_A1"), nullptr);  // every solution phase's curve
  ASSERT_NE(g.find("compounds"), nullptr);
  EXPECT_GE(g.find("compounds")->markers.size(), 1u);
  EXPECT_EQ(g.texts_named("AL3ZR").size(), 1u);
  const alloy::svg_test::Series* tangents = g.find("stable common tangents");
  const alloy::svg_test::Series* touching = g.find("touching points");
  ASSERT_NE(tangents, nullptr);
  ASSERT_NE(touching, nullptr);
  // The three tangents of the summary, each between two touching points.
  EXPECT_NE(gx.out.find("Common tangents:\n  FCC_A1+AL3ZR at X(B) = 0.000637, 0.250000\n"
                        "  AL3ZR+FCC_A1 at X(B) = 0.250000, 0.596191\n"
                        "  FCC_A1+HCP_A3 at X(B) = 0.803711, 1.000000\n"),
            std::string::npos)
      << gx.out;
  EXPECT_EQ(touching->markers.size(), 6u);
  for (const Polyline& t : tangents->lines) {
    for (const Point& end : {t.front(), t.back()}) {
      bool marked = false;
      for (const Point& m : touching->markers) marked = marked || std::hypot(m.x - end.x, m.y - end.y) < 0.6;
      EXPECT_TRUE(marked) << end.x << "," << end.y;
    }
  }
}

}  // namespace
