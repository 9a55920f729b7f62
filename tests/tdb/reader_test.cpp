#include "tdb/reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace alloy::tdb {
namespace {

const char* const WELL_FORMED = R"($ A comment with a ! that ends nothing
ELEMENT VA VACUUM 0 0 0 !
elem pb FCC_A1 207.2 6878.5 64.785 !
ELEMENT SN BCT_A5 118.71 6322 51.195 !
SPECIES SN2 SN2 !
TEMP_LIM 250 4000 !
DATABASE_INFO 'free text with PHASE words
PHASE at the start of a line, as references have' !
FUNC GHSERPB 298.15 -7650.085+101.700244*T
   -24.5242231*T*LN(T); 600.61 Y
   -10531.095+154.243182*T; 1200 N REF1 !
FUNCTION GTWO ,, +2*GHSERPB; ,, N !
TYPE_DEF % SEQ *!
PHASE LIQUID:L % 1 1.0 !
CONST LIQUID:L :PB%,SN : !
PHASE FCC_A1 %& 2 1 1 > face centred cubic !
CONSTITUENT FCC_A1 :PB,SN%:VA: !
PARAMETER G(LIQUID,PB;0) 298.15 +GHSERPB#; 1200 N !
PARA L(FCC_A1,SN,PB:VA;3) 298.15 -1; 6000 N 81NGA !
PARAMETER TC(FCC_A1,PB:*;0) 298.15 1; 6000 N !
TYPE_DEFINITION & GES A_P_D FCC_A1 MAGNETIC -3.0 2.80000E-01 !
)";

TEST(ReadDatabase, ReadsEveryCommandItUnderstands) {
  Database db;
  std::string error;
  ASSERT_TRUE(read_database(WELL_FORMED, "w.tdb", db, error)) << error;

  ASSERT_EQ(db.elements.size(), 3u);
  EXPECT_EQ(db.elements[1].name, "PB");
  EXPECT_EQ(db.elements[1].written, "pb");
  EXPECT_EQ(db.elements[1].line, 3);
  ASSERT_EQ(db.species.size(), 1u);
  EXPECT_EQ(db.species[0].formula, "SN2");

  ASSERT_EQ(db.functions.size(), 2u);
  const Function& f = db.functions[0];
  EXPECT_EQ(f.name, "GHSERPB");
  EXPECT_EQ(f.line, 9);
  EXPECT_DOUBLE_EQ(f.body.low, 298.15);
  ASSERT_EQ(f.body.ranges.size(), 2u);
  EXPECT_DOUBLE_EQ(f.body.ranges[0].high, 600.61);
  EXPECT_DOUBLE_EQ(f.body.ranges[1].high, 1200);
  // ",," stands for the limits of TEMPERATURE_LIMITS.
  EXPECT_DOUBLE_EQ(db.functions[1].body.low, 250);
  EXPECT_DOUBLE_EQ(db.functions[1].body.ranges[0].high, 4000);
  ASSERT_EQ(db.functions[1].body.ranges[0].expression.references.size(), 1u);
  EXPECT_EQ(db.functions[1].body.ranges[0].expression.references[0].name, "GHSERPB");

  ASSERT_EQ(db.phases.size(), 2u);
  EXPECT_EQ(db.phases[0].name, "LIQUID");
  EXPECT_EQ(db.phases[0].suffix, "L");
  EXPECT_EQ(db.phases[1].type_codes, "%&");
  EXPECT_EQ(db.phases[1].site_ratios, (std::vector<double>{1, 1}));
  ASSERT_TRUE(db.phases[0].has_constituents);
  EXPECT_EQ(db.phases[0].constituents, (std::vector<std::vector<std::string>>{{"PB", "SN"}}));
  EXPECT_EQ(db.phases[1].constituents, (std::vector<std::vector<std::string>>{{"PB", "SN"}, {"VA"}}));

  ASSERT_EQ(db.parameters.size(), 3u);
  const Parameter& l = db.parameters[1];
  EXPECT_EQ(l.type, "L");
  EXPECT_EQ(l.phase, "FCC_A1");
  EXPECT_EQ(l.constituents, (std::vector<std::vector<std::string>>{{"SN", "PB"}, {"VA"}}));
  EXPECT_EQ(l.order, 3);
  EXPECT_EQ(l.text, "L(FCC_A1,SN,PB:VA;3)");
  EXPECT_EQ(db.parameters[2].constituents[1], (std::vector<std::string>{"*"}));

  ASSERT_EQ(db.type_definitions.size(), 2u);
  EXPECT_FALSE(db.type_definitions[0].carries_model);
  const TypeDefinition& m = db.type_definitions[1];
  EXPECT_TRUE(m.magnetic);
  EXPECT_EQ(m.code, '&');
  EXPECT_EQ(m.target, "FCC_A1");
  EXPECT_DOUBLE_EQ(m.afm_factor, -3.0);
  EXPECT_DOUBLE_EQ(m.structure_factor, 0.28);
}

