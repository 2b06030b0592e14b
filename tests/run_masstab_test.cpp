// Rest energies from the mass table, the Q-value and the spin-statistics factor of the
// reciprocal reaction. Q-values are worked out by hand from the table values of the fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "capture.h"
#include "io_error_death.h"
#include "common/fmt.h"
#include "common/records.h"
#include "run/run.h"
#include "tests/masses.h"

using namespace suite;

namespace {

const double kN = mass::n, kP = mass::p, kD = mass::d, kT = mass::t, kHe3 = mass::he3;

// One nuclide line: I3 Z, I3 A, F4.1 spin, F14.7 rest energy.
std::string nuclide(int z, int a, double spin, double rest) { return mass::line(z, a, spin, rest); }

std::string table(const std::string& lines) { return "2020\n" + lines; }

const std::string kAll = nuclide(0, 1, 0.5, kN) + nuclide(1, 1, 0.5, kP) +
                         nuclide(1, 2, 1.0, kD) + nuclide(1, 3, 0.5, kT) +
                         nuclide(2, 3, 0.5, kHe3);

// The setup-table numbers of a reaction: projectile (A, Z) on target (A, Z).
void reaction(int iap, int izp, int iat, int izt, double ex_res = 0, double elfac = 1) {
  masse.iap = iap;
  masse.izp = izp;
  masse.iat = iat;
  masse.izt = izt;
  loss.ex_res = ex_res;
  loss.elfac = elfac;
}

std::string lookup(const std::string& tab, int irecip, int iinv) {
  TempDir dir;
  dir.write("mass.tab", tab);
  ScreenCapture screen;
  rdnuma(irecip, iinv);
  return screen.str();
}

}  // namespace

TEST(RunMassTable, RestEnergiesAndQValue) {
  reaction(1, 1, 3, 1, 0.5);  // T(p,n)3He, residual 0.5 MeV excited
  EXPECT_EQ(lookup(table(kAll), 0, 0), " Uses  2020 mass table\n");
  EXPECT_EQ(blank.amass(1), kP);
  EXPECT_EQ(blank.amass(2), kT);
  EXPECT_EQ(blank.amass(3), kN);
  EXPECT_DOUBLE_EQ(blank.amass(4), kHe3 + 0.5);
  // (938.2720745 + 2808.9211192) - (939.5654205 + 2808.3915282 + 0.5) = -1.2637550
  EXPECT_NEAR(allgdt.q_value, -1.2637550, 1e-9);
  EXPECT_EQ(loss.recfac, 0.0);  // only the reciprocal program sets it
}

TEST(RunMassTable, OneLineServesTwoIdenticalParticlesAndReadingStopsAtFourMatches) {
  reaction(2, 1, 2, 1);  // D(d,n)3He
  // The deuteron line counts twice; the proton and deuteron lines after the fourth match are
  // never read (they would overwrite).
  lookup(table(nuclide(0, 1, 0.5, kN) + nuclide(1, 2, 1.0, kD) + nuclide(2, 3, 0.5, kHe3) +
               nuclide(1, 2, 1.0, 1.0) + "this line is not a nuclide\n"),
         0, 0);
  EXPECT_EQ(blank.amass(1), kD);
  EXPECT_EQ(blank.amass(2), kD);
  // 2 * 1875.6129288 - (939.5654205 + 2808.3915282) = 3.2689089
  EXPECT_NEAR(allgdt.q_value, 3.2689089, 1e-9);
}

TEST(RunMassTable, TinyQValueIsExactlyZero) {
  reaction(1, 1, 3, 1);
  for (double off : {4e-7, -4e-7}) {
    lookup(table(nuclide(1, 1, 0.5, 1000 + off) + nuclide(1, 3, 0.5, 2000) +
                 nuclide(0, 1, 0.5, 1000) + nuclide(2, 3, 0.5, 2000)),
           0, 0);
    EXPECT_EQ(allgdt.q_value, 0.0);
    EXPECT_FALSE(std::signbit(allgdt.q_value));
  }
  lookup(table(nuclide(1, 1, 0.5, 1000.000002) + nuclide(1, 3, 0.5, 2000) +
               nuclide(0, 1, 0.5, 1000) + nuclide(2, 3, 0.5, 2000)),
         0, 0);
  EXPECT_NEAR(allgdt.q_value, 2e-6, 1e-9);
}

