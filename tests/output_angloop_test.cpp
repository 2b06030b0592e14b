// One beam energy from end to end through relkin and the angle loop: angle dialogue, cone check,
// table look-up, laboratory cross sections and neutron energies, listing lines.
//
// Expected values come from closed-form two-body kinematics (worked out below), and from a
// Legendre table whose distribution is the same at every energy: sigma(theta) = 30 + 20 cos theta
// mb/sr (sigma0 = 50, c0 = 0.6, c1 = 0.4), integrated 4 pi 30 mb.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "capture.h"
#include "common/fieldin.h"
#include "common/io.h"
#include "common/records.h"
#include "harness.h"
#include "kinematics/kinematics.h"
#include "kinematics_closed_form.h"
#include "tests/masses.h"
#include "tests/program_for.h"
#include "xsdata_fixture.h"

using namespace suite;

namespace {

constexpr double kN = mass::n, kP = mass::p, kT = mass::t, kHe3 = mass::he3;

double sigma_table(double thcm_deg) { return 30.0 + 20.0 * std::cos(thcm_deg * std::numbers::pi / 180.0); }

// Closed-form kinematics of m1 (kinetic energy t) on m2 at rest -> m3 at lab angle th + m4.
struct Lab {
  double t3;       // neutron kinetic energy, MeV
  double thcm;     // CM angle, deg
  double jacobian; // dOmega_lab/dOmega_cm (negative on the low-energy branch)
};
Lab two_body(double m1, double m2, double m3, double m4, double t, double th_deg, bool high) {
  const cf::AtLabAngle a = cf::at_lab_angle({m1, m2, m3, m4}, t, th_deg, high);
  return {static_cast<double>(a.t3), static_cast<double>(a.thcm_deg), static_cast<double>(a.jacobian)};
}

struct AngleLoop : ::testing::Test {
  TempDir dir;
  int kstep = 0, kgroup = 0, idbl = 0, iover = 0;
  double yang1 = -1, en3 = -1, dekev = 0, yfac = 1;
  void SetUp() override { start(); }
  // The run as it stands before the first energy: tables, texts and the listing file.
  void start() {
    dir.write("tpn.leg", start_tpn_run({0.6, 0.4}, 1));
    open_output(listing, "for002.dat");
  }
  void reaction(double m1, double m2, double m3, double m4) {
    blank.amass(1) = m1;
    blank.amass(2) = m2;
    blank.amass(3) = m3;
    blank.amass(4) = m4;
    masse.ip1 = 1;
    masse.ip2 = 2;
    masse.ip3 = 3;
    masse.ip4 = 4;
    allgdt.q_value = m1 + m2 - m3 - m4;
    allgdt.ethr = allgdt.q_value < 0 ? -allgdt.q_value * (m1 + m2 + m3 + m4) / (2 * m2) : 0;
  }
  // One normal evaluation of the source reaction with the typed angle dialogue; the screen.
  std::string evaluate(double e, const std::string& typed, int iinv = 0, int nosetup = 0) {
    KeyboardFeed keys(typed);
    ScreenCapture screen;
    relkin(0, 1, 2, 3, 4, yang1, e, 0, en3, iinv, iover, dekev, yfac, kstep, nosetup, kgroup,
           idbl);
    return screen.str();
  }
  std::vector<std::string> listing_lines() {
    close_files();
    return lines_of(dir.read("for002.dat"));
  }
};

// Angle i against the closed form at the laboratory angle the search reached (the one printed),
// which lies within 1e-4 deg of the requested one.
void expect_angle(int i, double m1, double m2, double m3, double m4, double e, double thlab,
                  bool high) {
  SCOPED_TRACE("angle " + std::to_string(i));
  EXPECT_NEAR(outp.thlab(i), thlab, 1e-4);
  const Lab want = two_body(m1, m2, m3, m4, e, outp.thlab(i), high);
  EXPECT_NEAR(outp.elab(i), want.t3, 1e-8);
  EXPECT_NEAR(outp.thcm(i), want.thcm, 1e-5);
  EXPECT_NEAR(blank.sigcm(i), sigma_table(want.thcm), 1e-5);
  // the listing replaced the ratio by the laboratory cross section
  EXPECT_NEAR(outp.sglab(i), sigma_table(want.thcm) / std::fabs(want.jacobian),
              1e-6 * outp.sglab(i));
}

TEST_F_FOR(AngleLoop, LabAnglesGiveClosedFormEnergiesAndCrossSections, Program::monoprod) {
  reaction(kP, kT, kN, kHe3);
  const double e = 3.0;
  evaluate(e, "4\n0\n30\n60\n120\n");
  const double th[] = {0, 30, 60, 120};
  for (int i = 1; i <= 4; ++i) expect_angle(i, kP, kT, kN, kHe3, e, th[i - 1], true);
  EXPECT_NEAR(masse.sigint, 4 * std::numbers::pi * 30, 1e-9);
  EXPECT_EQ(masse.esig, e);
  EXPECT_EQ(kstep, 1);
  EXPECT_DOUBLE_EQ(en3, outp.elab(1));
  EXPECT_EQ(yang1, blank.yld(1));
  const std::vector<std::string> got = listing_lines();
  ASSERT_EQ(got.size(), 10u + 4u);  // header of ten lines, four angle lines
  EXPECT_EQ(got[0], "1NEUTRONS FROM THE REACTION T(p,n)3He                           ");
  EXPECT_EQ(got[10].substr(0, 11), "       0.00");
  EXPECT_EQ(got[13].substr(0, 11), "     120.00");
}

TEST_F_FOR(AngleLoop, LaterEnergiesReuseTheAngleSet, Program::monoprod) {
  reaction(kP, kT, kN, kHe3);
  evaluate(3.0, "2\n15\n45\n");
  // the next energy of the same answer: no dialogue (no keyboard), the same angles
  evaluate(4.0, "");
  EXPECT_EQ(kstep, 2);
  expect_angle(1, kP, kT, kN, kHe3, 4.0, 15, true);
  expect_angle(2, kP, kT, kN, kHe3, 4.0, 45, true);
}

TEST_F_FOR(AngleLoop, CentreOfMassAnglesAreTakenAsTyped, Program::monoprod) {
  reaction(kP, kT, kN, kHe3);
  evaluate(3.0, "-3\n0\n90\n180\n");
  EXPECT_EQ(ausg.icm, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(outp.thcm(i), 90.0 * (i - 1), 1e-9);
    EXPECT_NEAR(blank.sigcm(i), sigma_table(90.0 * (i - 1)), 1e-9);
  }
}

TEST_F_FOR(AngleLoop, AnglesBeyondTheConeAddTheLowEnergyBranch, Program::monoprod) {
  reaction(kP, kT, kN, kHe3);
  const double e = 1.1;  // just above the 1.019 MeV threshold: a forward cone
  const std::string screen = evaluate(e, "3\n5\n10\n80\n");
  EXPECT_NE(screen.find(" half opening angle of CONE is"), std::string::npos);
  const double th[] = {5, 10, 5, 10};
  for (int i = 1; i <= 4; ++i)
    expect_angle(i, kP, kT, kN, kHe3, e, th[i - 1], i <= 2);
  EXPECT_GT(outp.elab(1), outp.elab(3));  // the low-energy branch is slower
  EXPECT_EQ(listing_lines().size(), 10u + 4u);
}

TEST_F_FOR(AngleLoop, NoAngleInsideTheConeEndsTheSeries, Program::monoprod) {
  reaction(kP, kT, kN, kHe3);
  masse.nstep = 7;
  const std::string screen = evaluate(1.1, "2\n70\n80\n");
  EXPECT_NE(screen.find(" At E=  1.10000 MeV ALL   2 angles Outside the CONE"), std::string::npos);
  EXPECT_EQ(masse.nstep, 0);
  EXPECT_TRUE(listing_lines().empty());  // no header, no angle line
}

TEST_F_FOR(AngleLoop, QuietEvaluationGivesOnlyTheZeroDegreeEnergy, Program::monoprod) {
  reaction(kP, kT, kN, kHe3);
  for (double e : {1.05, 3.0}) {
    ScreenCapture screen;
    relkin(0, 1, 2, 3, 4, yang1, e, 1, en3, 0, iover, dekev, yfac, kstep, 0, kgroup, idbl);
    EXPECT_NEAR(en3, two_body(kP, kT, kN, kHe3, e, 0, true).t3, 1e-7) << e;
    EXPECT_EQ(screen.str(), "");
  }
  EXPECT_EQ(kstep, 0);
  EXPECT_EQ(yang1, -1);
  EXPECT_TRUE(listing_lines().empty());
}

TEST_F_FOR(AngleLoop, NoSetupEvaluatesOneCentreOfMassZeroAngleWithoutHeader, Program::monoprod) {
  reaction(kP, kT, kN, kHe3);
  evaluate(3.0, "2\n15\n45\n");
  close_files();
  open_output(listing, "for002.dat");
  evaluate(3.5, "", 0, 1);
  EXPECT_EQ(kstep, 1);
  EXPECT_NEAR(outp.elab(1), two_body(kP, kT, kN, kHe3, 3.5, 0, true).t3, 1e-7);
  const std::vector<std::string> got = listing_lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].substr(0, 11), "       0.00");
}