TEST(ReadDatabase, AcceptsCommandsWithoutModelAndWindowsLineEnds) {
  const std::string text =
      "DEFINE_SYSTEM_DEFAULT ELEMENT 2 !\r\nDEFAULT_COMMAND DEF_SYS_ELEMENT VA /- !\r\n"
      "VERSION_DATE Today !\r\nREFERENCE_FILE refs.txt !\r\n"
      "LIST_OF_REFERENCES\r\n NUMBER  SOURCE\r\n REF1 'A. Author, Journal'\r\n !\r\n"
      "ADD_REFERENCES\r\n REF2 'B. Author'\r\n !\r\nASSESSED_SYSTEMS\r\n PB-SN(;G5 MAJ:BCT_A5/SN)\r\n !\r\n"
      "ZERO_VOLUME_SPECIES VA !\r\nTYPE_DEFINITION ' GES A_P_D BCC_B2 DIS_PART BCC_A2,,,!\r\n";
  Database db;
  std::string error;
  ASSERT_TRUE(read_database(text, "w.tdb", db, error)) << error;
  ASSERT_EQ(db.type_definitions.size(), 1u);
  EXPECT_TRUE(db.type_definitions[0].carries_model);
  EXPECT_FALSE(db.type_definitions[0].magnetic);
  EXPECT_EQ(db.type_definitions[0].amendment, "DIS_PART");
  EXPECT_EQ(db.type_definitions[0].disordered_phase, "BCC_A2");
  EXPECT_FALSE(db.type_definitions[0].never_disorders);
}

