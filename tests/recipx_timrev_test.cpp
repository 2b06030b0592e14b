// The source-reaction energy of equal invariant mass and the detailed-balance factor of recipx,
// checked against closed-form two-body kinematics:
//   W^2 = (ma + mb)^2 + 2 mb T       for a at kinetic energy T on b at rest,
//   p   = sqrt((W^2 - (ma+mb)^2) (W^2 - (ma-mb)^2)) / (2 W)   the centre-of-mass momentum.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/records.h"
#include "kinematics/kinematics.h"
#include "kinematics_closed_form.h"
#include "tests/masses.h"
#include "tests/program_for.h"

using namespace suite;

namespace {

// Rest energies, MeV.
constexpr double kN = mass::n, kP = mass::p, kD = mass::d, kT = mass::t, kHe3 = mass::he3, kHe4 = mass::he4,
                 kLi7 = mass::li7, kBe7 = mass::be7;

double w_lab(double ma, double mb, double t) { return static_cast<double>(cf::w_lab(ma, mb, t)); }
double p_cm(double w, double ma, double mb) { return static_cast<double>(cf::p_cm(w, ma, mb)); }

struct Source {
  const char* name;
  double m1, m2, m3, m4;  // source reaction 1 + 2 -> 3 + 4 (3 the neutron)
  double g12_over_g34;    // (2J1+1)(2J2+1) / ((2J3+1)(2J4+1))
};

// Reciprocal reactions 3 + 4 -> 1 + 2, exothermic and endothermic.
const Source kSources[] = {
    {"t(p,n)3He", kP, kT, kN, kHe3, (2.0 * 2) / (2 * 2)},
    {"7Li(p,n)7Be", kP, kLi7, kN, kBe7, (2.0 * 4) / (2 * 4)},
    {"d(d,n)3He", kD, kD, kN, kHe3, (3.0 * 3) / (2 * 2)},
    {"t(d,n)4He", kD, kT, kN, kHe4, (3.0 * 2) / (2 * 1)},
};

// A Legendre table of isotropic rows: energies (MeV) and 0-degree cross sections (mb/sr).
std::string table_of(const std::vector<std::pair<double, double>>& rows) {
  std::string t = fstr("(2F8.4)", rows.front().first, rows.back().first);
  for (const auto& [e, s0] : rows) t += fstr("(F8.6,F8.4,'      1.')", e, s0) + "\n";
  return t;
}

struct Reciprocal : ::testing::Test {
  TempDir dir;
  // timrev looks for the lowest energy the table resolves: here the table's first row, at 0 MeV
  // (below the threshold of every source reaction, so that no energy lies below it).
  Reciprocal() {
    dir.write("t.leg", table_of({{0.0, 1.0}, {2.0, 40.0}}));
    char_.legfile = "t.leg     ";
  }
  // The reversed evaluation of relkin at neutron energy e, from closed-form kinematics.
  void reversed(const Source& s, double e) {
    blank.amass(1) = s.m1;
    blank.amass(2) = s.m2;
    blank.amass(3) = s.m3;
    blank.amass(4) = s.m4;
    allgdt.q_value = s.m3 + s.m4 - s.m1 - s.m2;
    allgdt.wcm = w_lab(s.m3, s.m4, e);
    allgdt.pincm = p_cm(allgdt.wcm, s.m3, s.m4);
    allgdt.poutcm = p_cm(allgdt.wcm, s.m1, s.m2);
  }
};

// Threshold of the reciprocal reaction (neutron energy), 0 when it is exothermic.
double reciprocal_threshold(const Source& s) {
  const double q = s.m3 + s.m4 - s.m1 - s.m2;
  return q < 0 ? -q * (s.m3 + s.m4 + s.m1 + s.m2) / (2 * s.m4) : 0;
}

TEST_F_FOR(Reciprocal, SourceEnergyReproducesTheInvariantMass, Program::recipx) {
  for (const Source& s : kSources) {
    // neutron energies above the reciprocal threshold, from just above it to 20 MeV more
    const double ethr = reciprocal_threshold(s);
    for (double e : {ethr + 1e-3, ethr + 0.1, ethr + 1.0, ethr + 5.0, ethr + 20.0}) {
      SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(e));
      reversed(s, e);
      double erec = -1;
      fnrcen(e, erec);
      ASSERT_TRUE(std::isfinite(erec));
      EXPECT_GE(erec, 0);
      EXPECT_LE(std::fabs(w_lab(s.m1, s.m2, erec) - allgdt.wcm), 3e-7);
    }
  }
}

