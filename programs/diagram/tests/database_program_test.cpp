// binary-alloy-diagram on database systems, as a user runs it: the table,
// the summary, the G-X table, the pictures, and every refusal as one line
// with the option or file and the reason, leaving no table behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_fixture.hpp"

namespace {

using namespace alloy::diagram_program;

class DatabaseProgram : public Program {
 protected:
  // Copies a fixture of tests/data/tdb into the test's folder.
  void copy_fixture(const std::string& name) {
    std::filesystem::copy_file(std::string(TDB_DATA_DIR) + "/" + name, path(name));
  }
};

using test_support::lines_of;

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> values;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) values.push_back(std::strtod(field.c_str(), nullptr));
  return values;
}

const char* LEAD_TIN_SUMMARY =
    "Phase diagram of PB-SN from pb_sn.tdb, X(B) = X(SN), phases LIQUID, FCC_A1, BCT_A5\n"
    "401 temperatures, 300.00 K to 700.00 K in steps of 1 K, table in PbSn.txt\n"
    "Critical points (a gap closes): none\n"
    "Three-phase equilibria:\n"
    "  456.14 K  eutectic: FCC_A1+LIQUID+BCT_A5 at X(B) = 0.268873, 0.740399, 0.979781\n"
    "Congruent points: none\n"
    "Other changes of the assemblage:\n"
    "  505.08 K  pure SN: BCT_A5 below, LIQUID above\n"
    "  600.61 K  pure PB: FCC_A1 below, LIQUID above\n";

TEST_F(DatabaseProgram, LeadTinTableAndSummaryWithTheSameBytesOnEveryRun) {
  copy_fixture("pb_sn.tdb");
  const std::vector<std::string> args{"--tdb",  "pb_sn.tdb", "--components", "PB,SN", "--from", "300",
                                      "--to",   "700",       "--step",       "1",     "--out",  "PbSn.txt"};
  const Outcome first = run(args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, LEAD_TIN_SUMMARY);
  const std::string table = read_file(path("PbSn.txt"));
  const std::vector<std::string> rows = lines_of(table);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "Temp.(K)\tRegion\tX(B) left\tX(B) right");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_TRUE(is_table_row(rows[i], {"FCC_A1", "LIQUID", "BCT_A5"}, {"LIQUID"})) << rows[i];
  }
  EXPECT_EQ(rows[1], "300.00\tFCC_A1+BCT_A5\t0.026059\t0.998660");
  EXPECT_EQ(rows.back(), "700.00\tLIQUID\t\t");
  const Outcome second = run(args);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(read_file(path("PbSn.txt")), table);

  // The G-X run at one of the table's temperatures gives the same fields.
  const Outcome gx = run({"--tdb", "pb_sn.tdb", "--components", "pb,sn", "--gx-at", "500"});
  ASSERT_EQ(gx.status, 0) << gx.err;
  EXPECT_EQ(gx.out,
            "G-X of PB-SN from pb_sn.tdb at 500.00 K, X(B) = X(SN), table in GX.txt\n"
            "Common tangents:\n"
            "  FCC_A1+LIQUID at X(B) = 0.239251, 0.566569\n"
            "  LIQUID+BCT_A5 at X(B) = 0.979256, 0.996614\n");
  EXPECT_NE(table.find("500.00\tFCC_A1+LIQUID\t0.239251\t0.566569\n"
                       "500.00\tLIQUID+BCT_A5\t0.979256\t0.996614\n"),
            std::string::npos);
}

