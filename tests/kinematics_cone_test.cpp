// Emission cone (phimax), branch searches (fndang, rauwin) and the cone check of an angle list
// (chkang), against closed-form relativistic kinematics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/fmt.h"
#include "kinematics/kinematics.h"
#include "run/run.h"
#include "tests/capture.h"
#include "tests/kinematics_closed_form.h"
#include "tests/program_for.h"

using namespace suite;

namespace {
using namespace cf;

// The kinematic records of one energy, as relkin leaves them (quiet evaluation).
void evaluate(double t, int iinv = 0) {
  double yang1 = 0, eproj = t, en3 = 0, dekev = 0, yfac = 0;
  int iover = 0, kstep = 0, kgroup = 0, idbl = 0;
  relkin(0, 1, 2, 3, 4, yang1, eproj, 1, en3, iinv, iover, dekev, yfac, kstep, 1, kgroup, idbl);
}

const Reaction kLi{proton, li7, neutron, be7};

void lithium(double t) {
  set_reaction(proton, li7, neutron, be7);
  reatyp(0, 0);
  evaluate(t);
}

// ----------------------------------------------------------------------------------------------
// phimax

struct ConeCase {
  const char* name;
  Program p;
  double t;
};

class KinematicsCone : public ::testing::TestWithParam<ConeCase> {};

TEST_P(KinematicsCone, HalfAngleMatchesClosedForm) {
  const ConeCase& c = GetParam();
  lithium(c.t);
  phimax(3);
  EXPECT_NEAR(blank.thmax, double(cone_deg(kLi, c.t)), 1e-5);
  EXPECT_NEAR(blank.thcmax, double(cone_cm_deg(kLi, c.t)), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Energies, KinematicsCone,
    ::testing::ValuesIn(for_this_program(std::vector<ConeCase>{
        {"near_threshold", Program::monoprod, 1.8807},
        {"mid_range", Program::monoprod, 1.90},
        {"upper_range", Program::monoprod, 1.92},
        {"monoprev_mid_range", Program::monoprev, 1.90},
        {"monoprev_upper_range", Program::monoprev, 1.92}})),
    [](const auto& tp) { return std::string(tp.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KinematicsCone);

TEST_FOR(KinematicsConeEdge, WideConeJustBelowTheUpperEnd, Program::monoprod) {
  const double t = double(double_valued_end(kLi)) - 2e-6;
  lithium(t);
  phimax(3);
  ASSERT_GT(blank.thmax, 88.5);
  EXPECT_NEAR(blank.thmax, double(cone_deg(kLi, t)), 1e-3);
}

TEST_FOR(KinematicsConeEdge, NoConeAboveTheRange, Program::monoprod, Program::monoprev) {
  // Just above the double-valued range the CM frame is barely slower than the neutron in it
  // (betacm/beta3cm within 1e-3 of 1: the bisection decides); far above, clearly slower.
  const double end = double(double_valued_end(kLi));
  for (Program p : {Program::monoprod, Program::monoprev}) {
    for (double t : {end + 1e-5, end + 1e-4, end + 1e-3, 2.5, 19.0}) {
      if (p != program) continue;
      lithium(t);
      SCOPED_TRACE("t = " + std::to_string(t) + ", betacm/beta3cm = " +
                   std::to_string(allgdt.betacm / allgdt.beta3cm));
      phimax(3);
      EXPECT_EQ(blank.thmax, 180.0);
      EXPECT_EQ(blank.thcmax, 180.0);
    }
  }
  lithium(end + 1e-5);
  EXPECT_GT(allgdt.betacm / allgdt.beta3cm, 0.999);  // the bisection is run
}

TEST_FOR(KinematicsConeEdge, InverseKinematicsCone, Program::monoprod) {
  set_reaction(triton, proton, neutron, helion);
  reatyp(0, 1);
  evaluate(6.0, 1);
  phimax(3);
  const Reaction r{triton, proton, neutron, helion};
  EXPECT_NEAR(blank.thmax, double(cone_deg(r, 6.0)), 1e-5);
}

// ----------------------------------------------------------------------------------------------
// fndang and rauwin

// CM angle of particle 3 with lab momentum p3 at lab angle th (inverse boost).
R cm_angle(const Reaction& r, R t, R th, R p3) {
  R e3 = std::sqrt(p3 * p3 + r.m3 * r.m3);
  R pz = gamma_cm(r, t) * (p3 * std::cos(th) - beta_cm(r, t) * e3);
  return std::atan2(p3 * std::sin(th), pz);
}

struct BranchCase {
  const char* name;
  double t;
  double angle;     // as held in the angle list (theta - 180 for the low-energy branch)
  double lab_deg;   // the laboratory angle it stands for
  bool high;
};
const BranchCase kBranches[] = {
    {"zero", 1.90, 0, 0, true},
    {"high_10", 1.90, 10, 10, true},
    {"high_30", 1.90, 30, 30, true},
    {"high_near_edge", 1.90, 44, 44, true},
    {"low_10", 1.90, 10 - 180, 10, false},
    {"low_30", 1.90, 30 - 180, 30, false},
    {"low_near_edge", 1.90, 44 - 180, 44, false},
    {"low_zero", 1.90, -180, 0, false},
    {"no_cone_150", 2.5, 150, 150, true},
    {"no_cone_20", 2.5, 20, 20, true},
};

class KinematicsBranch : public ::testing::TestWithParam<BranchCase> {};

TEST_P(KinematicsBranch, EnergyAndSolidAngleRatioMatchClosedForm) {
  const BranchCase& c = GetParam();
  lithium(c.t);
  phimax(3);
  double thin = c.angle, thout = -1, thc = -1, y3 = 0, y4 = 0, xs = 0;
  fndang(thin, thout, 0, thc, y3, y4, xs, 3);
  EXPECT_NEAR(thin, c.lab_deg, 1e-12);  // the caller sees the decoded angle
  // The search stops when its CM interval is 1e-7 rad wide (cone below 88.5 degrees).
  EXPECT_NEAR(thout, c.lab_deg, 2e-5);

  // At the angle reached: neutron energy, CM angle and solid-angle ratio of the branch.
  const R th = R(thout) * M_PIl / 180;
  const R p3 = p3_at_lab_angle(kLi, c.t, th, c.high);
  const double en = double(kinetic(p3, kLi.m3));
  const double p3_code = allgdt.poutcm * std::sqrt(xs * xs + y3 * y3);
  EXPECT_NEAR(std::sqrt(p3_code * p3_code + neutron * neutron) - neutron, en, 1e-8 * en);
  EXPECT_NEAR(thc, double(cm_angle(kLi, c.t, th, p3)), 1e-8);

  double dom = 0, y3b = 0, y4b = 0, xsb = 0;
  rauwin(thc, dom, neutron * neutron, y3b, y4b, xsb);
  EXPECT_NEAR(dom, double(jacobian(kLi, c.t, thc)), 1e-6 * std::fabs(dom) + 1e-7);
  EXPECT_EQ(dom < 0, !c.high);
}

INSTANTIATE_TEST_SUITE_P(Angles, KinematicsBranch,
                         ::testing::ValuesIn(cases_for({Program::monoprod}, kBranches)),
                         [](const auto& tp) { return std::string(tp.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KinematicsBranch);

TEST_FOR(KinematicsBranchEdge, TinyLabAngleIsForwardEmission, Program::monoprod) {
  // Laboratory angles up to 1e-5 degrees are evaluated at CM angle 0, as 0 degrees.
  for (double t : {1.90, 2.5}) {
    lithium(t);
    phimax(3);
    double thin = 5e-6, thout = -1, thc = -1, y3 = 0, y4 = 0, xs = 0;
    fndang(thin, thout, 0, thc, y3, y4, xs, 3);
    EXPECT_EQ(thc, 0.0);
    EXPECT_EQ(thout, 0.0);
    EXPECT_EQ(thin, 5e-6);
    const double p3 = allgdt.poutcm * std::sqrt(xs * xs + y3 * y3);
    EXPECT_NEAR(p3, double(p3_at_lab_angle(kLi, t, 0, true)), 1e-9 * p3);
  }
}

TEST_FOR(KinematicsBranchEdge, BeyondTheConeComesBackAtItsEdge, Program::monoprod) {
  lithium(1.90);
  phimax(3);
  double thin = 60, thout = -1, thc = -1, y3 = 0, y4 = 0, xs = 0;
  fndang(thin, thout, 0, thc, y3, y4, xs, 3);
  EXPECT_NEAR(thout, blank.thmax, 1e-4);
}

TEST_FOR(KinematicsBranchEdge, ExothermicReactionHasOneBranch, Program::monoprod) {
  // d + T: no cone search; the angle loop sets thcmax to 180, thmax stays 0.
  set_reaction(deuteron, triton, neutron, alpha);
  evaluate(0.5);
  blank.thcmax = 180;
  const Reaction r{deuteron, triton, neutron, alpha};
  for (double lab : {30.0, 120.0}) {
    double thin = lab, thout = -1, thc = -1, y3 = 0, y4 = 0, xs = 0;
    fndang(thin, thout, 0, thc, y3, y4, xs, 3);
    EXPECT_NEAR(thout, lab, 2e-5);
    const double p3 = allgdt.poutcm * std::sqrt(xs * xs + y3 * y3);
    const double en = double(kinetic(p3_at_lab_angle(r, 0.5, R(lab) * M_PIl / 180, true), r.m3));
    EXPECT_NEAR(std::sqrt(p3 * p3 + neutron * neutron) - neutron, en, 1e-6 * en);
  }
}

TEST_FOR(KinematicsBranchEdge, CentreOfMassInput, Program::monoprod) {
  for (double t : {1.90, 2.5}) {
    lithium(t);
    phimax(3);
    double thin = 60, thout = -1, thc = -1, y3 = 0, y4 = 0, xs = 0;
    fndang(thin, thout, 1, thc, y3, y4, xs, 3);
    EXPECT_NEAR(thc, 60 * blank.degrad, 1e-15);
    EXPECT_NEAR(thout, double(lab_angle_of_cm(kLi, t, M_PIl / 3) * 180 / M_PIl), 1e-9);
    // 180 degrees CM: backward emission comes out forward inside the cone, backward without one.
    thin = 180;
    fndang(thin, thout, 1, thc, y3, y4, xs, 3);
    EXPECT_NEAR(thout, t < 2 ? 0.0 : 180.0, 1e-9);
  }
}

namespace {
// The branch search by its definition: halve the CM interval of the branch at most 40 times,
// taking the side from the laboratory angle rauwin gives at the midpoint, until the interval is
// 1e-7 rad wide (1e-10 for cones of 88.5 degrees or more). Returns false after 40 halvings.
struct Found {
  double thc = 0, thout = 0, y3 = 0, y4 = 0, xs = 0;
};
bool halving(double lo, double hi, bool rising, double thin, Found& f) {
  const double msq = blank.amass(3) * blank.amass(3);
  for (int it = 1; it <= 40; ++it) {
    f.thc = (lo + hi) / 2;
    double dom = 0;
    rauwin(f.thc, dom, msq, f.y3, f.y4, f.xs);
    f.thout = std::fabs(f.y3) <= 1e-15 ? 90.0 : std::atan(f.xs / f.y3) / blank.degrad;
    if (f.thout < 0) f.thout += 180;
    if ((f.thout < thin) == rising)
      lo = f.thc;
    else
      hi = f.thc;
    const double width = std::fabs(lo - hi);
    if (width <= 1e-7 && (blank.thmax < 88.5 || width < 1e-10)) return true;
  }
  return false;
}
}  // namespace

namespace {
// One energy of a reaction evaluated and its cone found (or none for exothermic reactions), as
// the angle loop has them before its searches.
void prepare(const Reaction& r, double t, int iinv = 0) {
  set_reaction(double(r.m1), double(r.m2), double(r.m3), double(r.m4));
  reatyp(0, 0);
  evaluate(t, iinv);
  if (allgdt.q_value < 0) {
    phimax(3);
  } else {
    blank.thcmax = 180;
    blank.thmax = 0;
  }
}

// The plain halving for a laboratory angle on one branch, as the angle loop enters it: the
// low-energy branch with 180 - |angle| of the angle as held in the list (held = lab - 180), also
// after a failed high-energy search. False where no search applies (the CM-angle fallback).
bool plain_search(double lab, bool low, double& held, Found& want) {
  held = low ? lab - 180 : lab;
  bool done = !low && halving(0, blank.degrad * blank.thcmax, true, lab, want);
  if (!done)
    done = halving(blank.degrad * blank.thcmax, blank.degrad * 180, false, 180 - std::fabs(held),
                   want);
  return done;
}
}  // namespace

TEST_FOR(KinematicsBranchEdge, SearchFindsTheHalvingsAngleToTheLastBit, Program::monoprod) {
  // The search starts from the closed-form angle; what it returns must be what the halving
  // gives, bit for bit: inside and outside cones, wide cones (thmax >= 88.5), at the cone edge,
  // exothermic reactions, both branches, in steps of 0.25 degree and just off whole degrees.
  struct Energy {
    Reaction r;
    double t;
  };
  const double wide = double(double_valued_end(kLi)) - 2e-6;
  const Energy energies[] = {{kLi, 1.8807}, {kLi, 1.90}, {kLi, wide}, {kLi, 2.5},
                             {{proton, triton, neutron, helion}, 1.05},
                             {{proton, triton, neutron, helion}, 6.0},
                             {{deuteron, triton, neutron, alpha}, 0.5},
                             {{deuteron, triton, neutron, alpha}, 2.0}};
  int compared = 0;
  for (const Energy& en : energies) {
    prepare(en.r, en.t);
    std::vector<double> angles{blank.thmax, blank.thmax - 1e-7, blank.thmax - 1e-4};
    for (int k = 1; k <= 720; ++k) angles.push_back(k * 0.25);
    for (int k = 1; k <= 180; ++k) angles.push_back(k + 1e-6);
    for (double lab : angles) {
      for (bool low : {false, true}) {
        if (low && blank.thcmax >= 180) continue;
        if (lab <= 1e-5 || lab > 180 || (low && lab >= 180)) continue;
        SCOPED_TRACE("t = " + std::to_string(en.t) + ", lab angle " + std::to_string(lab) +
                     (low ? " low" : " high"));
        Found want;
        double held = 0;
        if (!plain_search(lab, low, held, want)) continue;  // the CM-angle fallback
        double thin = held, thout = -1, thc = -1, y3 = 0, y4 = 0, xs = 0;
        fndang(thin, thout, 0, thc, y3, y4, xs, 3);
        ASSERT_EQ(thc, want.thc);
        ASSERT_EQ(thout, want.thout);
        ASSERT_EQ(y3, want.y3);
        ASSERT_EQ(y4, want.y4);
        ASSERT_EQ(xs, want.xs);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 6000);
}

// The fields of an angle line that come from the search, printed at the widths of the listings
// (monoprod, contspec, the scratch records), as the angle loop forms them from what the search
// returns: laboratory angle, neutron energy, CM angle and 1/|dOmega_lab/dOmega_cm| (the
// laboratory cross section of a CM cross section of 1 mb/sr).
std::string printed(const Found& f) {
  const double m3 = blank.amass(3);
  const double p3 = allgdt.poutcm * std::sqrt(f.xs * f.xs + f.y3 * f.y3);
  const double e3 = std::sqrt(m3 * m3 + p3 * p3);
  const double dom = (allgdt.gamcm * allgdt.poutcm / p3) *
                     (1.0 - allgdt.betacm * e3 * f.y3 * allgdt.poutcm / (p3 * p3));
  const double ratio = std::fabs(1.0 / dom);
  return fstr("(F11.2,F10.3,1P,E11.4,E12.6,E10.3,0P,F10.5,F10.2,F10.3,1P,E10.3)", f.thout,
              f.thout, e3 - m3, e3 - m3, e3 - m3, e3 - m3, f.thc / blank.degrad, ratio, ratio);
}

TEST_FOR(KinematicsBranchEdge, SearchPrintsWhatTheHalvingPrints, Program::monoprod) {
  // The search takes its sides from the closed-form CM angle; the plain halving evaluates every
  // midpoint. Every printed field must agree over reactions of both signs of Q, inverse
  // kinematics, energies inside and outside the double-valued range, both branches, angles in
  // steps of 0.1 degree and at 0, 180 and the cone edge.
  struct Energy {
    Reaction r;
    double t;
    int iinv;
  };
  const Reaction tpn{proton, triton, neutron, helion}, ptn{triton, proton, neutron, helion};
  const Reaction dtn{deuteron, triton, neutron, alpha}, ddn{deuteron, deuteron, neutron, helion};
  const Energy energies[] = {
      {kLi, 1.8807, 0},  {kLi, 1.8815, 0}, {kLi, 1.90, 0},  {kLi, double(double_valued_end(kLi)) - 2e-6, 0},
      {kLi, 2.5, 0},     {kLi, 19.0, 0},   {tpn, 1.0195, 0}, {tpn, 1.05, 0},
      {tpn, 6.0, 0},     {ptn, 3.06, 1},   {ptn, 3.3, 1},    {ptn, 30.0, 1},
      {dtn, 0.02, 0},    {dtn, 5.0, 0},    {ddn, 0.1, 0},    {ddn, 9.0, 0}};
  int compared = 0;
  for (const Energy& en : energies) {
    prepare(en.r, en.t, en.iinv);
    std::vector<double> angles{2e-5, 1e-4, 0.01, 179.99, 180 - 1e-6, 180};
    for (double d : {1e-7, 3e-7, 1e-6, 1e-5, 1e-4, 1e-3, 0.1})
      if (blank.thmax > d) angles.push_back(blank.thmax - d);
    for (int k = 1; k <= 1800; ++k) angles.push_back(k * 0.1);
    for (double lab : angles) {
      for (bool low : {false, true}) {
        if (low && blank.thcmax >= 180) continue;
        if (allgdt.q_value < 0 && blank.thmax < 180 && lab > blank.thmax) continue;
        if (low && lab >= 180) continue;
        SCOPED_TRACE("t = " + std::to_string(en.t) + ", lab angle " + std::to_string(lab) +
                     (low ? " low" : " high"));
        Found want;
        double held = 0;
        if (!plain_search(lab, low, held, want)) continue;  // the CM-angle fallback
        Found got;
        double thin = held;
        fndang(thin, got.thout, 0, got.thc, got.y3, got.y4, got.xs, 3);
        ASSERT_EQ(printed(got), printed(want));
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 15000);
}

// ----------------------------------------------------------------------------------------------
// chkang

struct ListCase {
  const char* name;
  std::vector<double> angles;          // blank.ang as typed
  std::vector<double> expect;          // outp.thlab(1..nang) afterwards
  int nang;                            // nang afterwards
  std::string screen;
};

const ListCase kLists[] = {
    {"one_outside", {10, 20, 40}, {10, 20, 10 - 180.0, 20 - 180.0}, 4, ""},
    {"all_inside", {10, 20}, {-1, -2}, 2, ""},  // untouched
    {"all_outside", {40, 50}, {}, 0, " At E=  1.90000 MeV ALL   2 angles Outside the CONE\n"},
    {"snapped_to_edge", {30 - 5e-6, 40}, {30 - 1e-7, 30 - 1e-7 - 180}, 2, ""},
    // The scan stops at 40: the angle just above the edge after it is not snapped but dropped.
    {"snap_stops_at_outside", {10, 40, 30 + 5e-6}, {10, 10 - 180.0}, 2, ""},
};

class KinematicsAngleList : public ::testing::TestWithParam<ListCase> {};

TEST_P(KinematicsAngleList, DropsOutsideAndAddsLowBranch) {
  const ListCase& c = GetParam();
  reset_state();
  blank.thmax = 30;
  blank.nang = int(c.angles.size());
  for (int i = 1; i <= blank.nang; ++i) blank.ang(i) = c.angles[size_t(i - 1)];
  int nang = blank.nang;
  for (int i = 1; i <= nang; ++i) outp.thlab(i) = -i;  // as the angle loop would not have them
  ScreenCapture screen;
  chkang(1.9, nang, 3);
  EXPECT_EQ(nang, c.nang);
  for (int i = 1; i <= int(c.expect.size()); ++i)
    EXPECT_NEAR(outp.thlab(i), c.expect[size_t(i - 1)], 1e-12) << i;
  EXPECT_EQ(screen.str(), c.screen);
}

INSTANTIATE_TEST_SUITE_P(Lists, KinematicsAngleList,
                         ::testing::ValuesIn(cases_for({Program::monoprod}, kLists)),
                         [](const auto& tp) { return std::string(tp.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KinematicsAngleList);

TEST_FOR(KinematicsAngleListEdge, SnappedValueStaysInTheList, Program::monoprod) {
  blank.thmax = 30;
  blank.nang = 2;
  blank.ang(1) = 10;
  blank.ang(2) = 30 + 4e-6;
  int nang = 2;
  chkang(1.9, nang, 3);
  EXPECT_EQ(blank.ang(2), 30 - 1e-7);
  EXPECT_EQ(nang, 2);  // nothing outside after snapping: list unchanged
}

TEST_FOR(KinematicsAngleListEdge, NoMoreThan181Entries, Program::monoprod) {
  // 91 angles inside a 30-degree cone and one outside: only 90 low-branch entries fit.
  blank.thmax = 30;
  blank.nang = 92;
  for (int i = 1; i <= 91; ++i) blank.ang(i) = 0.25 * i;
  blank.ang(92) = 40;
  int nang = 92;
  chkang(1.9, nang, 3);
  EXPECT_EQ(nang, 181);
  EXPECT_EQ(outp.thlab(91), 0.25 * 91);
  EXPECT_EQ(outp.thlab(92), 0.25 - 180);
  EXPECT_EQ(outp.thlab(181), 0.25 * 90 - 180);
}

TEST_FOR(KinematicsAngleListEdge, EmptyListIsLeftAlone, Program::monoprod) {
  blank.thmax = 30;
  int nang = 1;
  outp.thlab(1) = 50;
  chkang(1.9, nang, 3);
  EXPECT_EQ(nang, 1);
  EXPECT_EQ(outp.thlab(1), 50.0);
}
}  // namespace