// Just above an endothermic source threshold the source cross section rises as
// sqrt(E - Ethr): the source energy for slow neutrons must be exact, not merely within the
// iteration's 3e-7 MeV of invariant mass (up to 4e-7 MeV of energy, the whole distance to the
// threshold for 1 eV neutrons). Closed form: T = (W^2 - (m1 + m2)^2) / (2 m2).
TEST_F_FOR(Reciprocal, SourceEnergyOfSlowNeutronsIsExact, Program::recipx) {
  for (const Source& s : kSources) {
    for (double de : {1e-12, 25.3e-9, 1e-6, 1e-4}) {
      const double e = reciprocal_threshold(s) + de;  // slow neutrons, or just above threshold
      SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(e));
      reversed(s, e);
      double erec = -1;
      fnrcen(e, erec);
      const double w = allgdt.wcm;
      const double exact = (w - (s.m1 + s.m2)) * (w + (s.m1 + s.m2)) / (2 * s.m2);
      EXPECT_NEAR(erec, exact, 1e-10);
    }
  }
}

TEST_F_FOR(Reciprocal, DetailedBalanceFactor, Program::recipx) {
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.name);
    const double e = reciprocal_threshold(s) + 2.5;
    const double elfac = 0.93;
    reversed(s, e);
    loss.recfac = s.g12_over_g34 * elfac;
    double esig = 0, yf = 0;
    timrev(e, esig, yf, allgdt.pincm, allgdt.poutcm, loss.recfac);
    EXPECT_LE(std::fabs(w_lab(s.m1, s.m2, esig) - allgdt.wcm), 3e-7);
    // sigma(3+4 -> 1+2) / sigma(1+2 -> 3+4) = (g1 g2/(g3 g4)) (p12/p34)^2 elfac
    const double w = w_lab(s.m3, s.m4, e);
    const double ratio = s.g12_over_g34 * std::pow(p_cm(w, s.m1, s.m2) / p_cm(w, s.m3, s.m4), 2) * elfac;
    EXPECT_NEAR(yf, ratio, 1e-12 * ratio);
  }
}

// Below the lowest energy the table resolves (its first row with a cross section, here 1e-6
// MeV above the zero row at the T(p,n) threshold rounded up), the exothermic 3He(n,p)T takes the
// cross sections of that row's invariant mass, scaled by 1/v: the source energy is the row's,
// yf = g (p12/p34)^2 at that W times sqrt(E_r/E), and one screen line gives E_r and E in eV.
// At E_r and above, and for an endothermic reciprocal reaction, nothing changes.
TEST_F_FOR(Reciprocal, SlowNeutronsBelowTheTableScaleAsOneOverV, Program::recipx) {
  const Source& s = kSources[0];
  const double row = 1.018980;
  dir.write("t.leg", table_of({{1.018979, 0.0}, {row, 0.5}, {1.1, 40.0}, {2.0, 40.0}}));
  const double w_r = w_lab(s.m1, s.m2, row);
  const double e_r = (w_r * w_r - (s.m3 + s.m4) * (s.m3 + s.m4)) / (2 * s.m4);
  ASSERT_NEAR(e_r * 1e6, 1.867, 0.001);  // eV
  const double g_r = std::pow(p_cm(w_r, s.m1, s.m2) / p_cm(w_r, s.m3, s.m4), 2);
  for (double e : {1e-11, 25.3e-9, 1e-6, 1.8e-6}) {
    SCOPED_TRACE(e);
    reversed(s, e);
    loss.recfac = 0.93;
    double esig = 0, yf = 0;
    ScreenCapture screen;
    timrev(e, esig, yf, allgdt.pincm, allgdt.poutcm, loss.recfac);
    EXPECT_EQ(esig, row);
    EXPECT_NEAR(yf, 0.93 * g_r * std::sqrt(e_r / e), 1e-6 * yf);  // W^2 - (m3 + m4)^2 here: 3e-7
    EXPECT_EQ(screen.str(), fstr("(' 1/v from the lowest resolved energy Er=',1PE10.3,' eV to E=',E10.3,' eV')",
                                e_r * 1e6, e * 1e6));
  }
  for (double e : {e_r * (1 + 1e-5), 3e-6, 1.0}) {
    SCOPED_TRACE(e);
    reversed(s, e);
    double esig = 0, yf = 0;
    ScreenCapture screen;
    timrev(e, esig, yf, allgdt.pincm, allgdt.poutcm, loss.recfac);
    EXPECT_LE(std::fabs(w_lab(s.m1, s.m2, esig) - allgdt.wcm), 3e-7);
    EXPECT_NEAR(yf, loss.recfac * std::pow(allgdt.poutcm / allgdt.pincm, 2), 1e-12 * yf);
    EXPECT_EQ(screen.str(), "");
  }
  // 3He(n,d)D: endothermic, its table untouched by the rule.
  const Source& dd = kSources[2];
  dir.write("t.leg", table_of({{4.0, 0.0}, {4.1, 0.5}, {5.0, 40.0}, {6.0, 40.0}}));
  const double e = reciprocal_threshold(dd) + 1e-7;
  reversed(dd, e);
  double esig = 0, yf = 0;
  ScreenCapture screen;
  timrev(e, esig, yf, allgdt.pincm, allgdt.poutcm, loss.recfac);
  EXPECT_EQ(screen.str(), "");
  EXPECT_LE(std::fabs(w_lab(dd.m1, dd.m2, esig) - allgdt.wcm), 3e-7);
}

