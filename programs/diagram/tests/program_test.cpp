// The executable as a user runs it: options, files, messages, exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program_fixture.hpp"

namespace {

using namespace alloy::diagram_program;

const char* SAMPLE_SUMMARY =
    "Phase diagram: 7001 temperatures, 800.00 K to 1500.00 K in steps of 0.1 K, table in "
    "PhaseDiagram.txt\n"
    "Critical points (a gap closes): none\n"
    "Three-phase equilibria: none\n"
    "Other changes of the assemblage:\n"
    "  800.00 K  pure A: alpha below, beta above\n"
    "  1500.00 K  pure B: alpha below, beta above\n";

// The layout check the table tests rely on: it must refuse what is not a row.
TEST(TableRow, AcceptsTheTwoLayoutsAndNothingElse) {
  const std::vector<std::string> phases{"alpha", "beta"};
  const std::pair<const char*, bool> cases[] = {
      {"800.10\tbeta+alpha\t0.000088\t0.000276", true},
      {"1500.00\talpha\t\t", true},
      {"800.10\tbeta+alpha\t0.000088\t1.000000", true},
      {"800.1\tbeta+alpha\t0.000088\t0.000276", false},     // one decimal
      {"800.10\tbeta+gamma\t0.000088\t0.000276", false},    // unknown phase
      {"800.10\tbeta+alpha\t0.00008\t0.000276", false},     // five decimals
      {"800.10\tbeta+alpha\t10.000088\t0.000276", false},   // two digits before the point
      {"800.10\tbeta+alpha\t0.000088", false},               // a cell missing
      {"800.10\tbeta\t0.000088\t0.000276", false},          // one phase with compositions
      {"800.10\tbeta+alpha\t\t", false},                    // a field without them
      {"800.10\talpha\t\t\t", false},                        // a cell too many
      {"8a0.10\talpha\t\t", false},
  };
  for (const auto& [row, valid] : cases) EXPECT_EQ(is_table_row(row, phases, phases), valid) << row;
  EXPECT_FALSE(is_table_row("700.00\tFCC_A1\t\t", {"FCC_A1", "LIQUID"}, {"LIQUID"}));
}

TEST_F(Program, SampleSetByDefaultWithTheSameBytesOnEveryRun) {
  const Outcome first = run({});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, SAMPLE_SUMMARY);
  const std::string table = read_file(path("PhaseDiagram.txt"));

  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Temp.(K)\tRegion\tX(B) left\tX(B) right");
  const std::vector<std::string> phases{"alpha", "beta"};
  std::vector<std::string> rows;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(is_table_row(line, phases, phases)) << line;
    rows.push_back(line);
  }
  ASSERT_EQ(rows.size(), 7001u);
  EXPECT_EQ(rows.front(), "800.00\talpha\t\t");
  EXPECT_EQ(rows[1], "800.10\tbeta+alpha\t0.000088\t0.000276");
  EXPECT_EQ(rows[1000], "900.00\tbeta+alpha\t0.098405\t0.240940");
  EXPECT_EQ(rows[2000], "1000.00\tbeta+alpha\t0.217009\t0.426809");
  EXPECT_EQ(rows[3000], "1100.00\tbeta+alpha\t0.353665\t0.576253");
  EXPECT_EQ(rows[4000], "1200.00\tbeta+alpha\t0.504784\t0.701807");
  EXPECT_EQ(rows.back(), "1500.00\tbeta\t\t");

  const Outcome second = run({});
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(read_file(path("PhaseDiagram.txt")), table);
}

