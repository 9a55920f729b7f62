// binary-alloy-plot end to end: tables in a folder, gnuplot, and what the
// pictures show a reader.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "calc/tables.hpp"
#include "model/model.hpp"
#include "support.hpp"

namespace alloy::plot {
namespace {

using namespace testing;

// The vertical pixel position of a polyline at horizontal position x.
double height_at(const Polyline& line, double x) {
  for (std::size_t i = 1; i < line.size(); ++i) {
    if ((line[i - 1].x - x) * (line[i].x - x) <= 0) {
      const double share = line[i].x == line[i - 1].x ? 0 : (x - line[i - 1].x) / (line[i].x - line[i - 1].x);
      return line[i - 1].y + share * (line[i].y - line[i - 1].y);
    }
  }
  return NAN;
}

std::size_t vertices(const Series& series) {
  std::size_t count = 0;
  for (const auto& line : series.lines) count += line.size();
  return count;
}

TEST(GxPicture, ShowsBothCurvesTheTangentAndTheLabelledTouchingPoints) {
  ScratchFolder scratch;
  copy_fixture("solved-1000K", scratch / "work");
  const RunResult outcome = run_plot({"work"}, scratch.path());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, "wrote work/G_Curve.svg\n");
  EXPECT_EQ(listing(scratch / "work"), (std::vector<std::string>{"G_Curve.svg", "G_Curve.txt", "Line(SingleT).txt"}));

  const Picture picture = read_picture_file(scratch / "work" / "G_Curve.svg");
  ASSERT_EQ(picture.titles(), (std::vector<std::string>{"G(alpha)", "G(beta)", "common tangent",
                                                        "alpha touching point (X1)", "beta touching point (X2)"}));
  // Each curve is one line through all 999 rows of the table.
  for (const char* curve : {"G(alpha)", "G(beta)"}) {
    const Series& series = *picture.find(curve);
    ASSERT_EQ(series.lines.size(), 1u) << curve;
    EXPECT_EQ(series.lines[0].size(), 999u) << curve;
    EXPECT_NEAR(picture.composition(series.lines[0].front().x), 0.001, 0.002) << curve;
    EXPECT_NEAR(picture.composition(series.lines[0].back().x), 0.999, 0.002) << curve;
  }
  const Series& tangent = *picture.find("common tangent");
  ASSERT_GE(vertices(tangent), 900u);
  const Polyline& tangent_line = tangent.lines[0];

  // One marker each, at its composition and on the tangent.
  const std::pair<const char*, double> points[] = {{"alpha touching point (X1)", 0.426809},
                                                   {"beta touching point (X2)", 0.217009}};
  for (const auto& [title, composition] : points) {
    const Series& series = *picture.find(title);
    ASSERT_EQ(series.markers.size(), 1u) << title;
    EXPECT_NEAR(picture.composition(series.markers[0].x), composition, 0.002) << title;
    EXPECT_NEAR(series.markers[0].y, height_at(tangent_line, series.markers[0].x), 1.0) << title;
  }
  // ... and on its own curve.
  const Point alpha_point = picture.find("alpha touching point (X1)")->markers[0];
  EXPECT_NEAR(alpha_point.y, height_at(picture.find("G(alpha)")->lines[0], alpha_point.x), 1.0);
  const Point beta_point = picture.find("beta touching point (X2)")->markers[0];
  EXPECT_NEAR(beta_point.y, height_at(picture.find("G(beta)")->lines[0], beta_point.x), 1.0);

