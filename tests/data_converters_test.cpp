// The converters on small fixtures: what they write, and bad input named by file and line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/capture.h"
#include "tests/converters.h"

using namespace suite;

namespace {

// First record of the row of a Legendre table whose energy field reads `energy`; the
// converter may add rows between the evaluated energies, so rows are found by their energy.
std::string row_at(const std::string& table, const std::string& energy) {
  std::istringstream in(table);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.substr(0, 8) == energy) return line;
    std::getline(in, line);  // second record of the row
  }
  return "(no row at '" + energy + "')";
}

const std::string ame_head =
    "header\n"
    "1N-Z    N    Z   A  EL    O     MASS EXCESS\n"
    "                                   (keV)\n";
// Columns as in AME2020 (a1,i3,i5,i5,i5,1x,a3,a4,1x,f14.6,...,i3,1x,f13.6): atomic masses in
// micro-u at columns 107-123.
const std::string ame_n =
    "0  1    1    0    1  n         8071.31806     0.00044       0.0        0.0     B-    782.3470     0.0004    1 008664.91590     0.00047\n";
const std::string ame_h =
    "  -1    0    1    1 H          7288.971064    0.000013      0.0        0.0     B-      *                    1 007825.031898    0.000014\n";
const std::string nubase =
    "# comment\n"
    "001 0000   1n       8071.3181     0.0004                              609.8    s 0.6    1/2+*         06          1932 B-=100\n"
    "001 0010   1H       7288.971064   0.000013                            stbl              1/2+*         06          1920 IS=99.9855 78\n";

}  // namespace

TEST(DataConverters, MkmassWritesNuclearRestEnergies) {
  TempDir d;
  d.write("ame.txt", ame_head + ame_n + ame_h);
  d.write("nub.txt", nubase);
  ToolRun r = run_converter("mkmass ame.txt nub.txt mass.tab");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 nuclides"), std::string::npos) << r.out;
  // By hand: 1.007825031898 u * 931.49410242 - 0.51099895 = 938.2720745 MeV (F14.7);
  // the neutron 1.00866491590 u * 931.49410242 = 939.5654205 MeV.
  std::string t = d.read("mass.tab");
  EXPECT_EQ(t.substr(0, 4), "2020");
  EXPECT_NE(t.find("\n  0  1 0.5   939.5654205"), std::string::npos) << t;
  EXPECT_NE(t.find("\n  1  1 0.5   938.2720745"), std::string::npos) << t;
}

TEST(DataConverters, EachConverterNamesTheBadLine) {
  TempDir d;
  std::string bad_h = ame_h;
  bad_h.replace(112, 3, "7x2");  // inside the atomic mass field
  d.write("ame.txt", ame_head + ame_n + bad_h);
  d.write("nub.txt", nubase);
  ToolRun r = run_converter("mkmass ame.txt nub.txt mass.tab");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ame.txt line 5"), std::string::npos) << r.err;

  // ENDF: MF=3 MT=50 with a broken number in its fourth record (line 5 of the file).
  copy_fixture("broken-number.endf", "x.endf");
  r = run_converter("endf2leg x.endf 50 x.leg");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("x.endf line 5"), std::string::npos) << r.err;

  // Stopping: an energy grid whose third energy is not a number.
  d.write("pstarEng.dat", "3\n0.001\n0.0x15\n0.002\n");
  d.write("PSTAR.dat", "#1:1:3\n700\n800\n900\n");
  r = run_converter("mkstop --dir . --beam p --system 1 3 --add pstar:1:1 s.stp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("pstarEng.dat line 3"), std::string::npos) << r.err;
}

TEST(DataConverters, EndfTabulatedDistributionBecomesNormalisedLegendreRows) {
  TempDir d;
  // sigma 0.1 b flat from 1 to 4 MeV; f(mu) = (1 + mu)/2 at 1 MeV, isotropic 1/2 at 3 MeV.
  // By hand: f = 1/2 P0 + 1/2 P1 gives a0 = s/(4 pi), a1 = s/(4 pi) (the factor 2l+1 = 3 times
  // b1 = 1/3); the 0-degree value is s/(2 pi) = 15.91549 mb/sr for s = 100 mb, and the
  // normalised coefficients are c0 = c1 = 0.5. At 3 MeV: s0 = s/(4 pi) = 7.957747, c0 = 1.
  // At 2 MeV (lin-lin between the two) b1 = 1/6: c0 = 1/1.5, c1 = 0.5/1.5, s0 = 100/(4 pi) * 1.5.
  copy_fixture("tabulated-mu.endf", "f.endf");
  ToolRun r = run_converter("endf2leg f.endf 50 f.leg");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string t = d.read("f.leg");
  std::istringstream in(t);
  std::string head, a1, a2;
  std::getline(in, head);
  std::getline(in, a1);
  std::getline(in, a2);
  EXPECT_EQ(head.substr(0, 32), "      1.      4.      1.      4.");
  EXPECT_EQ(a1, "      1. 15.9155     0.5     0.5      0.      0.      0.      0.      0.      0.");
  EXPECT_EQ(row_at(t, "      2.").substr(0, 32), "      2. 11.9366 0.66667 0.33333");
  // Isotropic at 3 MeV, yet the row carries P1 (as 0.00001, the least the field shows): the
  // programs sum the series only up to the last order that is not 0 in the highest row they
  // load, and the rows below it have P1.
  EXPECT_EQ(row_at(t, "      3.").substr(0, 32), "      3. 7.95775 0.99999 0.00001");
  EXPECT_EQ(a2, "      0.      0.      0.      0.      0.      0.      0.      0.      0.      0.");
}

TEST(DataConverters, EndfNeutronDistributionsInterpolateWithTheirOwnLaws) {
  TempDir d;
  // MF=6 lists a proton (ZAP 1001, histogram between its two energies) before the neutron
  // (lin-lin between 1, 3 and 4 MeV). The neutron's rows must follow its own law: at 2 MeV,
  // halfway between f = (1 + mu)/2 and isotropic, c0 = 1/1.5 and c1 = 0.5/1.5 (by hand, as in
  // the test above). Taking the proton's histogram law would repeat the 1 MeV row (0.5, 0.5).
  copy_fixture("proton-before-neutron.endf", "g.endf");
  ToolRun r = run_converter("endf2leg g.endf 50 g.leg");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string t = d.read("g.leg");
  EXPECT_EQ(row_at(t, "      1.").substr(0, 32), "      1. 15.9155     0.5     0.5");
  EXPECT_EQ(row_at(t, "      2.").substr(0, 32), "      2. 11.9366 0.66667 0.33333");
}
