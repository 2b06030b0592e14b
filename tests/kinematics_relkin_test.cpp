// One-energy kinematics (relkin) and the partner particle (partd), against closed-form
// relativistic two-body kinematics; threshold handling and the cone lines of each program.
//
// Normal (non-quiet) evaluations are made with nosetup = 1, so the angle loop evaluates one angle
// without a dialogue or a header; the screen checks look only at the lines of relkin itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/fmt.h"
#include "common/io.h"
#include "common/saved.h"
#include "kinematics/kinematics.h"
#include "run/run.h"
#include "tests/capture.h"
#include "tests/kinematics_closed_form.h"
#include "tests/program_for.h"

using namespace suite;

namespace {
using namespace cf;

// The arguments of one relkin call, with the values the energy searches use.
struct Call {
  int irecip = 0, ip1 = 1, ip2 = 2, ip3 = 3, ip4 = 4;
  double yang1 = 0, eproj = 0, en3 = -1, dekev = 0, yfac = 0;
  int iquiet = 1, iinv = 0, iover = 7, kstep = 0, nosetup = 1, kgroup = 0, idbl = 0;
  void run() {
    relkin(irecip, ip1, ip2, ip3, ip4, yang1, eproj, iquiet, en3, iinv, iover, dekev, yfac, kstep,
           nosetup, kgroup, idbl);
  }
};

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n') + 1); }

// ----------------------------------------------------------------------------------------------
// Quiet evaluations: the centre-of-mass quantities and the 0-degree neutron energy.

struct QuietCase {
  const char* name;
  double m1, m2, m3, m4, t;
  int iinv;
};
const QuietCase kQuiet[] = {
    {"p_7Li_in_double_valued_range", proton, li7, neutron, be7, 1.90, 0},
    {"p_7Li_single_valued", proton, li7, neutron, be7, 2.5, 0},
    {"d_T_exothermic", deuteron, triton, neutron, alpha, 0.5, 0},
    {"t_p_inverse", triton, proton, neutron, helion, 4.0, 1},
    {"p_T_far_above", proton, triton, neutron, helion, 20.0, 0},
};

class KinematicsRelkinQuiet : public ::testing::TestWithParam<QuietCase> {};

TEST_P(KinematicsRelkinQuiet, MatchesClosedFormAndWritesNothing) {
  const QuietCase& c = GetParam();
  set_reaction(c.m1, c.m2, c.m3, c.m4);
  TempDir dir;
  open_output(listing, "for002.dat");
  Call k;
  k.eproj = c.t;
  k.iinv = c.iinv;
  k.kstep = 3;
  k.kgroup = 2;
  k.idbl = 5;
  ScreenCapture screen;
  k.run();

  Reaction r{c.m1, c.m2, c.m3, c.m4};
  const double rel = 1e-10;
  EXPECT_NEAR(allgdt.plab, double(plab(r, c.t)), rel * allgdt.plab);
  EXPECT_NEAR(allgdt.wcm, double(std::sqrt(s_of(r, c.t))), rel * allgdt.wcm);
  EXPECT_NEAR(allgdt.betacm, double(beta_cm(r, c.t)), rel * allgdt.betacm);
  EXPECT_NEAR(allgdt.gamcm, double(gamma_cm(r, c.t)), rel);
  EXPECT_NEAR(allgdt.pincm, double(r.m2 * plab(r, c.t) / std::sqrt(s_of(r, c.t))),
              1e-9 * allgdt.pincm);
  EXPECT_NEAR(allgdt.poutcm, double(pcm_out(r, c.t)), 1e-9 * allgdt.poutcm);
  EXPECT_NEAR(allgdt.e3cm, double(e3cm(r, c.t)), rel * allgdt.e3cm);
  EXPECT_NEAR(allgdt.e4cm, double(std::sqrt(s_of(r, c.t)) - e3cm(r, c.t)), rel * allgdt.e4cm);
  EXPECT_NEAR(resn.etot, double(etot(r, c.t)), rel * resn.etot);
  // Neutron at 0 degrees, centre-of-mass angle 0: the larger root.
  const double en0 = double(kinetic(p3_at_lab_angle(r, c.t, 0, true), r.m3));
  EXPECT_NEAR(k.en3, en0, 1e-9 * en0);

  EXPECT_EQ(k.eproj, c.t);
  EXPECT_EQ(k.iover, 0);
  EXPECT_EQ(k.kstep, 3);
  EXPECT_EQ(k.kgroup, 2);
  EXPECT_EQ(k.idbl, 5);
  EXPECT_EQ(screen.str(), "");
  close_files();
  EXPECT_EQ(dir.read("for002.dat"), "");
}

INSTANTIATE_TEST_SUITE_P(Reactions, KinematicsRelkinQuiet,
                         ::testing::ValuesIn(cases_for({Program::monoprod}, kQuiet)),
                         [](const auto& tp) { return std::string(tp.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KinematicsRelkinQuiet);

// ----------------------------------------------------------------------------------------------
// Threshold handling.

class KinematicsRelkin : public ::testing::Test {
 protected:
  Reaction r{proton, li7, neutron, be7};
  TempDir dir;
  void SetUp() override {
    set_reaction(proton, li7, neutron, be7);
    reatyp(0, 0);
    loss.ex_res = 0.4291;
    open_output(listing, "for002.dat");
  }
  std::string listing_text() {
    close_files();
    return dir.read("for002.dat");
  }
};

TEST_F_FOR(KinematicsRelkin, QuietBelowThresholdWritesNothing, Program::monoprod) {
  Call k;
  k.eproj = 1.5;
  ScreenCapture screen;
  k.run();
  EXPECT_EQ(k.en3, 0.0);
  EXPECT_EQ(k.eproj, 1.5);
  EXPECT_EQ(screen.str(), "");
  EXPECT_EQ(listing_text(), "");
}

TEST_F_FOR(KinematicsRelkin, BelowThresholdReportsAtEveryCall, Program::monoprod) {
  Call above;
  above.eproj = 2.0;
  above.run();
  const double pout_before = allgdt.poutcm, e3_before = allgdt.e3cm;

  const std::string energy = " Projctl. energy of  1.500000 MeV with energy of EXC. state=   0.4291 MeV\n";
  const std::string thr = " below THRESHOLD of" + edit_f(allgdt.ethr, 10, 6) + " MeV\n";
  ScreenCapture screen;
  for (int n = 0; n < 2; ++n) {
    Call k;
    k.iquiet = 0;
    k.eproj = 1.5;
    blank.ang(1) = 33;
    outp.thlab(1) = 33;
    k.run();
    EXPECT_EQ(k.en3, 0.0);
    EXPECT_EQ(k.eproj, 1.5);
    EXPECT_EQ(k.iover, 0);
    EXPECT_EQ(blank.ang(1), 0.0);
    EXPECT_EQ(outp.thlab(1), 0.0);
  }
  EXPECT_EQ(screen.str(), energy + thr + energy + thr);
  EXPECT_EQ(listing_text(), energy + thr + energy + thr);
  // Only the entrance channel is new; the exit channel keeps the last evaluated energy.
  EXPECT_NEAR(allgdt.wcm, double(std::sqrt(s_of(r, 1.5))), 1e-9);
  EXPECT_EQ(allgdt.poutcm, pout_before);
  EXPECT_EQ(allgdt.e3cm, e3_before);
}

TEST_F_FOR(KinematicsRelkin, RoundingJustBelowThresholdIsReportedWithoutCounterReset,
           Program::monoprod) {
  // 5e-8 MeV below the exact threshold, W is about 4.4e-8 MeV short of m3 + m4: within the
  // rounding allowance, but the exit channel is still closed.
  const double t = double(threshold(r)) - 5e-8;
  const std::string energy =
      " Projctl. energy of " + edit_f(t, 9, 6) + " MeV with energy of EXC. state=   0.4291 MeV\n";
  const std::string below = " Projctl. energy of  1.500000 MeV with energy of EXC. state=   0.4291 MeV\n";
  const std::string thr = " below THRESHOLD of" + edit_f(allgdt.ethr, 10, 6) + " MeV\n";
  ScreenCapture screen;
  Call ordinary;
  ordinary.iquiet = 0;
  ordinary.eproj = 1.5;
  ordinary.run();  // counter reset, then 1: screen lines
  Call k;
  k.iquiet = 0;
  k.eproj = t;
  k.run();  // counter 2: listing only
  EXPECT_EQ(k.eproj, 0.0);
  EXPECT_EQ(k.en3, 0.0);
  EXPECT_EQ(screen.str(), below + thr);
  EXPECT_EQ(listing_text(), below + thr + energy + thr);
}

TEST_F_FOR(KinematicsRelkin, RoundingAtThresholdQuietWritesNothing, Program::monoprod) {
  Call k;
  k.eproj = double(threshold(r)) - 5e-8;
  ScreenCapture screen;
  k.run();
  EXPECT_EQ(k.eproj, 0.0);
  EXPECT_EQ(k.en3, 0.0);
  EXPECT_EQ(screen.str(), "");
  EXPECT_EQ(listing_text(), "");
}

TEST_F_FOR(KinematicsRelkin, ExitChannelWithoutMomentumIsBelowThresholdNotNaN, Program::monoprod) {
  // Rest energies chosen exactly representable, m1 = m3 and m2 = m4, at T = 0: every step of the
  // arithmetic is exact, W = m3 + m4 to the last bit and the CM momentum of the exit channel is
  // exactly 0; particle 3 would rest in the CM frame.
  set_reaction(939.5, 6533.75, 939.5, 6533.75);
  open_output(listing, "for002.dat");
  loss.ex_res = 0.4291;
  const std::string energy = " Projctl. energy of  0.000000 MeV with energy of EXC. state=   0.4291 MeV\n";
  const std::string thr = " below THRESHOLD of  0.000000 MeV\n";
  for (int quiet = 1; quiet >= 0; --quiet) {
    ScreenCapture screen;
    Call k;
    k.iquiet = quiet;
    k.eproj = 0;
    k.run();
    EXPECT_EQ(k.en3, 0.0);
    EXPECT_EQ(k.eproj, 0.0);
    EXPECT_EQ(allgdt.wcm, 939.5 + 6533.75);
    EXPECT_FALSE(std::isnan(allgdt.beta3cm));
    EXPECT_EQ(screen.str(), quiet ? "" : energy + thr);
  }
  EXPECT_EQ(listing_text(), energy + thr);
}

TEST_F_FOR(KinematicsRelkin, InverseKinematicsScalesOnlyTheCrossSectionEnergy, Program::monoprod) {
  set_reaction(triton, proton, neutron, helion);
  Call k;
  k.eproj = 4.0;
  k.iinv = 1;
  k.run();
  EXPECT_EQ(saved.relkin.e0, 4.0);
  EXPECT_NEAR(saved.relkin.esc, 4.0 * proton / triton, 1e-14);
  EXPECT_NEAR(allgdt.plab, double(plab(Reaction{triton, proton, neutron, helion}, 4.0)), 1e-9);
  // recipx: no scaling.
  k.irecip = 1;
  k.run();
  EXPECT_EQ(saved.relkin.esc, 4.0);
}

// ----------------------------------------------------------------------------------------------
// Cone lines.

// Display margin worked out from the threshold and range found by reatyp (degrees).
double margin(int iinv) {
  const double f1 = allgdt.ethr > 1e-7 ? allgdt.ethr : 1.0;
  const double f2 = blank.dblinv > 1e-12 ? blank.dblinv : 1.0;
  return 1e-4 / std::sqrt(f1 * f2) + (iinv == 1 ? 5e-5 : 0.0);
}

struct ConeCase {
  Program p;
  const char* name;
};

class KinematicsRelkinCone : public ::testing::TestWithParam<ConeCase> {};

TEST_P(KinematicsRelkinCone, LineAtEveryEvaluationInsideTheRange) {
  set_reaction(proton, li7, neutron, be7);
  reatyp(0, 0);
  Reaction r{proton, li7, neutron, be7};
  TempDir dir;
  open_output(listing, "for002.dat");
  for (double t : {1.90, 1.91}) {
    ScreenCapture screen;
    Call k;
    k.irecip = is_program(Program::recipx) ? 1 : 0;
    k.iquiet = 0;
    k.eproj = t;
    k.run();
    EXPECT_NEAR(blank.thmax, double(cone_deg(r, t)), 1e-5);
    const double shown = blank.thmax - margin(0);
    const std::string line = first_line(screen.str());
    if (is_program(Program::monoprev)) {
      EXPECT_EQ(line, " Half opening angle of CONE is" + edit_f(shown, 9, 4) + " degrees\n");
    } else {
      EXPECT_EQ(line, " At" + edit_f(t, 9, 3) + " MeV half opening angle of CONE is" +
                          edit_f(shown, 7, 3) + " degrees\n");
    }
    EXPECT_EQ(k.idbl, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, KinematicsRelkinCone,
                         ::testing::ValuesIn(for_this_program(std::vector<ConeCase>{
                             {Program::monoprod, "monoprod"},
                             {Program::recipx, "recipx"},
                             {Program::monoprev, "monoprev"}})),
                         [](const auto& tp) { return std::string(tp.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KinematicsRelkinCone);

TEST_F_FOR(KinematicsRelkin, ConeLineWithHandWorkedLayout, Program::monoprod) {
  // p + 7Li at 1.90 MeV: closed-form cone about 44.56 degrees (tan = 1/(gamma sqrt(g^2 - 1))).
  ScreenCapture screen;
  Call k;
  k.iquiet = 0;
  k.eproj = 1.90;
  k.run();
  const std::string line = first_line(screen.str());
  ASSERT_EQ(line.size(), 62u) << line;
  EXPECT_EQ(line.substr(0, 12), " At    1.900");
  EXPECT_EQ(line.substr(12, 34), " MeV half opening angle of CONE is");
  EXPECT_EQ(line.substr(53), " degrees\n");
  const double expect = double(cone_deg(r, 1.90)) - margin(0);
  EXPECT_NEAR(std::stod(line.substr(46, 7)), expect, 0.0005 + 1e-6);
}

TEST_F_FOR(KinematicsRelkin, NoConeLineOutsideTheRangeOrForExothermic, Program::monoprod) {
  {
    ScreenCapture screen;
    Call k;
    k.iquiet = 0;
    k.eproj = 2.5;
    k.run();
    EXPECT_EQ(blank.thmax, 180.0);
    EXPECT_EQ(screen.str().find("CONE"), std::string::npos);
  }
  set_reaction(deuteron, triton, neutron, alpha);
  {
    ScreenCapture screen;
    Call k;
    k.iquiet = 0;
    k.eproj = 0.5;
    k.run();
    EXPECT_EQ(blank.thmax, 0.0);  // no cone search for an exothermic reaction
    EXPECT_EQ(screen.str().find("CONE"), std::string::npos);
    EXPECT_EQ(k.idbl, 0);
  }
}

TEST_F_FOR(KinematicsRelkin, ContspecReportsTheConeOnlyOncePerRun, Program::contspec) {
  const double expect = double(cone_deg(r, 1.90)) - margin(0);
  {
    ScreenCapture screen;
    Call k;
    k.iquiet = 0;
    k.eproj = 1.90;
    k.run();
    EXPECT_EQ(first_line(screen.str()), " Half opening angle of CONE at start energy is" +
                                            edit_f(blank.thmax - margin(0), 7, 3) + " degrees\n");
    EXPECT_NEAR(std::stod(screen.str().substr(46, 7)), expect, 0.0005 + 1e-6);
    EXPECT_EQ(k.idbl, 1);
  }
  ScreenCapture screen;
  Call k;
  k.iquiet = 0;
  k.eproj = 1.89;
  k.run();
  EXPECT_EQ(screen.str().find("CONE"), std::string::npos);
  EXPECT_EQ(k.idbl, 0);
}

TEST_F_FOR(KinematicsRelkin, ContspecStartEnergyWithoutConeUsesUpTheReport, Program::contspec) {
  ScreenCapture screen;
  Call quiet;
  quiet.eproj = 1.90;
  quiet.run();  // quiet evaluations do not count
  for (double t : {2.5, 1.90}) {
    Call k;
    k.iquiet = 0;
    k.eproj = t;
    k.run();
    EXPECT_EQ(k.idbl, 0);
  }
  EXPECT_EQ(screen.str().find("CONE"), std::string::npos);
}

TEST_F_FOR(KinematicsRelkin, InverseKinematicsWidensTheMargin, Program::monoprev) {
  // Triton beam on hydrogen: neutrons in a forward cone, no finite range (dblinv 0).
  set_reaction(triton, proton, neutron, helion);
  reatyp(0, 1);
  ScreenCapture screen;
  Call k;
  k.iquiet = 0;
  k.iinv = 1;
  k.eproj = 4.0;
  k.run();
  Reaction ri{triton, proton, neutron, helion};
  EXPECT_NEAR(blank.thmax, double(cone_deg(ri, 4.0)), 1e-5);
  EXPECT_EQ(first_line(screen.str()),
            " Half opening angle of CONE is" + edit_f(blank.thmax - margin(1), 9, 4) + " degrees\n");
}

// ----------------------------------------------------------------------------------------------
// partd: the recoiling 7Li of 7Be(n,p)7Li (recipx roles), against conservation laws.

// Lab momentum components of particle 3 and 4 for CM angle thc of particle 3.
struct LabPair {
  R p3x, p3z, e3, p4x, p4z, e4;
};
LabPair lab_pair(const Reaction& r, R t, R thc) {
  R pc = pcm_out(r, t), b = beta_cm(r, t), g = gamma_cm(r, t);
  R e3c = e3cm(r, t), e4c = std::sqrt(s_of(r, t)) - e3c;
  LabPair l;
  l.p3x = pc * std::sin(thc);
  l.p3z = g * (pc * std::cos(thc) + b * e3c);
  l.e3 = g * (e3c + b * pc * std::cos(thc));
  l.p4x = -l.p3x;
  l.p4z = g * (-pc * std::cos(thc) + b * e4c);
  l.e4 = g * (e4c - b * pc * std::cos(thc));
  return l;
}
// d cos(theta4_lab)/d cos(theta4_cm), theta4_cm = pi - thc, by central differences.
R jacobian4(const Reaction& r, R t, R thc) {
  auto c4 = [&](R th) {
    LabPair l = lab_pair(r, t, th);
    return l.p4z / std::hypot(l.p4x, l.p4z);
  };
  R h = 1e-6L, c = -std::cos(thc);
  R ta = M_PIl - std::acos(c + h), tb = M_PIl - std::acos(c - h);
  return (c4(ta) - c4(tb)) / (2 * h);
}

class KinematicsPartd : public ::testing::Test {
 protected:
  // Entrance n + 7Be, exit p + 7Li: particle 3 the proton, particle 4 the 7Li.
  Reaction r{neutron, be7, proton, li7};
  const double tn = 1.0;
  void SetUp() override {
    set_reaction(proton, li7, neutron, be7);
    allgdt.q_value = -allgdt.q_value;
    reatyp(1, 0);
    ASSERT_EQ(masse.ip3, 1);
    ASSERT_EQ(masse.ip4, 2);
    Call k;
    k.irecip = 1;
    k.ip1 = 3;
    k.ip2 = 4;
    k.ip3 = 1;
    k.ip4 = 2;
    k.eproj = tn;
    k.run();
  }
};

TEST_F_FOR(KinematicsPartd, EnergyAndMomentumBalance, Program::recipx) {
  for (double thc_deg : {20.0, 75.0, 130.0}) {
    const R thc = thc_deg * M_PIl / 180;
    const LabPair l = lab_pair(r, tn, thc);
    const double pc = double(pcm_out(r, tn));
    const double e3 = double(l.e3), y4 = double(l.p4z / pc), xs = double(std::sin(thc));
    partd(5, 2, e3, y4, xs);
    // Energy: what particle 3 leaves of the entrance channel.
    EXPECT_NEAR(resn.e4lab, double(l.e4), 1e-9);
    EXPECT_NEAR(outp2.el4lab(5), double(l.e4 - li7), 1e-9);
    // Momentum: beam momentum less that of particle 3, and on the mass shell of 7Li.
    const double p4 = double(std::hypot(l.p4x, l.p4z));
    EXPECT_NEAR(outp2.p4lab(5), p4, 1e-7 * p4);
    EXPECT_NEAR(double(std::hypot(plab(r, tn) - l.p3z, l.p3x)), p4, 1e-9 * p4);
    EXPECT_NEAR(outp2.th4lab(5), double(std::atan2(-l.p4x, l.p4z) * 180 / M_PIl), 1e-7);
    EXPECT_NEAR(outp2.dom4(5), double(jacobian4(r, tn, thc)), 1e-6);
  }
  // 20 degrees CM: the 7Li recoils backward (y4 < 0), its angle lies between 90 and 180.
  const LabPair l = lab_pair(r, tn, 20 * M_PIl / 180);
  ASSERT_LT(l.p4z, 0);
  partd(6, 2, double(l.e3), double(l.p4z / pcm_out(r, tn)), std::sin(20 * blank.degrad));
  EXPECT_GT(outp2.th4lab(6), 90.0);
  EXPECT_LT(outp2.th4lab(6), 180.0);
}

TEST_F_FOR(KinematicsPartd, RightAngleAndRestingPartner, Program::recipx) {
  ScreenCapture screen;
  partd(2, 2, resn.etot - li7 - 1.0, 0.0, 0.5);
  EXPECT_EQ(outp2.th4lab(2), 90.0);
  // Particle 4 at rest: momentum stored as 0, solid-angle ratio left as it was.
  outp2.dom4(3) = 12.5;
  partd(3, 2, resn.etot - li7, 0.3, 0.5);
  EXPECT_EQ(outp2.p4lab(3), 0.0);
  EXPECT_EQ(outp2.dom4(3), 12.5);
  const std::string s = screen.str();
  EXPECT_TRUE(s.empty() || s == "  ATTENTION: sqrt of negative value avoided\n") << s;
}

TEST_F_FOR(KinematicsPartd, NegativeSquareIsReportedAndMirrored, Program::recipx) {
  ScreenCapture screen;
  const double e4 = li7 - 0.5;
  partd(4, 2, resn.etot - e4, 0.3, 0.5);
  const std::string s = screen.str();
  const std::string a = "  ATTENTION: sqrt of negative value avoided\n";
  const std::string b = "  Energy and mass of residual nucleus  ";
  const std::string c = "  ATTENTION: negative value might be serious\n";
  ASSERT_EQ(s.compare(0, a.size(), a), 0) << s;
  ASSERT_EQ(s.compare(a.size(), b.size(), b), 0) << s;
  EXPECT_EQ(s.substr(s.size() - c.size()), c);
  EXPECT_NEAR(outp2.p4lab(4), std::sqrt(li7 * li7 - e4 * e4), 1e-6);
  EXPECT_NEAR(outp2.el4lab(4), -0.5, 1e-9);
}
}  // namespace