TEST_F_FOR(AngleLoop, InverseKinematicsEntersTheMirroredTable, Program::monoprod) {
  // p(t,n)3He: a triton beam on hydrogen; the table is that of t(p,n)3He.
  reaction(kT, kP, kN, kHe3);
  const double e = 9.0;
  evaluate(e, "2\n10\n25\n", 1);
  EXPECT_DOUBLE_EQ(masse.esig, e * kP / kT);
  const double th[] = {10, 25};
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(outp.thlab(i), th[i - 1], 1e-4);
    const Lab want = two_body(kT, kP, kN, kHe3, e, outp.thlab(i), true);
    EXPECT_NEAR(outp.elab(i), want.t3, 1e-8);
    EXPECT_NEAR(outp.thcm(i), want.thcm, 1e-4);  // the true CM angle is printed
    EXPECT_NEAR(blank.sigcm(i), sigma_table(180.0 - want.thcm), 1e-5);
  }
}

TEST_F_FOR(AngleLoop, SingleAngleInTheDoubleValuedRangeAsksForTheLowEnergyGroup,
           Program::monoprod, Program::recipx) {
  for (Program p : {Program::monoprod, Program::recipx}) {
    if (p != program) continue;
    reset_state();
    start();
    reaction(kP, kT, kN, kHe3);
    blank.dblinv = 1 / 1.15;  // double valued up to 1.15 MeV
    blank.nang = 1;
    kgroup = 0;
    kstep = 0;
    double e = 1.1;
    KeyboardFeed keys("1\n5\n");
    ScreenCapture screen;
    allgdt.q_value = kP + kT - kN - kHe3;
    relkin(0, 1, 2, 3, 4, yang1, e, 0, en3, 0, iover, dekev, yfac, kstep, 0, kgroup, idbl);
    EXPECT_EQ(kgroup, p == Program::recipx ? 0 : 1);
  }
}