  EXPECT_TRUE(picture.has_text("X1 = 0.4268"));
  EXPECT_TRUE(picture.has_text("X2 = 0.2170"));
  EXPECT_TRUE(picture.has_text("Gibbs energy of alpha and beta at T = 1000 K"));
  EXPECT_TRUE(picture.has_text("X(B), mole fraction of B"));
  EXPECT_TRUE(picture.has_text("G (J/mol)"));
}

TEST(GxPicture, WithoutEquilibriumShowsTheCurvesAloneAndSaysSo) {
  ScratchFolder scratch;
  copy_fixture("unsolved-600K", scratch.path());
  const RunResult outcome = run_plot({}, scratch.path());  // the current folder
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "wrote G_Curve.svg\n");
  const Picture picture = read_picture_file(scratch / "G_Curve.svg");
  EXPECT_EQ(picture.titles(), (std::vector<std::string>{"G(alpha)", "G(beta)"}));
  EXPECT_EQ(picture.find("G(alpha)")->lines.at(0).size(), 999u);
  EXPECT_EQ(picture.find("G(beta)")->lines.at(0).size(), 999u);
  EXPECT_TRUE(picture.has_text("Gibbs energy of alpha and beta at T = 600 K: no two-phase equilibrium found"));
  EXPECT_FALSE(picture.has_text_containing("X1 ="));
}

TEST(GxPicture, APictureThatIsOneOfTheTablesIsRefusedAndTheTableKept) {
  ScratchFolder scratch;
  copy_fixture("solved-1000K", scratch.path());
  const std::string table = read_file(scratch / "G_Curve.txt");
  fs::create_symlink("G_Curve.txt", scratch / "G_Curve.svg");
  const RunResult outcome = run_plot({"."}, scratch.path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "binary-alloy-plot: G_Curve.svg: the same file as the table G_Curve.txt: it would be overwritten\n");
  EXPECT_EQ(read_file(scratch / "G_Curve.txt"), table);
}

TEST(GxPicture, WithoutTheLineTableShowsTheCurvesAndSaysWhy) {
  ScratchFolder scratch;
  copy_fixture("solved-1000K", scratch.path());
  fs::remove(scratch / "Line(SingleT).txt");
  const RunResult outcome = run_plot({"."}, scratch.path());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Picture picture = read_picture_file(scratch / "G_Curve.svg");
  EXPECT_EQ(picture.titles(), (std::vector<std::string>{"G(alpha)", "G(beta)"}));
  EXPECT_TRUE(picture.has_text_containing("Line(SingleT).txt is missing"));
  EXPECT_FALSE(picture.has_text_containing("no two-phase equilibrium found"));
}

TEST(SweepPicture, ShowsBothBoundariesAndTheShadedFieldBrokenAtGaps) {
  ScratchFolder scratch;
  copy_fixture("sweep-with-gaps", scratch.path());
  const RunResult outcome = run_plot({scratch.path().string()}, "/");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const Picture picture = read_picture_file(scratch / "Line(MultiT).svg");
  ASSERT_EQ(picture.titles(),
            (std::vector<std::string>{"alpha + beta (two-phase field)", "alpha boundary (X1)", "beta boundary (X2)"}));

  // The rows hold 900-975, 1050-1125 and 1175-1200 K: three runs, joined
  // within each run only, and three shaded pieces of the field.
  const std::vector<std::vector<double>> alpha_runs{
      {0.240940, 0.291736, 0.339445, 0.384376}, {0.505168, 0.541526, 0.576253, 0.609509}, {0.672166, 0.701807}};
  const std::vector<std::vector<double>> beta_runs{
      {0.098405, 0.126218, 0.155277, 0.185553}, {0.283276, 0.317984, 0.353665, 0.390254}, {0.465885, 0.504784}};
  const std::pair<const char*, const std::vector<std::vector<double>>*> boundaries[] = {
      {"alpha boundary (X1)", &alpha_runs}, {"beta boundary (X2)", &beta_runs}};
  for (const auto& [title, runs] : boundaries) {
    const Series& series = *picture.find(title);
    ASSERT_EQ(series.lines.size(), runs->size()) << title;
    EXPECT_EQ(series.markers.size(), 10u) << title;
    for (std::size_t r = 0; r < runs->size(); ++r) {
      const Polyline& line = series.lines[r];
      ASSERT_EQ(line.size(), (*runs)[r].size()) << title << " run " << r;
      for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_NEAR(picture.composition(line[i].x), (*runs)[r][i], 0.002) << title << " run " << r;
        // Temperature upward: each point higher on the page than the last.
        if (i > 0) {
          EXPECT_LT(line[i].y, line[i - 1].y) << title << " run " << r;
        }
      }
    }
  }
  const Series& field = *picture.find("alpha + beta (two-phase field)");
  ASSERT_EQ(field.polygons.size(), 3u);
  // Each piece spans its run's two boundaries.
  const Polyline& first = field.polygons[0];
  const auto [low, high] = std::minmax_element(first.begin(), first.end(),
                                               [](const Point& a, const Point& b) { return a.x < b.x; });
  EXPECT_NEAR(picture.composition(low->x), 0.098405, 0.002);
  EXPECT_NEAR(picture.composition(high->x), 0.384376, 0.002);

  EXPECT_TRUE(picture.has_text("alpha + beta"));
  EXPECT_TRUE(picture.has_text("alpha"));
  EXPECT_TRUE(picture.has_text("beta"));
  EXPECT_TRUE(picture.has_text("T (K)"));
  EXPECT_TRUE(picture.has_text("Phase boundary of alpha + beta, 900 K to 1200 K"));
  EXPECT_TRUE(picture.has_text("10 solved temperatures, 2 unsolved gaps"));
}