TEST(RunMassTable, MissingNuclideNeverKeepsAnEarlierRestEnergy) {
  reaction(1, 1, 3, 1);
  lookup(table(kAll), 0, 0);
  ASSERT_NEAR(allgdt.q_value, -0.7637550, 1e-9);  // 938.2720745 + 2808.9211192 - 939.5654205 - 2808.3915282
  // Second choice: D(d,n)3He with a table that lacks 3He. Particle 4 must not keep the 3He
  // rest energy of the first lookup, which would give the plausible but wrong Q of 3.27 MeV.
  reaction(2, 1, 2, 1);
  lookup(table(nuclide(0, 1, 0.5, kN) + nuclide(1, 2, 1.0, kD)), 0, 0);
  EXPECT_EQ(blank.amass(4), 0.0);
  EXPECT_GT(std::fabs(allgdt.q_value), 40.0);
  // Neither projectile nor neutron in the table: their zeros cancel to a few MeV, and the
  // reaction still must not pass the 40 MeV limit.
  reaction(1, 1, 3, 1);
  lookup(table(nuclide(1, 3, 0.5, kT) + nuclide(2, 3, 0.5, kHe3)), 0, 0);
  EXPECT_GT(std::fabs(allgdt.q_value), 40.0);
  // The reciprocal program with a missing neutron: no division by a zero weight.
  lookup(table(nuclide(1, 1, 0.5, kP) + nuclide(1, 3, 0.5, kT) + nuclide(2, 3, 0.5, kHe3)), 1, 0);
  EXPECT_GT(std::fabs(allgdt.q_value), 40.0);
  EXPECT_EQ(loss.recfac, 0.0);
}

TEST(RunMassTable, ReciprocalReaction) {
  // D(d,n)3He read backwards: 3He(n,d)D. Q changes sign; recfac = g(d) g(d) / (g(n) g(3He))
  // * elfac = (3 * 3) / (2 * 2) * 0.9 = 2.025.
  reaction(2, 1, 2, 1, 0, 0.9);
  lookup(table(kAll), 1, 0);
  EXPECT_NEAR(allgdt.q_value, -3.2689089, 1e-9);
  EXPECT_DOUBLE_EQ(loss.recfac, 2.025);

  // Inverse kinematics (triton beam on a proton target, p(t,n)3He): particles 1 and 2 exchange
  // their (Z, A), so M1 is the target's rest energy.
  reaction(3, 1, 1, 1, 0, 1);
  lookup(table(kAll), 1, 1);
  EXPECT_EQ(blank.amass(1), kP);
  EXPECT_EQ(blank.amass(2), kT);
  EXPECT_NEAR(allgdt.q_value, 0.7637550, 1e-9);
  // A spin written without its point reads with one implied decimal: "   5" is 1/2.
  lookup(table(nuclide(0, 1, 0.5, kN) + "  1  1   5   938.2720745\n" +
               nuclide(1, 3, 0.5, kT) + nuclide(2, 3, 0.5, kHe3)),
         1, 1);
  EXPECT_EQ(blank.amass(1), kP);
  EXPECT_DOUBLE_EQ(loss.recfac, 1.0);  // (2 * 2) / (2 * 2)
}

TEST(RunMassTableDeathTest, MissingOrEmptyTableNamesTheFile) {
  for (const char* text : {static_cast<const char*>(nullptr), "", "ab\n"}) {
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          TempDir dir;
          if (text) dir.write("mass.tab", text);
          rdnuma(0, 0);
        },
        ::testing::ExitedWithCode(2), "mass.tab");
  }
}

TEST(RunMassTable, MissingNuclidesAreNamedOnceEach) {
  reaction(2, 1, 2, 1);  // D(d,n)3He: projectile and target the same nuclide
  EXPECT_EQ(lookup(table(nuclide(0, 1, 0.5, kN) + nuclide(1, 1, 0.5, kP)), 0, 0),
            " Uses  2020 mass table\n"
            " Nuclide Z =   1, A =   2 not found in mass.tab\n"
            " Nuclide Z =   2, A =   3 not found in mass.tab\n");
  EXPECT_GT(std::fabs(allgdt.q_value), 40.0);
}

TEST(RunMassTable, BlankSpinsAndBlankLinesAreInTheLayout) {
  reaction(1, 1, 3, 1);
  // A nuclide without a known spin has a blank spin field (weight 1); a blank line holds none.
  EXPECT_EQ(lookup(table(nuclide(0, 1, 0.5, kN) + "\n" + "  1  1       938.2720745\n" +
                         nuclide(1, 3, 0.5, kT) + nuclide(2, 3, 0.5, kHe3)),
                   0, 0),
            " Uses  2020 mass table\n");
  EXPECT_EQ(blank.amass(1), kP);
}

TEST(RunMassTableDeathTest, LineOutOfItsLayoutIsRefusedWithItsNumber) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"   1  1 0.5   938.2720745", "line 3: columns 1-3 must hold one number, the Z"},  // shifted
      {"  1  1 0.5   938.27 20745", "line 3: columns 11-24 must hold one number, the rest energy"},
      {"  1  1 0.5   938,2720882", "line 3: columns 11-24 are not a number"},
      {"  1  1 0.5", "line 3: columns 11-24 must hold one number, the rest energy"},
      {"proton", "line 3: columns 1-3 are not an integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    expect_io_error(
        [&] {
          reaction(1, 1, 3, 1);
          TempDir dir;
          dir.write("mass.tab", table(nuclide(0, 1, 0.5, kN) + c.line + "\n" + kAll));
          rdnuma(0, 0);
        },
        std::string(" I/O ERROR: file \"mass.tab\": ") + c.message);
  }
}