TEST_F_FOR(Reciprocal, SourceReactionItselfReturnsItsOwnEnergy, Program::recipx) {
  // relkin ran 1 on 2 itself: the same invariant mass belongs to the energy it was passed.
  const Source& s = kSources[0];
  reversed(s, 0);
  const double e = 3.0;
  allgdt.q_value = s.m1 + s.m2 - s.m3 - s.m4;
  allgdt.wcm = w_lab(s.m1, s.m2, e);
  // the start value reads the passed energy as one of 3 on 4: invert that here
  double erec = 0;
  fnrcen(e, erec);
  EXPECT_LE(std::fabs(w_lab(s.m1, s.m2, erec) - allgdt.wcm), 3e-7);
  EXPECT_NEAR(erec, e, 1e-6);
}

TEST_F_FOR(Reciprocal, OtherProgramsLeaveEverythingAlone,
           Program::monoprod, Program::monoprev, Program::contspec) {
  for (Program p : {Program::monoprod, Program::monoprev, Program::contspec}) {
    if (p != program) continue;
    reversed(kSources[0], 2.0);
    double esig = 1.25, yf = 7.5;
    timrev(2.0, esig, yf, allgdt.pincm, allgdt.poutcm, loss.recfac);
    EXPECT_EQ(esig, 1.25);
    EXPECT_EQ(yf, 7.5);
  }
}

TEST_F_FOR(Reciprocal, NegativeStartValueClimbsBackWithoutNan, Program::recipx) {
  // A starting value below zero (here from an understated Q) stands at the source threshold
  // and climbs to the root instead of taking the square root of a negative number.
  const Source& s = kSources[1];
  reversed(s, 1.0);
  allgdt.q_value = -50;
  double erec = -1;
  fnrcen(1.0, erec);
  ASSERT_TRUE(std::isfinite(erec));
  EXPECT_LE(std::fabs(w_lab(s.m1, s.m2, erec) - allgdt.wcm), 3e-7);
}

TEST_F_FOR(Reciprocal, FailureStopsTheRun, Program::recipx) {
  open_output(listing, "for002.dat");
  const Source& s = kSources[0];
  struct Case {
    const char* what;
    double wshift;  // added to the source channel's threshold invariant mass
  };
  // Below the source threshold there is no root; far above, the energy exceeds 1000 MeV.
  for (const Case& c : {Case{"no root", -1e-3}, Case{"beyond 1000 MeV", 1000.0}}) {
    SCOPED_TRACE(c.what);
    reversed(s, 1.0);
    allgdt.wcm = s.m1 + s.m2 + c.wshift;
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          double erec = 0;
          fnrcen(1.0, erec);
        },
        ::testing::ExitedWithCode(1), "ITERATION of reciprocal energy was NOT successful");
  }
}

}  // namespace