TEST_F(Program, ParameterFileWithAGapShowsTheRowsEitherSideOfTheThreePhaseTemperature) {
  // alpha: L = 20000, references 0; beta: ideal, 9800 - 5T at both ends.
  write("Input_Values.txt", "20000\t0\n0\t0\n0\t0\n9800\t-5\n9800\t-5\n");
  const Outcome o = run({"--params", "Input_Values.txt", "--from", "1000", "--to", "1001.5",
                         "--step", "0.5", "--out", "eutectic.txt"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(read_file(path("eutectic.txt")),
            "Temp.(K)\tRegion\tX(B) left\tX(B) right\n"
            "1000.00\talpha+alpha\t0.169144\t0.830856\n"
            "1000.50\talpha+alpha\t0.169490\t0.830510\n"
            "1001.00\talpha+beta\t0.169569\t0.499847\n"
            "1001.00\tbeta+alpha\t0.500153\t0.830431\n"
            "1001.50\talpha+beta\t0.169362\t0.499530\n"
            "1001.50\tbeta+alpha\t0.500470\t0.830638\n");
  EXPECT_EQ(o.out,
            "Phase diagram: 4 temperatures, 1000.00 K to 1001.50 K in steps of 0.5 K, table in "
            "eutectic.txt\n"
            "Critical points (a gap closes): none\n"
            "Three-phase equilibria:\n"
            "  1000.76 K  alpha+beta+alpha at X(B) = 0.169669, 0.500000, 0.830331\n"
            "Other changes of the assemblage: none\n");
}

TEST_F(Program, CriticalPointOfTheSymmetricGap) {
  write("gap.txt", "20000 0 0 0 0 0 100000 0 100000 0");
  const Outcome o =
      run({"--params", "gap.txt", "--from", "1202", "--to", "1203", "--step", "0.25"});
  ASSERT_EQ(o.status, 0) << o.err;
  // L/(2R) = 1202.718...
  EXPECT_NE(o.out.find("Critical points (a gap closes):\n"
                       "  1202.72 K  alpha+alpha closes at X(B) = 0.500000\n"),
            std::string::npos)
      << o.out;
  const std::string table = read_file(path("PhaseDiagram.txt"));
  EXPECT_NE(table.find("\n1202.50\talpha+alpha\t0.4"), std::string::npos) << table;
  EXPECT_NE(table.find("\n1202.75\talpha\t\t\n"), std::string::npos) << table;
}

TEST_F(Program, BadOptionsAndFilesGiveOneLineAndNoTable) {
  write("short.txt", "900 1500 0 0\n");
  write("huge.txt", "900 1500 0 0 0 0 0 0 0 3e40\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--step", "0"}, "--step: 0 K: the step must be above 0 K"},
      {{"--step", "-0.5"}, "--step: -0.5 K: the step must be above 0 K"},
      {{"--from", "nan"}, "--from: not a finite number"},
      {{"--to", "inf"}, "--to: not a finite number"},
      {{"--from", "0"}, "--from: 0 K is below 0.001 K, the lowest temperature mapped"},
      {{"--from", "1e-307"}, "--from: 1e-307 K is below 0.001 K, the lowest temperature mapped"},
      {{"--from", "900", "--to", "800"}, "--to: 800 K is below --from 900 K"},
      {{"--step", "1e-6"},
       "--step: 1e-06 K from 800 to 1500 K gives more than 10000000 temperatures"},
      {{"--params", "missing.txt"}, "missing.txt: cannot open: No such file or directory"},
      {{"--params", "short.txt"},
       "short.txt: g0 of G_alpha_B: missing, the file ends after 4 numbers"},
      {{"--params", "huge.txt"},
       "huge.txt: g1 of G_beta_B: 3e+40 is out of range (magnitudes up to 1e+12 are mapped)"},
      {{"--to", "2e12"}, "--to: 2e+12 K is above 1e+12 K"},
      {{"--out", "no/such/folder.txt"},
       "no/such/folder.txt: cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.arguments);
    EXPECT_NE(o.status, 0) << c.message;
    EXPECT_EQ(o.err, "binary-alloy-diagram: " + c.message + "\n");
    EXPECT_EQ(o.out, "") << c.message;
    EXPECT_FALSE(exists("PhaseDiagram.txt")) << c.message;
  }
  // What the option parser refuses: one line too, naming the option.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--step", "abc"}, {"--bogus"}, {"--from"}, {"stray"}, {"--liquid", "water"},
           {"--liquid", "beta", "--tdb", "x.tdb", "--components", "A,B"}}) {
    const Outcome o = run(arguments);
    EXPECT_EQ(o.status, 2) << arguments[0];
    EXPECT_EQ(o.err.rfind("binary-alloy-diagram: ", 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_NE(o.err.find(arguments[0]), std::string::npos) << o.err;
    EXPECT_FALSE(exists("PhaseDiagram.txt"));
  }
}

TEST_F(Program, HelpNamesEveryOption) {
  const Outcome o = run({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  for (const char* option : {"--params", "--from", "--to", "--step", "--out", "--svg", "--plot", "--celsius", "--tdb",
                             "--components", "--phases", "--gx-at", "--liquid"}) {
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
  }
  EXPECT_FALSE(exists("PhaseDiagram.txt"));
}

TEST_F(Program, SvgPictureWithAnAwkwardFileName) {
  if (!test_support::gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  const std::string name = "it's \"the\" diagram; rm -rf x.svg";
  const Outcome o = run({"--step", "5", "--svg", name});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("Picture in " + name + "\n"), std::string::npos) << o.out;
  const std::string svg = read_file(path(name));
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

const char* WHOLE_SVG = "printf '<?xml version=\"1.0\"?>\\n<svg>\\n</svg>\\n'\n";

TEST_F(Program, SvgWithoutGnuplotIsAnErrorAndTheFormerPictureStays) {
  std::filesystem::create_directory(path("empty"));
  write("d.svg", "former picture");
  const Outcome o = run({"--step", "5", "--svg", "d.svg"}, path("empty").c_str());
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "binary-alloy-diagram: cannot run gnuplot: not found (install gnuplot; on Debian the "
            "package gnuplot-nox)\n");
  EXPECT_EQ(o.out.find("Picture in"), std::string::npos) << o.out;
  EXPECT_EQ(read_file(path("d.svg")), "former picture");
}

TEST_F(Program, SvgThatGnuplotFailsToDrawLeavesTheFormerPicture) {
  write("d.svg", "former picture");
  const std::string bin = fake_gnuplot(
      "printf '<svg>\\n'\nprintf 'line 3: no datablock named $x\\n' >&2\nexit 1\n");
  const Outcome o = run({"--step", "5", "--svg", "d.svg"}, bin.c_str());
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "binary-alloy-diagram: d.svg: gnuplot failed with exit status 1: line 3: no "
            "datablock named $x\n");
  EXPECT_EQ(read_file(path("d.svg")), "former picture");
  EXPECT_EQ(o.out.find("Picture in"), std::string::npos) << o.out;
}

TEST_F(Program, SvgThatCannotBeWrittenCompletelyIsAnError) {
  const std::string bin = fake_gnuplot(WHOLE_SVG);
  const Outcome o = run({"--step", "5", "--svg", "/dev/full"}, bin.c_str());
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "binary-alloy-diagram: /dev/full: cannot write: No space left on device\n");
  EXPECT_EQ(o.out.find("Picture in"), std::string::npos) << o.out;

  const Outcome to_null = run({"--step", "5", "--svg", "/dev/null"}, bin.c_str());
  EXPECT_EQ(to_null.status, 0) << to_null.err;
  EXPECT_NE(to_null.out.find("Picture in /dev/null\n"), std::string::npos) << to_null.out;
}

TEST_F(Program, OutAndSvgNamingOneFileAreRefused) {
  write("x.txt", "former table");
  std::filesystem::create_symlink("x.txt", path("link.txt"));
  for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
           {"x.txt", "x.txt"},
           {"x.txt", "./x.txt"},
           {"link.txt", "x.txt"},
           {"new.txt", "./new.txt"}}) {
    const Outcome o = run({"--step", "5", "--out", names[0], "--svg", names[1]});
    EXPECT_EQ(o.status, 2) << names[0] << " " << names[1];
    EXPECT_EQ(o.err, "binary-alloy-diagram: --out and --svg name the same file, " + names[1] +
                         " (see --help)\n");
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(read_file(path("x.txt")), "former table");
  EXPECT_FALSE(exists("new.txt"));
}