TEST(SweepPicture, JoinsTheBoundaryInTemperatureOrderWhateverTheRowOrder) {
  ScratchFolder scratch;
  copy_fixture("sweep-with-gaps", scratch / "in-order");
  fs::create_directories(scratch / "reversed");
  std::vector<std::string> lines;
  std::istringstream in(read_file(scratch / "in-order" / "Line(MultiT).txt"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string reversed = lines[0] + "\n" + lines[1] + "\n";
  for (std::size_t i = lines.size(); i-- > 2;) reversed += lines[i] + "\n";
  write_file(scratch / "reversed" / "Line(MultiT).txt", reversed);

  ASSERT_EQ(run_plot({"in-order"}, scratch.path()).status, 0);
  ASSERT_EQ(run_plot({"reversed"}, scratch.path()).status, 0);
  EXPECT_EQ(read_file(scratch / "reversed" / "Line(MultiT).svg"), read_file(scratch / "in-order" / "Line(MultiT).svg"));
}

TEST(SweepPicture, DoesNotJoinTheBoundaryAcrossAJumpToAnotherSolution) {
  // From a model whose alpha phase has a miscibility gap (L_alpha 12000,
  // L_beta -3000, beta references 2000 - 1.5T and 6000 - 4T): at 530 K and
  // from 600 to 620 K the solver found another common tangent.
  ScratchFolder scratch;
  copy_fixture("sweep-with-jumps", scratch.path());
  ASSERT_EQ(run_plot({"."}, scratch.path()).status, 0);
  const Picture picture = read_picture_file(scratch / "Line(MultiT).svg");
  for (const char* title : {"alpha boundary (X1)", "beta boundary (X2)"}) {
    const Series& series = *picture.find(title);
    EXPECT_EQ(series.markers.size(), 17u) << title;
    std::vector<std::size_t> joined;  // the runs drawn as lines
    for (const auto& line : series.lines) {
      if (line.size() > 1) joined.push_back(line.size());
    }
    EXPECT_EQ(joined, (std::vector<std::size_t>{5, 6, 3, 2})) << title;
  }
  EXPECT_EQ(picture.find("alpha + beta (two-phase field)")->polygons.size(), 5u);
  EXPECT_TRUE(picture.has_text("17 solved temperatures, 4 jumps to another solution"));
  EXPECT_TRUE(picture.has_text("alpha + beta"));
  // Which side is which phase has no single answer here.
  EXPECT_FALSE(picture.has_text("alpha"));
  EXPECT_FALSE(picture.has_text("beta"));
}

TEST(SweepPicture, WithNoSolvedTemperatureSaysSo) {
  ScratchFolder scratch;
  copy_fixture("sweep-unsolved", scratch.path());
  const RunResult outcome = run_plot({"."}, scratch.path());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Picture picture = read_picture_file(scratch / "Line(MultiT).svg");
  for (const auto& series : picture.series) {  // nothing drawn in the frame
    EXPECT_TRUE(series.lines.empty() && series.markers.empty() && series.polygons.empty()) << series.title;
  }
  EXPECT_TRUE(picture.has_text("Phase boundary: no temperature of the sweep was solved"));
  EXPECT_TRUE(picture.has_text("No two-phase equilibrium at any temperature of the sweep"));
}

TEST(SweepPicture, ASingleSolvedTemperatureShowsAsABand) {
  ScratchFolder scratch;
  write_file(scratch / "Line(MultiT).txt",
             "Temp.(K)\tX1\tX2\tIteration\n------------------------------------------\n"
             "1000.00\t0.426809\t0.217009\t10\n");
  ASSERT_EQ(run_plot({"."}, scratch.path()).status, 0);
  const Picture picture = read_picture_file(scratch / "Line(MultiT).svg");
  const Series& field = *picture.find("alpha + beta (two-phase field)");
  ASSERT_EQ(field.polygons.size(), 1u);
  const auto [low, high] = std::minmax_element(field.polygons[0].begin(), field.polygons[0].end(),
                                               [](const Point& a, const Point& b) { return a.y < b.y; });
  EXPECT_GT(high->y - low->y, 2.0);  // pixels: visible
  EXPECT_EQ(picture.find("alpha boundary (X1)")->markers.size(), 1u);
  EXPECT_EQ(picture.find("beta boundary (X2)")->markers.size(), 1u);
}

TEST(SweepPicture, EndsAtTheFirstAndLastSolvedTemperaturesAndNamesTheUnsolvedRuns) {
  ScratchFolder scratch;
  copy_fixture("sweep-with-gaps", scratch.path());
  ASSERT_EQ(run_plot({"."}, scratch.path()).status, 0);
  const Picture picture = read_picture_file(scratch / "Line(MultiT).svg");
  // The field reaches the frame at 900 K and 1200 K: no edge of it stands
  // inside the frame there like an invariant.
  double lowest = 1e9, highest = -1e9;
  for (const Polyline& polygon : picture.find("alpha + beta (two-phase field)")->polygons) {
    for (const Point& p : polygon) {
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
    }
  }
  EXPECT_NEAR(lowest, picture.top, 0.6);
  EXPECT_NEAR(highest, picture.bottom, 0.6);
  EXPECT_TRUE(picture.has_text("not solved from 975 to 1050 K"));
  EXPECT_TRUE(picture.has_text("not solved from 1125 to 1175 K"));
}

TEST(SweepPicture, StepsTooFarApartShowTheSolvedPointsOnly) {
  // The sample set every 100 K from 850 K: straight lines between the points
  // would miss the boundary by more than a few pixels.
  ScratchFolder scratch;
  write_file(scratch / "Line(MultiT).txt",
             "Temp.(K)\tX1\tX2\tIteration\n------------------------------------------\n"
             "850.00\t0.128742\t0.046611\t13\n950.00\t0.339445\t0.155277\t11\n"
             "1050.00\t0.505168\t0.283276\t11\n1150.00\t0.641437\t0.427684\t11\n"
             "1250.00\t0.758215\t0.584383\t9\n1350.00\t0.861695\t0.748718\t10\n"
             "1450.00\t0.955730\t0.916238\t12\n");
  ASSERT_EQ(run_plot({"."}, scratch.path()).status, 0);
  const Picture picture = read_picture_file(scratch / "Line(MultiT).svg");
  EXPECT_EQ(picture.titles(), (std::vector<std::string>{"tie-lines at the solved temperatures", "alpha boundary (X1)",
                                                        "beta boundary (X2)"}));
  EXPECT_TRUE(picture.has_text("7 solved temperatures, too far apart to draw the boundary: the solved points only"));
  for (const char* title : {"alpha boundary (X1)", "beta boundary (X2)"}) {
    EXPECT_EQ(picture.find(title)->markers.size(), 7u) << title;
    EXPECT_TRUE(picture.find(title)->lines.empty()) << title;
  }
  // One level tie-line per solved temperature.
  const Series& ties = *picture.find("tie-lines at the solved temperatures");
  ASSERT_EQ(ties.lines.size(), 7u);
  for (const Polyline& tie : ties.lines) EXPECT_NEAR(tie.front().y, tie.back().y, 0.01);
}

TEST(GxPicture, TheTemperatureAsTypedWhenTheHeaderRoundsIt) {
  // G_Curve.txt of the sample set at 1000.7 K: the header says 1001 K.
  ScratchFolder scratch;
  std::string table;
  append_gx_curve_head(table, 1000.7);
  for_each_grid_composition([&](double x) {
    append_gx_curve_row(table, x, gibbs_energy(sample_parameters(), Phase::alpha, x, 1000.7),
                        gibbs_energy(sample_parameters(), Phase::beta, x, 1000.7));
  });
  ASSERT_EQ(table.rfind("X(B)\tG(alpha)\tG(beta)\t(T=1001K)\n", 0), 0u);
  write_file(scratch / "G_Curve.txt", table);
  ASSERT_EQ(run_plot({"."}, scratch.path()).status, 0);
  const Picture picture = read_picture_file(scratch / "G_Curve.svg");
  EXPECT_TRUE(picture.has_text("Gibbs energy of alpha and beta at T = 1000.7 K (no tangent: Line(SingleT).txt is missing)"));
}

// A damaged table is named with its line on one line of standard error; the
// other table is still drawn.
struct Broken {
  const char* what;
  const char* file;
  std::function<std::string(const std::string&)> damage;
  const char* message;  // the whole line after "binary-alloy-plot: work/"
  const char* drawn;    // the picture that is still drawn
  const char* withheld; // the picture that is not
};

void PrintTo(const Broken& broken, std::ostream* out) { *out << broken.what; }

std::string cut_after_lines(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

class BrokenTable : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenTable, IsNamedWithItsLineAndTheOtherPictureIsStillDrawn) {
  const Broken& broken = GetParam();
  ScratchFolder scratch;
  const fs::path work = scratch / "work";
  copy_fixture("solved-1000K", work);
  copy_fixture("sweep-with-gaps", work);
  write_file(work / broken.file, broken.damage(read_file(work / broken.file)));

  const RunResult outcome = run_plot({"work"}, scratch.path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(lines_of(outcome.err), std::vector<std::string>{std::string("binary-alloy-plot: work/") + broken.message});
  EXPECT_FALSE(fs::exists(work / broken.withheld));
  ASSERT_TRUE(fs::exists(work / broken.drawn));
  EXPECT_EQ(outcome.out, std::string("wrote work/") + broken.drawn + "\n");
  EXPECT_FALSE(read_picture_file(work / broken.drawn).series.empty());
  for (const auto& name : listing(work)) EXPECT_NE(name[0], '.') << "left behind: " << name;
}

INSTANTIATE_TEST_SUITE_P(
    Folder, BrokenTable,
    ::testing::Values(
        Broken{"G_Curve.txt cut after 500 rows", "G_Curve.txt",
               [](const std::string& text) { return cut_after_lines(text, 502); },
               "G_Curve.txt:503: the table ends after 500 of 999 rows: the file is incomplete", "Line(MultiT).svg",
               "G_Curve.svg"},
        Broken{"Line(SingleT).txt cut inside a row", "Line(SingleT).txt",
               [](const std::string& text) { return cut_after_lines(text, 700) + "0.698\t-6082.3"; },
               "Line(SingleT).txt:701: line cut short (no line end): the file is incomplete", "Line(MultiT).svg",
               "G_Curve.svg"},
        Broken{"Line(MultiT).txt cut inside its last row", "Line(MultiT).txt",
               [](const std::string& text) { return cut_after_lines(text, 11) + "1200.00\t0.7018"; },
               "Line(MultiT).txt:12: line cut short (no line end): the file is incomplete", "G_Curve.svg",
               "Line(MultiT).svg"},
        Broken{"Line(MultiT).txt empty", "Line(MultiT).txt", [](const std::string&) { return std::string(); },
               "Line(MultiT).txt:1: empty file; expected the header \"Temp.(K) X1 X2 Iteration\"", "G_Curve.svg",
               "Line(MultiT).svg"}),
    [](const ::testing::TestParamInfo<Broken>& case_info) { return "case" + std::to_string(case_info.index); });

TEST(Folder, TablesFromTwoCalculationsAreNotDrawnTogether) {
  ScratchFolder scratch;
  copy_fixture("unsolved-600K", scratch.path());
  fs::copy_file(fixture("solved-1000K") / "Line(SingleT).txt", scratch / "Line(SingleT).txt",
                fs::copy_options::overwrite_existing);
  const RunResult outcome = run_plot({"."}, scratch.path());
  EXPECT_EQ(outcome.status, 1);
  const auto lines = lines_of(outcome.err);
  ASSERT_EQ(lines.size(), 1u) << outcome.err;
  EXPECT_EQ(lines[0].rfind("binary-alloy-plot: Line(SingleT).txt: the line does not touch the G(alpha) curve", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find("not from the same calculation"), std::string::npos) << lines[0];
  EXPECT_FALSE(fs::exists(scratch / "G_Curve.svg"));
}

TEST(Folder, WithoutTablesSaysSoAndFails) {
  ScratchFolder scratch;
  fs::create_directories(scratch / "empty");
  write_file(scratch / "empty" / "notes.txt", "nothing to plot\n");
  const RunResult outcome = run_plot({"empty"}, scratch.path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(lines_of(outcome.err),
            std::vector<std::string>{"binary-alloy-plot: empty: no tables to plot (none of G_Curve.txt, "
                                     "Line(SingleT).txt, Line(MultiT).txt)"});
  EXPECT_EQ(listing(scratch / "empty"), std::vector<std::string>{"notes.txt"});

  const RunResult missing = run_plot({"no-such-folder"}, scratch.path());
  EXPECT_EQ(missing.status, 1);
  ASSERT_EQ(lines_of(missing.err).size(), 1u);
  EXPECT_EQ(lines_of(missing.err)[0].rfind("binary-alloy-plot: no-such-folder: ", 0), 0u) << missing.err;
}

TEST(Folder, ALineTableWithoutItsCurvesIsAnError) {
  ScratchFolder scratch;
  copy_fixture("solved-1000K", scratch.path());
  copy_fixture("sweep-with-gaps", scratch.path());
  fs::remove(scratch / "G_Curve.txt");
  const RunResult outcome = run_plot({"."}, scratch.path());
  EXPECT_EQ(outcome.status, 1);
  ASSERT_EQ(lines_of(outcome.err).size(), 1u) << outcome.err;
  EXPECT_EQ(lines_of(outcome.err)[0].rfind("binary-alloy-plot: Line(SingleT).txt: there is no G_Curve.txt", 0), 0u);
  EXPECT_TRUE(fs::exists(scratch / "Line(MultiT).svg"));
}

TEST(Folder, AnyFolderNameIsSafe) {
  // Quotes, a backslash, a command substitution and a line end: none of it
  // reaches gnuplot's script.
  ScratchFolder scratch;
  const std::string name = "it's \"odd\" \\ $(touch pwned) `touch pwned`; x\nnext";
  copy_fixture("solved-1000K", scratch / name);
  copy_fixture("sweep-with-gaps", scratch / name);
  const RunResult outcome = run_plot({name}, scratch.path());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(read_picture_file(scratch / name / "G_Curve.svg").series.size(), 5u);
  EXPECT_EQ(read_picture_file(scratch / name / "Line(MultiT).svg").series.size(), 3u);
  EXPECT_EQ(listing(scratch.path()), std::vector<std::string>{name});
  // Each picture reported on one line: the name with a line end is quoted,
  // with the line end, the quotes and the backslash escaped.
  const std::string shown = R"(it's \"odd\" \\ $(touch pwned) `touch pwned`; x\nnext)";
  EXPECT_EQ(outcome.out, "wrote \"" + shown + "/G_Curve.svg\"\nwrote \"" + shown + "/Line(MultiT).svg\"\n");
}

// gnuplot replaced by a script in a folder of its own on PATH.
void fake_gnuplot(const fs::path& folder, const std::string& body) {
  fs::create_directories(folder);
  write_file(folder / "gnuplot", "#!/bin/sh\n" + body);
  fs::permissions(folder / "gnuplot", fs::perms::owner_all);
}

TEST(Gnuplot, MissingIsOneClearLineAndLeavesTheFormerPicture) {
  ScratchFolder scratch;
  copy_fixture("solved-1000K", scratch / "work");
  copy_fixture("sweep-with-gaps", scratch / "work");
  write_file(scratch / "work" / "G_Curve.svg", "the former picture");
  fs::create_directories(scratch / "bin");
  const RunResult outcome = run_plot({"work"}, scratch.path(), (scratch / "bin").string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(lines_of(outcome.err), std::vector<std::string>{"binary-alloy-plot: cannot run gnuplot: not found "
                                                            "(install gnuplot; on Debian the package gnuplot-nox)"});
  EXPECT_EQ(listing(scratch / "work"),
            (std::vector<std::string>{"G_Curve.svg", "G_Curve.txt", "Line(MultiT).txt", "Line(SingleT).txt"}));
  EXPECT_EQ(read_file(scratch / "work" / "G_Curve.svg"), "the former picture");
}

TEST(Gnuplot, AFailureLeavesTheFormerPictureInPlace) {
  ScratchFolder scratch;
  copy_fixture("solved-1000K", scratch / "work");
  write_file(scratch / "work" / "G_Curve.svg", "the former picture");
  // Half a picture, then an error.
  fake_gnuplot(scratch / "bin",
               "while read -r line; do :; done\n"
               "printf '<svg>\\n<g>\\n'\n"
               "printf '\\nplot $Nope\\n     ^\\nline 12: no datablock named $Nope\\n\\n' >&2\n"
               "exit 1\n");
  const RunResult outcome = run_plot({"work"}, scratch.path(), (scratch / "bin").string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(lines_of(outcome.err), std::vector<std::string>{"binary-alloy-plot: work/G_Curve.svg: gnuplot failed with "
                                                            "exit status 1: line 12: no datablock named $Nope"});
  EXPECT_EQ(read_file(scratch / "work" / "G_Curve.svg"), "the former picture");
  EXPECT_EQ(listing(scratch / "work"), (std::vector<std::string>{"G_Curve.svg", "G_Curve.txt", "Line(SingleT).txt"}));
}

TEST(Gnuplot, SuccessWithoutACompletePictureIsAFailure) {
  ScratchFolder scratch;
  copy_fixture("sweep-with-gaps", scratch / "work");
  fake_gnuplot(scratch / "bin", "while read -r line; do :; done\nprintf '<svg>\\n<g>\\n'\nexit 0\n");
  const RunResult outcome = run_plot({"work"}, scratch.path(), (scratch / "bin").string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(lines_of(outcome.err), std::vector<std::string>{"binary-alloy-plot: work/Line(MultiT).svg: gnuplot exited "
                                                            "without writing a complete SVG picture"});
  EXPECT_EQ(listing(scratch / "work"), std::vector<std::string>{"Line(MultiT).txt"});
}

TEST(Gnuplot, DyingBeforeReadingTheScriptIsReported) {
  ScratchFolder scratch;
  copy_fixture("solved-1000K", scratch / "work");
  fake_gnuplot(scratch / "bin", "kill -9 $$\n");
  const RunResult outcome = run_plot({"work"}, scratch.path(), (scratch / "bin").string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(lines_of(outcome.err),
            std::vector<std::string>{"binary-alloy-plot: work/G_Curve.svg: gnuplot was killed by signal 9"});
  EXPECT_FALSE(fs::exists(scratch / "work" / "G_Curve.svg"));
}

TEST(StandardStreams, OutputThatCannotBeWrittenIsAFailure) {
  ScratchFolder scratch;
  copy_fixture("sweep-with-gaps", scratch / "work");
  const RunResult outcome = run_plot({"work"}, scratch.path(), "", Streams{"/dev/full"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(lines_of(outcome.err),
            std::vector<std::string>{"binary-alloy-plot: standard output: cannot write: No space left on device"});
  EXPECT_EQ(read_picture_file(scratch / "work" / "Line(MultiT).svg").series.size(), 3u);

  const RunResult help = run_plot({"--help"}, scratch.path(), "", Streams{"/dev/full"});
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err, outcome.err);
}

TEST(StandardStreams, ClosedOnesTakeNoPicture) {
  for (int closed = 1; closed < 8; ++closed) {
    ScratchFolder scratch;
    copy_fixture("solved-1000K", scratch / "work");
    copy_fixture("sweep-with-gaps", scratch / "work");
    const RunResult outcome = run_plot({"work"}, scratch.path(), "", Streams{"", closed});
    EXPECT_EQ(outcome.status, 0) << "closed " << closed << ": " << outcome.err;
    EXPECT_EQ(read_picture_file(scratch / "work" / "G_Curve.svg").series.size(), 5u) << "closed " << closed;
    EXPECT_EQ(read_picture_file(scratch / "work" / "Line(MultiT).svg").series.size(), 3u) << "closed " << closed;
    EXPECT_EQ(listing(scratch / "work"), (std::vector<std::string>{"G_Curve.svg", "G_Curve.txt", "Line(MultiT).svg",
                                                                   "Line(MultiT).txt", "Line(SingleT).txt"}));
  }
}

TEST(CommandLine, RefusesOptionsAndSecondArguments) {
  ScratchFolder scratch;
  const std::string usage = "Usage: binary-alloy-plot [--format svg|png|pdf] [FOLDER]";
  struct Case {
    std::vector<std::string> args;
    const char* message;  // the first line of standard error
  };
  for (const Case& c : std::vector<Case>{
           {{"-x"}, "binary-alloy-plot: unknown option -x (write ./-x for a folder of that name)"},
           {{"a", "b"}, "binary-alloy-plot: expected at most one argument, a folder"},
           {{"--format"}, "binary-alloy-plot: --format: expected svg, png or pdf"},
           {{"--format", "gif", "."}, "binary-alloy-plot: --format: gif is not svg, png or pdf"},
           {{"--format=PNG"}, "binary-alloy-plot: --format: PNG is not svg, png or pdf"}}) {
    const RunResult outcome = run_plot(c.args, scratch.path());
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), c.message);
    EXPECT_NE(outcome.err.find(usage), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "") << c.message;
  }
  EXPECT_TRUE(listing(scratch.path()).empty());
  const RunResult help = run_plot({"--help"}, scratch.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find(usage), std::string::npos);
}

// PNG for slides and PDF for papers: the same pictures, named by the format.
TEST(Formats, PngAndPdfAreWholeFilesOfTheirKind) {
  ScratchFolder scratch;
  copy_fixture("solved-1000K", scratch.path());
  copy_fixture("sweep-with-gaps", scratch.path());
  struct Case {
    std::vector<std::string> args;
    const char* extension;
    std::string start;
    const char* end;
  };
  for (const Case& c : std::vector<Case>{{{"--format", "png", "."}, "png", "\x89PNG\r\n\x1a\n", "IEND"},
                                         {{"--format=pdf"}, "pdf", "%PDF-", "%%EOF"}}) {
    const RunResult outcome = run_plot(c.args, scratch.path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, std::string("wrote G_Curve.") + c.extension + "\nwrote Line(MultiT)." + c.extension + "\n");
    for (const std::string name : {"G_Curve.", "Line(MultiT)."}) {
      const std::string picture = read_file(scratch / (name + c.extension));
      EXPECT_EQ(picture.rfind(c.start, 0), 0u) << name << c.extension;
      EXPECT_NE(picture.find(c.end, picture.size() - 40), std::string::npos) << name << c.extension;
    }
  }
  EXPECT_FALSE(fs::exists(scratch / "G_Curve.svg"));
}

}  // namespace
}  // namespace alloy::plot
