// binary-alloy-diagram against files made to hurt it, as an attacker or a
// careless user would make them: each is refused on one line naming its
// limit (with no byte of the file reaching the terminal raw) or mapped, and
// no input, protected file or former output is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_names.hpp"
#include "program_fixture.hpp"

namespace {

using namespace alloy::diagram_program;
using test_support::lines_of;

// ELEMENT lines for A and B, and a solution phase of both.
std::string two_elements() { return "ELEMENT VA VACUUM 0 0 0 !\nELEMENT A FCC 1 0 0 !\nELEMENT B FCC 1 0 0 !\n"; }

std::string solution(const std::string& name, int i) {
  const std::string n = std::to_string(i);
  return "PHASE " + name + " % 1 1 !\nCONSTITUENT " + name + " :A,B: !\n" + "PARAMETER G(" + name + ",A;0) 1 " +
         std::to_string(i * 10) + "-" + std::to_string(i % 7) + "*T; 6000 N !\n" + "PARAMETER G(" + name +
         ",B;0) 1 " + std::to_string((i * 37) % 1000) + "; 6000 N !\n" + "PARAMETER G(" + name + ",A,B;0) 1 " +
         std::to_string((i * 1013) % 20000) + "; 6000 N !\n";
}

std::string repeated(int count, const std::function<std::string(int)>& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line(i);
  return text;
}

struct Hostile {
  const char* what;
  std::string text;  // the database
  int status;
  std::string message;  // the start of the error after the file name; empty for a map
  const char* components = "A,B";
};

TEST_F(Program, HostileDatabasesAreRefusedByTheirLimitOrMapped) {
  const std::string lead_tin = read_file(std::string(TDB_DATA_DIR) + "/pb_sn.tdb");
  const std::vector<Hostile> cases = {
      {"1000 phases of A and B in 170 kB", two_elements() + repeated(1000, [](int i) {
         return solution("P" + std::to_string(i), i);
       }),
       0, ""},
      {"100 000 elements", repeated(100000, [](int i) { return "ELEMENT E" + std::to_string(i) + " FCC 1 0 0 !\n"; }),
       1, ":1001: more than 1000 elements (the limit)"},
      {"a phase name of 1000 bytes", two_elements() + solution(std::string(1000, 'X'), 1), 1,
       ":4: PHASE XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX...: the name is longer than 64 bytes (the limit)"},
      {"a phase name of 64 kB", two_elements() + solution(std::string(65536, 'X'), 1), 1,
       ":4: the line is longer than 10000 bytes (the limit)"},
      {"a comment of 20 000 bytes", two_elements() + "$" + std::string(20000, '-') + "\n", 1,
       ":4: the line is longer than 10000 bytes (the limit)"},
      {"1 MB of NUL bytes", std::string(1 << 20, '\0'), 1, ":1: the line is longer than 10000 bytes (the limit)"},
      {"NUL and escape bytes in a command", std::string("\0\x1b[2J!", 6), 1, ":1: unknown command \\x00\\x1b[2J"},
      {"an element declared twice with an escape sequence in its name",
       "ELEMENT A\x1b[2J FCC 1 0 0 !\nELEMENT a\x1b[2J FCC 1 0 0 !\n", 1,
       ":2: element a\\x1b[2J is already declared at line 1"},
      {"functions nested 100 deep", two_elements() + repeated(100, [](int i) {
         return "FUNCTION F" + std::to_string(i) + " 1 F" + std::to_string(i + 1) + "#+1; 6000 N !\n";
       }) + "FUNCTION F100 1 0; 6000 N !\n" + solution("L", 1) + "PARAMETER G(L,A,B;1) 1 F0#; 6000 N !\n",
       1, ":68: function F64 is called through more than 64 functions (the limit)"},
      {"1001 constituents in one phase", two_elements() + "PHASE L % 1 1 !\nCONSTITUENT L :" + repeated(1001, [](int i) {
         return "C" + std::to_string(i) + ",";
       }) + "A: !\n",
       1, ":5: more than 1000 constituents in one phase (the limit)"},
      {"200 001 parameters", two_elements() + repeated(200001, [](int i) {
         return "PARAMETER G(P" + std::to_string(i) + ",A;0) 1 0; 6000 N !\n";
       }),
       1, ":200004: more than 200000 parameters (the limit)"},
      {"100 001 functions", repeated(100001, [](int i) { return "FUNCTION F" + std::to_string(i) + " 1 0; 6000 N !\n"; }),
       1, ":100001: more than 100000 functions (the limit)"},
      {"1001 type definitions", repeated(1001, [](int) { return std::string("TYPE_DEFINITION % SEQ * !\n"); }), 1,
       ":1001: more than 1000 type definitions (the limit)"},
      {"a byte-order mark before a real database", "\xEF\xBB\xBF" + lead_tin, 0, "", "PB,SN"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    write("db.tdb", c.text);
    const Outcome o = run({"--tdb", "db.tdb", "--components", c.components, "--from", "400", "--to", "402", "--step", "1"});
    if (c.status == 0) {
      ASSERT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(o.out.find("3 temperatures, 400.00 K to 402.00 K"), o.out.find('\n') + 1) << o.out;
      const std::vector<std::string> rows = lines_of(read_file(path("PhaseDiagram.txt")));
      EXPECT_EQ(rows.back().rfind("402.00\t", 0), 0u) << rows.back();
      std::filesystem::remove(path("PhaseDiagram.txt"));
      continue;
    }
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.err.rfind("binary-alloy-diagram: db.tdb" + c.message, 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line";
    EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << "no escape byte reaches the terminal";
    EXPECT_EQ(o.err.find('\0'), std::string::npos);
    EXPECT_FALSE(exists("PhaseDiagram.txt"));
  }
}

TEST_F(Program, AFileLargerThanTheLimitIsRefusedUnread) {
  // Sparse: 65 MiB of nothing on disk.
  write("huge.tdb", "");
  std::filesystem::resize_file(path("huge.tdb"), (std::uintmax_t{65} << 20));
  const Outcome o = run({"--tdb", "huge.tdb", "--components", "A,B"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "binary-alloy-diagram: huge.tdb: larger than 64 MiB (the limit)\n");
}

TEST_F(Program, NoOutputReplacesAnInputOrAProtectedFile) {
  const std::string lead_tin = read_file(std::string(TDB_DATA_DIR) + "/pb_sn.tdb");
  write("db.tdb", lead_tin);
  write("Input_Values.txt", "900 1500 0 0 0 0 10000 -12.5 15000 -10\n");
  std::filesystem::create_symlink("db.tdb", path("link.txt"));
  std::filesystem::create_symlink("db.tdb", path("picture.svg"));
  const std::vector<std::string> lead_tin_run{"--tdb", "db.tdb", "--components", "PB,SN"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {with(lead_tin_run, {"--out", "db.tdb"}), "--out names the input file of --tdb, db.tdb"},
           {with(lead_tin_run, {"--out", "link.txt"}), "--out names the input file of --tdb, link.txt"},
           {with(lead_tin_run, {"--gx-at", "500", "--out", "./db.tdb"}), "--out names the input file of --tdb, ./db.tdb"},
           {with(lead_tin_run, {"--out", "t.txt", "--svg", "link.txt"}), "--svg names the input file of --tdb, link.txt"},
           {with(lead_tin_run, {"--out", "t.txt", "--plot", "picture.svg"}), "--plot names the input file of --tdb, picture.svg"},
           {{"--params", "Input_Values.txt", "--out", "Input_Values.txt"},
            "--out names the input file of --params, Input_Values.txt"},
       }) {
    const Outcome o = run(c.arguments);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_EQ(o.err.rfind("binary-alloy-diagram: " + c.message, 0), 0u) << o.err;
  }
  EXPECT_EQ(read_file(path("db.tdb")), lead_tin);
  EXPECT_EQ(read_file(path("Input_Values.txt")), "900 1500 0 0 0 0 10000 -12.5 15000 -10\n");
  EXPECT_FALSE(exists("t.txt"));

  // A table the user made read-only stays as it is.
  write("kept.txt", "kept\n");
  std::filesystem::permissions(path("kept.txt"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
  const Outcome o = run({"--step", "5", "--out", "kept.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "binary-alloy-diagram: kept.txt: cannot open: Permission denied\n");
  EXPECT_EQ(read_file(path("kept.txt")), "kept\n");
}

TEST_F(Program, ASignalWhileDrawingLeavesTheFormerTableAndPictureAndNoTemporaryFile) {
  // A gnuplot that says it has started (on the program's own standard
  // output) and then takes its time.
  const std::string bin = fake_gnuplot("printf 'drawing\\n' > /proc/$PPID/fd/1\nsleep 20\n");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    write("PhaseDiagram.txt", "former table");
    write("d.svg", "former picture");
    test_support::RunOptions options{.arguments = {"--step", "5", "--svg", "d.svg"}, .folder = scratch_.path()};
    options.environment = {{"PATH", bin + ":/usr/bin:/bin"}};
    options.standard_input = test_support::Stream::file("/dev/null");
    options.signal = signal_number;
    options.signal_after_output = "drawing";
    const Outcome o = test_support::run_program(DIAGRAM_EXE, options);
    EXPECT_TRUE(o.signal_sent);
    EXPECT_EQ(o.status, 128 + signal_number) << o.err;
    EXPECT_EQ(read_file(path("PhaseDiagram.txt")), "former table");
    EXPECT_EQ(read_file(path("d.svg")), "former picture");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PhaseDiagram.txt", "bin", "d.svg"}));
  }
}

TEST_F(Program, PhaseNamesThatAreNotUtf8MakeAnSvgThatIsUtf8) {
  if (!test_support::gnuplot_installed()) GTEST_SKIP() << "no gnuplot";
  write("db.tdb", two_elements() + solution("L\xE9QUIDE<>", 1) + solution("S\xFF", 20));
  const Outcome o = run({"--tdb", "db.tdb", "--components", "A,B", "--from", "300", "--to", "400", "--step", "10",
                         "--svg", "d.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string svg = read_file(path("d.svg"));
  EXPECT_EQ(alloy::platform::valid_utf8(svg), svg);
  EXPECT_NE(svg.find("L\xEF\xBF\xBDQUIDE"), std::string::npos) << "the byte shown as U+FFFD";
}

}  // namespace