// The G-X table's three blocks: the curves with the hull no higher than any
// phase, the compounds, and the tangents whose ends lie on one line through
// the chemical potentials.
TEST_F(DatabaseProgram, GxTableOfACompoundSystem) {
  copy_fixture("al_zr.tdb");
  const Outcome o = run({"--tdb", "al_zr.tdb", "--components", "AL,ZR", "--gx-at", "700", "--out", "gx.txt"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = lines_of(read_file(path("gx.txt")));
  ASSERT_GT(lines.size(), 1010u);
  EXPECT_EQ(lines[0].rfind("# G-X of AL-ZR from al_zr.tdb at 700.00 K", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "X(B)\tG(FCC_A1)\tG(hull)");
  for (std::size_t i = 2; i < 1001; ++i) {
    const std::vector<double> v = numbers_of(lines[i]);
    ASSERT_EQ(v.size(), 3u) << lines[i];
    EXPECT_NEAR(v[0], (i - 1) * 0.001, 1e-9);
    EXPECT_LE(v[2], v[1] + 1e-6) << lines[i];
  }
  EXPECT_EQ(lines[1001], "");
  EXPECT_EQ(lines[1002], "");
  EXPECT_EQ(lines[1003], "Compound\tX(B)\tG");
  EXPECT_EQ(lines[1004].rfind("AL3ZR\t0.250000\t", 0), 0u) << lines[1004];
  EXPECT_EQ(lines[1005].rfind("HCP_A3\t1.000000\t", 0), 0u) << lines[1005];
  EXPECT_EQ(lines[1008], "Region\tX(B) left\tX(B) right\tG left\tG right\tMu(A)\tMu(B)");
  ASSERT_EQ(lines.size(), 1012u);
  for (std::size_t i = 1009; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    std::string region;
    std::getline(row, region, '\t');
    std::string rest;
    std::getline(row, rest);
    const std::vector<double> v = numbers_of(rest);
    ASSERT_EQ(v.size(), 6u) << lines[i];
    // G = Mu(A) (1 - X) + Mu(B) X at both ends, to the printed digits (X
    // to 5e-7).
    const double digits = 5e-7 * std::fabs(v[5] - v[4]) + 1e-5;
    EXPECT_NEAR(v[2], v[4] * (1 - v[0]) + v[5] * v[0], digits) << lines[i];
    EXPECT_NEAR(v[3], v[4] * (1 - v[1]) + v[5] * v[1], digits) << lines[i];
  }
  EXPECT_EQ(lines[1009].rfind("FCC_A1+AL3ZR\t", 0), 0u);
  EXPECT_EQ(lines[1010].rfind("AL3ZR+FCC_A1\t0.250000\t", 0), 0u);
}

TEST_F(DatabaseProgram, OnePhaseOfAMultiComponentDatabase) {
  copy_fixture("ag_cu_ni.tdb");
  const Outcome o = run({"--tdb", "ag_cu_ni.tdb", "--components", "Cu,Ni", "--phases", "liquid, FCC_A1",
                         "--from", "1300", "--to", "1800", "--step", "50"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("  1357.77 K  pure CU: FCC_A1 below, LIQUID above\n"), std::string::npos) << o.out;
  const std::vector<std::string> rows = lines_of(read_file(path("PhaseDiagram.txt")));
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[1], "1300.00\tFCC_A1\t\t");
  EXPECT_EQ(rows.back(), "1800.00\tLIQUID\t\t");
  EXPECT_EQ(rows[4].rfind("1450.00\tLIQUID+FCC_A1\t", 0), 0u) << rows[4];
}

TEST_F(DatabaseProgram, RefusalsNameTheOptionOrFileAndLeaveNoTable) {
  copy_fixture("pb_sn.tdb");
  copy_fixture("ag_cu_ni.tdb");
  copy_fixture("al_zr.tdb");
  // A '!' missing in the middle of the file: the next command would be swallowed.
  write("broken.tdb", "ELEMENT PB FCC_A1 207.2 0 0 !\nELEMENT SN BCT_A5 118.71 0 0 !\nFUNCTION F 298.15 +1; 600 N\n"
                      "FUNCTION G 298.15 +2; 600 N !\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const std::vector<std::string> lead_tin{"--tdb", "pb_sn.tdb", "--components", "PB,SN"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = lead_tin;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  for (const Case& c : std::vector<Case>{
           {{"--tdb", "none.tdb", "--components", "PB,SN"}, 1, "none.tdb: cannot open: No such file or directory"},
           {{"--tdb", ".", "--components", "PB,SN"}, 1, ".: cannot read: Is a directory"},
           {{"--tdb", "pb_sn.tdb", "--components", "PB"}, 2,
            "--components: \"PB\": give the two elements as A,B (X(B) is mapped)"},
           {{"--tdb", "pb_sn.tdb", "--components", "PB,ZN"}, 1,
            "pb_sn.tdb: no element ZN in the database (elements: PB, SN)"},
           {with({"--phases", "LIQUID,,FCC_A1"}), 2, "--phases: \"LIQUID,,FCC_A1\": an empty phase name"},
           {with({"--phases", "LIQUID,HCP_A3"}), 1, "pb_sn.tdb: no phase HCP_A3 in the database"},
           {with({"--from", "300", "--to", "2500"}), 1,
            "pb_sn.tdb: phase LIQUID: parameter G(LIQUID,PB;0) is defined from 298.15 K to 2100 K, not at "
            "2500 K (--to)"},
           {with({"--gx-at", "200"}), 1,
            "pb_sn.tdb: phase LIQUID: parameter G(LIQUID,PB;0) is defined from 298.15 K to 2100 K, not at "
            "200 K (--gx-at)"},
           {with({"--gx-at", "0"}), 1, "--gx-at: 0 K: give a temperature of at least 0.001 K and at most 1e+12 K"},
           {with({"--step", "0"}), 1, "--step: 0 K: the step must be above 0 K"},
           {with({"--gx-at", "500", "--to", "600"}), 2, "--to excludes --gx-at (see --help)"},
           {with({"--step-at", "1.5"}), 2, "--step-at: 1.5: give X(B) between 0 and 1"},
           {with({"--scheil", "0.3", "--step-at", "0.3"}), 2, "--step-at excludes --scheil (see --help)"},
           {with({"--scheil", "0.3", "--gx-at", "500"}), 2, "--gx-at excludes --scheil (see --help)"},
           {with({"--scheil", "0.3", "--from", "300", "--to", "500"}), 1,
            "pb_sn.tdb: --scheil: at 500 K the alloy is not all liquid: start above its liquidus"},
           {with({"--scheil", "0.3", "--phases", "FCC_A1,BCT_A5", "--from", "300", "--to", "700"}), 1,
            "pb_sn.tdb: --scheil: no phase of the system is a liquid: there is nothing to solidify"},
           {{"--step-at", "0.3"}, 2, "--step-at requires --tdb (see --help)"},
           {{"--components", "PB,SN"}, 2, "--components requires --tdb (see --help)"},
           {{"--tdb", "pb_sn.tdb"}, 2, "--tdb requires --components (see --help)"},
           {{"--tdb", "broken.tdb", "--components", "PB,SN"}, 1,
            "broken.tdb:4: FUNCTION starts inside FUNCTION F (line 3): '!' missing before it"},
           {{"--tdb", "ag_cu_ni.tdb", "--components", "CU,NI"}, 1,
            "ag_cu_ni.tdb:77: phase NI3_ORDERED: an order-disorder phase that does not reach both pure elements "
            "(TYPE_DEFINITION O at line 45) is not supported; leave the phase out with --phases"},
           {{"--tdb", "al_zr.tdb", "--components", "AL,ZR", "--phases", "AL3ZR"}, 1,
            "al_zr.tdb: no chosen phase holds pure AL: the diagram needs a solution phase or a compound at "
            "each end (--phases)"},
       }) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    const std::string prefix = std::string("binary-alloy-diagram: ") + c.message;
    EXPECT_EQ(o.err.rfind(prefix, 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    EXPECT_FALSE(exists("PhaseDiagram.txt"));
    EXPECT_FALSE(exists("GX.txt"));
    EXPECT_FALSE(exists("Step.txt"));
    EXPECT_FALSE(exists("Scheil.txt"));
  }
  // A slip the field's readers accept (the end of the file ends the last
  // command) is one warning line, and the run goes on.
  const std::string pb_sn = read_file(path("pb_sn.tdb"));
  write("slip.tdb", pb_sn + "REFERENCE_FILE\n");
  const Outcome slip = run({"--tdb", "slip.tdb", "--components", "PB,SN", "--gx-at", "500"});
  EXPECT_EQ(slip.status, 0);
  EXPECT_EQ(slip.err, "binary-alloy-diagram: warning: slip.tdb:" +
                          std::to_string(lines_of(pb_sn).size() + 1) +
                          ": REFERENCE_FILE is not ended by '!': taken to end with the file\n");
  EXPECT_TRUE(exists("GX.txt"));
  // --params and --tdb are two models: one run takes one.
  write("Input_Values.txt", "0 0 0 0 0 0 0 0 0 0\n");
  const Outcome both = run(with({"--params", "Input_Values.txt"}));
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("excludes"), std::string::npos) << both.err;
}

// The property diagram's and the Scheil path's pictures: every phase's
// curve, the changes and the end with their temperatures.  (Their tables are
// compared with the Python module's, computed apart from this program, in
// python/tests.)
TEST_F(DatabaseProgram, PicturesOfOneAlloy) {
  if (!test_support::gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  copy_fixture("pb_sn.tdb");
  const std::vector<std::string> base{"--tdb", "pb_sn.tdb", "--components", "PB,SN", "--from", "300",
                                      "--to", "700", "--step", "1"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = base;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const Outcome step = run(with({"--step-at", "0.3", "--svg", "step.svg"}));
  ASSERT_EQ(step.status, 0) << step.err;
  EXPECT_NE(step.out.find("Picture in step.svg"), std::string::npos);
  const std::string svg = read_file(path("step.svg"));
  for (const char* text : {"LIQUID", "FCC_A1", "BCT_A5", "456.14 K eutectic", "545.11 K",
                           "Phase amounts of PB-SN at X(SN) = 0.3, from pb_sn.tdb"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(lines_of(read_file(path("Step.txt"))).size(), 402u);
  const Outcome scheil = run(with({"--scheil", "0.3", "--plot", "scheil.svg"}));
  ASSERT_EQ(scheil.status, 0) << scheil.err;
  const std::string picture = read_file(path("scheil.svg"));
  for (const char* text : {"Scheil-Gulliver", "equilibrium (lever rule)", "456.14 K eutectic",
                           "liquidus 545.11 K"}) {
    EXPECT_NE(picture.find(text), std::string::npos) << text;
  }
}

TEST_F(DatabaseProgram, PicturesOfTheDiagramAndOfTheCurves) {
  if (!test_support::gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  copy_fixture("al_zn.tdb");
  const Outcome o = run({"--tdb", "al_zn.tdb", "--components", "AL,ZN", "--from", "500", "--to", "700",
                         "--step", "2", "--svg", "alzn.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("Picture in alzn.svg\n"), std::string::npos);
  const std::string svg = read_file(path("alzn.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("<text>FCC_A1' + FCC_A1''</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title>three-phase lines</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>critical points</title>"), std::string::npos);
  const Outcome gx = run({"--tdb", "al_zn.tdb", "--components", "AL,ZN", "--gx-at", "600", "--svg", "gx.svg"});
  ASSERT_EQ(gx.status, 0) << gx.err;
  EXPECT_NE(read_file(path("gx.svg")).find("<title>stable common tangents</title>"), std::string::npos);
  EXPECT_TRUE(exists("GX.txt"));
}

}  // namespace