TEST_F(Program, TheLastTemperatureIsNeverAboveTo) {
  // (10999999.99 - 1e6)/1e6 is within 1e-9 of 10 intervals, but an eleventh
  // temperature would be 11000000 K.
  const Outcome o = run({"--from", "1e6", "--to", "10999999.99", "--step", "1e6"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("Phase diagram: 10 temperatures, 1000000.00 K to 10000000.00 K in steps "
                        "of 1e+06 K, table in PhaseDiagram.txt\n",
                        0),
            0u)
      << o.out;
  const std::string table = read_file(path("PhaseDiagram.txt"));
  EXPECT_NE(table.find("\n10000000.00\t"), std::string::npos);
  EXPECT_EQ(table.find("\n11000000.00\t"), std::string::npos);
}

TEST_F(Program, StandardOutputThatCannotBeWrittenIsAFailure) {
  const Outcome o = run({"--step", "5"}, nullptr, Streams{"/dev/full"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "binary-alloy-diagram: standard output: cannot write: No space left on device\n");
  const Outcome help = run({"--help"}, nullptr, Streams{"/dev/full"});
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err, o.err);
}

TEST_F(Program, AReaderThatGoesAwayEndsTheProgramQuietly) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  Streams streams;
  streams.out_fd = ends[1];
  const Outcome o = run({"--step", "5"}, nullptr, streams);
  ::close(ends[1]);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "");
  // The table was written before the summary.
  EXPECT_EQ(read_file(path("PhaseDiagram.txt")).rfind("Temp.(K)\tRegion", 0), 0u);
}

TEST_F(Program, ClosedStandardStreamsTakeNoFile) {
  const Outcome normal = run({"--step", "5"});
  ASSERT_EQ(normal.status, 0) << normal.err;
  const std::string table = read_file(path("PhaseDiagram.txt"));
  std::filesystem::remove(path("PhaseDiagram.txt"));
  const std::string bin = fake_gnuplot(WHOLE_SVG);
  for (int closed = 1; closed < 8; ++closed) {
    Streams streams;
    streams.closed = closed;
    const Outcome o = run({"--step", "5", "--svg", "d.svg"}, bin.c_str(), streams);
    EXPECT_EQ(o.status, 0) << "closed " << closed << ": " << o.err;
    EXPECT_EQ(read_file(path("PhaseDiagram.txt")), table) << "closed " << closed;
    EXPECT_EQ(read_file(path("d.svg")), "<?xml version=\"1.0\"?>\n<svg>\n</svg>\n")
        << "closed " << closed;
    std::filesystem::remove(path("PhaseDiagram.txt"));
    std::filesystem::remove(path("d.svg"));
  }
}

}  // namespace