// At a later energy of an answer (the dialogue has run) the request is made again in monoprod
// and its earlier build, never in contspec (only before its first full evaluation) nor recipx.
TEST_F_FOR(AngleLoop, LowEnergyGroupRequestAtALaterEnergyPerProgram, Program::monoprod,
           Program::monoprev, Program::contspec, Program::recipx) {
  struct Case {
    Program p;
    int want;
  };
  for (const Case& c : {Case{Program::monoprod, 1}, Case{Program::monoprev, 1},
                        Case{Program::contspec, 0}, Case{Program::recipx, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.p));
    if (c.p != program) continue;
    reset_state();
    blank.degrad = std::atan(1.0) / 45.0;
    loss.elfac = 1;
    char_.legfile = "tpn.leg   ";
    open_output(listing, "for002.dat");
    if (c.p == Program::contspec) open_output(scratch, "for001.dat");
    reaction(kP, kT, kN, kHe3);
    blank.dblinv = 1 / 1.15;  // double valued up to 1.15 MeV
    blank.nang = 1;           // one angle (0 degrees, from the run-start angle set)
    kgroup = 0;
    kstep = 1;  // the angle dialogue of this answer has run already
    double e = 1.1;
    ScreenCapture screen;
    relkin(0, 1, 2, 3, 4, yang1, e, 0, en3, 0, iover, dekev, yfac, kstep, 0, kgroup, idbl);
    EXPECT_EQ(kstep, 2);
    EXPECT_EQ(kgroup, c.want);
    close_files();
  }
}