TEST(ReadDatabase, ReportsEachMalformedCommandWithItsFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      // A missing '!' that would let a parameter swallow the next command.
      {"FUNCTION F 298.15 +1; 6000 N\nPARAMETER G(LIQUID,PB;0) 298.15 +F#; 6000 N !",
       "t.tdb:2: PARAMETER starts inside FUNCTION F (line 1): '!' missing before it"},
      {"PARAMETER G(L,A;0) 298.15 +1;\n 6000 N\n  PARA G(L,B;0) 298.15 +2; 6000 N !",
       "t.tdb:3: PARA starts inside PARAMETER G(L,A;0) (line 1): '!' missing before it"},
      {"PARAMETER G(L,A;0) 298.15 +1; 6000 N REF1 PARAMETER G(L,B;0) 298.15 +2; 6000 N !",
       "t.tdb:1: PARAMETER G(L,A;0): unexpected 'PARAMETER' after its last range ('!' missing?)"},
      {"ELEMENT CU FCC_A1 63.5 5004 33.15 ELEMENT NI FCC_A1 58.7 4787 29.8 !",
       "t.tdb:1: ELEMENT CU: too many values ('!' missing?)"},
      {"PHASE LIQUID % 1 1.0\nCONSTITUENT LIQUID :A,B: !",
       "t.tdb:2: CONSTITUENT starts inside PHASE (line 1): '!' missing before it"},
      {"TYPE_DEFINITION % SEQ *\nPHASE LIQUID % 1 1.0 !",
       "t.tdb:2: PHASE starts inside TYPE_DEFINITION (line 1): '!' missing before it"},
      // Expressions.
      {"FUNCTION GHSERPB 298.15\n  -7650.085+101.700244*T\n  +8.89059+01*T**2; 600 N !",
       "t.tdb:3: FUNCTION GHSERPB: number 8.89059+01 has an exponent without E (write 8.89059E+01)"},
      {"FUNCTION F 298.15 +1+; 6000 N !", "t.tdb:1: FUNCTION F: expression ends where a value is expected"},
      {"FUNCTION F 298.15 +SQRT(T); 6000 N !", "t.tdb:1: FUNCTION F: unknown operation SQRT(...)"},
      {"FUNCTION F 298.15 +1 6000 N !", "t.tdb:1: FUNCTION F: unexpected '6' in expression"},
      // Temperature ranges.
      {"FUNCTION F 298.15 +1; 600 Y\n +2; 500 N !",
       "t.tdb:2: FUNCTION F: range ends at 500 K, not above its start at 600 K"},
      {"FUNCTION F 298.15 +1; 298.15 N !",
       "t.tdb:1: FUNCTION F: range ends at 298.15 K, not above its start at 298.15 K"},
      {"FUNCTION F 298.15 +1; 600 X !", "t.tdb:1: FUNCTION F: expected Y or N after 600 K, found 'X'"},
      {"FUNCTION F 298.15 +1; 600 !", "t.tdb:1: FUNCTION F: Y or N missing after 600 K"},
      {"FUNCTION F +1; 600 N !", "t.tdb:1: FUNCTION F: '+1' is not a temperature"},
      {"FUNCTION F 298.15 +1; 6.0E+03N !", "t.tdb:1: FUNCTION F: '6.0E+03N' is not a temperature"},
      // Commands.
      {"FOO BAR !", "t.tdb:1: unknown command FOO"},
      {"DEF X !", "t.tdb:1: ambiguous command DEF (DEFINE_SYSTEM_DEFAULT, DEFAULT_COMMAND)"},
      {"FUNCTION F 298.15 1; 6000 N !\n\nfunction f 298.15 2; 6000 N !",
       "t.tdb:3: FUNCTION f is already defined at line 1"},
      {"PHASE FCC_A1 % 2 1 !", "t.tdb:1: PHASE FCC_A1: 2 sublattices but 1 site ratios"},
      {"PHASE FCC_A1 % two 1 1 !", "t.tdb:1: PHASE FCC_A1: 'two' is not a number of sublattices"},
      {"PHASE FCC_A1 % 1 0 !", "t.tdb:1: PHASE FCC_A1: '0' is not a site ratio"},
      {"PHASE L % 1 1 !\nPHASE L % 1 1 !", "t.tdb:2: PHASE L is already declared at line 1"},
      {"CONSTITUENT LIQUID :PB,SN !", "t.tdb:1: CONSTITUENT LIQUID: the list of constituents does not end with ':'"},
      {"CONSTITUENT LIQUID :PB,,SN: !", "t.tdb:1: CONSTITUENT LIQUID: a constituent is missing before ','"},
      {"CONSTITUENT FCC :PB::VA: !", "t.tdb:1: CONSTITUENT FCC: a sublattice without constituents"},
      {"CONSTITUENT LIQUID PB,SN: !", "t.tdb:1: CONSTITUENT LIQUID: ':' expected before the constituents"},
      {"PARAMETER G LIQUID 298.15 1; 6000 N !",
       "t.tdb:1: PARAMETER G: expected TYPE(PHASE,CONSTITUENTS;ORDER)"},
      {"PARAMETER G(LIQUID;0) 298.15 1; 6000 N !",
       "t.tdb:1: PARAMETER G(LIQUID;0): expected the phase, ',' and the constituents"},
      {"PARAMETER G(LIQUID,PB,;0) 298.15 1; 6000 N !", "t.tdb:1: PARAMETER G(LIQUID,PB,;0): a constituent is missing"},
      {"PARAMETER G(LIQUID,PB;x) 298.15 1; 6000 N !", "t.tdb:1: PARAMETER G(LIQUID,PB;x): 'x' is not an order"},
      {"TYPE_DEFINITION && GES A_P_D FCC MAGNETIC -3 .28 !",
       "t.tdb:1: TYPE_DEFINITION needs a one-character type code"},
      {"TYPE_DEFINITION & GES A_P_D FCC MAGNETIC -3 !",
       "t.tdb:1: TYPE_DEFINITION &: MAGNETIC needs two numbers, the antiferromagnetic factor and p"},
      {"ELEMENT CU FCC_A1 63.5 x !", "t.tdb:1: ELEMENT CU: 'x' is not a number"},
      {"ELEMENT CU !", "t.tdb:1: ELEMENT needs a name and a reference phase"},
  };
  for (const Case& c : cases) {
    Database db;
    std::string error;
    EXPECT_FALSE(read_database(c.text, "t.tdb", db, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ReadDatabase, ContinuationLinesAreNotTakenForCommands) {
  // Lines inside a body that start with names, functions or references.
  const char* text =
      "FUNCTION F 298.15\n"
      "  T*LN(T)\n"
      "  +PARAM1#\n"
      "  -ELEMENTAL#; 600 Y\n"
      "  +1; 6000 N\n"
      "  REF283 !\n"
      "FUNCTION PARAM1 298.15 1; 6000 N !\n"
      "FUNCTION ELEMENTAL 298.15 1; 6000 N !\n";
  Database db;
  std::string error;
  EXPECT_TRUE(read_database(text, "t.tdb", db, error)) << error;
  EXPECT_EQ(db.functions.size(), 3u);
}

}  // namespace
}  // namespace alloy::tdb