TEST_F_FOR(AngleLoop, ReciprocalReactionCrossSectionsByDetailedBalance, Program::recipx) {
  // 3He(n,p)t evaluated from the t(p,n)3He table; all four spins 1/2, adjustment factor 1.
  reaction(kP, kT, kN, kHe3);
  masse.iap = 1;  // setup numbers of p + t: the pair the neutron makes is not identical
  masse.izp = 1;
  masse.iat = 3;
  masse.izt = 1;
  masse.ip1 = 3;
  masse.ip2 = 4;
  masse.ip3 = 1;
  masse.ip4 = 2;
  allgdt.q_value = kN + kHe3 - kP - kT;
  allgdt.ethr = 0;
  loss.recfac = 1.0;
  const double e = 0.5;
  double ee = e;
  yfac = 1;
  {
    KeyboardFeed keys("2\n20\n60\n");
    ScreenCapture screen;
    relkin(1, 3, 4, 1, 2, yang1, ee, 0, en3, 0, iover, dekev, yfac, kstep, 0, kgroup, idbl);
    EXPECT_NE(screen.str().find("\n The CROSS SECTIONS were calculated by using "),
              std::string::npos);
  }
  // invariant mass of n + 3He at e, and the source energy of p on t at the same invariant mass
  const double w = std::sqrt((kN + kHe3) * (kN + kHe3) + 2 * kHe3 * e);
  EXPECT_LE(std::fabs(std::sqrt((kP + kT) * (kP + kT) + 2 * kT * masse.esig) - w), 3e-7);
  auto pcm = [w](double ma, double mb) {
    return std::sqrt((w * w - (ma + mb) * (ma + mb)) * (w * w - (ma - mb) * (ma - mb))) / (2 * w);
  };
  const double balance = std::pow(pcm(kP, kT) / pcm(kN, kHe3), 2);
  EXPECT_NEAR(yfac, balance, 1e-9 * balance);
  EXPECT_NEAR(masse.yint, 4 * std::numbers::pi * 30 * balance, 1e-6);
  // laboratory cross section of the proton, column 34-42 of the angle lines
  const std::vector<std::string> got = listing_lines();
  ASSERT_GE(got.size(), 2u);
  const double th[] = {20, 60};
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(outp.thlab(i), th[i - 1], 1e-4);
    const Lab want = two_body(kN, kHe3, kP, kT, e, outp.thlab(i), true);
    EXPECT_NEAR(outp.elab(i), want.t3, 1e-8);
    EXPECT_NEAR(outp.sglab(i), want.jacobian, 1e-7);  // the ratio itself is kept
    const double sig3 = balance * sigma_table(want.thcm) / std::fabs(want.jacobian);
    const std::string& line = got[got.size() - 3 + static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::stod(line.substr(33, 9)), sig3, 6e-5);
  }
}

TEST_F_FOR(AngleLoop, ContspecSeriesWritesScratchRecordsEnergyByEnergy, Program::contspec) {
  open_output(scratch, "for001.dat");
  reaction(kP, kT, kN, kHe3);
  dekev = 10;
  yfac = 2e-3;
  masse.enspac = 0.1;
  evaluate(3.0, "2\n0\n30\n");
  evaluate(2.8, "");
  EXPECT_EQ(old.nscan, 2.0);
  close_files();
  const std::vector<std::string> rec = lines_of(dir.read("for001.dat"));
  ASSERT_EQ(rec.size(), 1u + 4u);  // header, then two angles of two energies
  double f[7];
  ASSERT_TRUE(read_fields(rec[0], "(E11.4,E12.6,2E12.5,E9.2,2E12.5)", f[0], f[1], f[2], f[3],
                          f[4], f[5], f[6]));
  EXPECT_NEAR(f[1], two_body(kP, kT, kN, kHe3, 3.0, 0, true).t3, 5e-6);  // first energy, 0 deg
  EXPECT_EQ(f[3], 3.0);
  const double e[] = {3.0, 3.0, 2.8, 2.8}, th[] = {0, 30, 0, 30};
  for (std::size_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(read_fields(rec[k], "(E11.4,E12.6,2E12.5,E9.2,2E12.5)", f[0], f[1], f[2], f[3],
                            f[4], f[5], f[6]));
    const Lab want = two_body(kP, kT, kN, kHe3, e[k - 1], th[k - 1], true);
    EXPECT_NEAR(f[0], th[k - 1], 1e-3);
    EXPECT_NEAR(f[1], want.t3, 5e-6 * want.t3);
    EXPECT_NEAR(f[2], 2e-3 * sigma_table(want.thcm) / want.jacobian, 5e-5 * f[2]);
    EXPECT_EQ(f[3], e[k - 1]);
    EXPECT_NEAR(f[6], 4 * std::numbers::pi * 30, 1e-3);
    EXPECT_NEAR(f[5], 0.1 * 100 * 4 * std::numbers::pi * 30 * 2e-3, 1e-4);
  }
}

TEST_F_FOR(AngleLoop, ContspecSingle180DegreeAngleIsACentreOfMassAngle, Program::contspec) {
  open_output(scratch, "for001.dat");
  reaction(kP, kT, kN, kHe3);
  evaluate(3.0, "1\n180\n");
  EXPECT_EQ(kgroup, 2);
  EXPECT_NEAR(outp.thcm(1), 180.0, 1e-9);
  evaluate(3.2, "");  // the next energy of the answer keeps the frame
  EXPECT_NEAR(outp.thcm(1), 180.0, 1e-9);
  EXPECT_NEAR(outp.elab(1), two_body(kP, kT, kN, kHe3, 3.2, 180, true).t3, 1e-7);
}

}  // namespace
