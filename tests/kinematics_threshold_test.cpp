// Particle roles, threshold and the upper end of the double-valued range, checked against the
// closed-form relativistic kinematics; the below-threshold report and its counter.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/io.h"
#include "run/run.h"
#include "tests/capture.h"
#include "tests/kinematics_closed_form.h"

using namespace suite;

namespace {
using namespace cf;

struct ThresholdCase {
  const char* name;
  int irecip, iinv;
  double m1, m2, m3, m4;     // setup-table order (recipx: mass table after its exchange)
  int ip1, ip2, ip3, ip4;    // roles expected
  double offset;             // fixed offset added to the bisection result
  bool range;                // a double-valued range is searched and found
  double reduction;          // fixed reduction of its upper end
};

// Reductions: 2.1e-6 always, 2.5e-7 more for each mass ratio that holds for these rest energies:
// 7Li/n = 6.9541, 10Be/n = 9.92534, 7Li/4He = 1.75293 (each to 1e-5).
const ThresholdCase kCases[] = {
    {"p_7Li", 0, 0, proton, li7, neutron, be7, 1, 2, 3, 4, 1e-6, true, 2.1e-6 + 2.5e-7},
    {"p_10Be", 0, 0, proton, be10, neutron, b10, 1, 2, 3, 4, 1e-6, true, 2.1e-6 + 2.5e-7},
    // 7Li beam on helium: heavier projectile, but the target differs from the neutron by more
    // than 500 MeV, so the range is searched.
    {"7Li_4He_inverse", 0, 1, li7, alpha, neutron, b10, 1, 2, 3, 4, 3e-6, true, 2.1e-6 + 2.5e-7},
    {"p_T", 0, 0, proton, triton, neutron, helion, 1, 2, 3, 4, 1e-6, true, 2.1e-6},
    // Triton beam on hydrogen: projectile heavier than the target, no range searched.
    {"t_p", 0, 1, triton, proton, neutron, helion, 1, 2, 3, 4, 3e-6, false, 0},
    // recipx, reciprocal of T(d,n)4He: 4He(n,d)T; the deuteron is observed.
    {"recip_n_4He", 1, 0, deuteron, triton, neutron, alpha, 3, 4, 1, 2, 1e-6, true, 2.1e-6},
};

class KinematicsThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(KinematicsThreshold, MatchesClosedFormWithOffsets) {
  const ThresholdCase& c = GetParam();
  set_reaction(c.m1, c.m2, c.m3, c.m4);
  if (c.irecip == 1) allgdt.q_value = -allgdt.q_value;  // the reciprocal reaction's Q
  ScreenCapture screen;
  reatyp(c.irecip, c.iinv);
  EXPECT_EQ(screen.str(), "");
  EXPECT_EQ(masse.ip1, c.ip1);
  EXPECT_EQ(masse.ip2, c.ip2);
  EXPECT_EQ(masse.ip3, c.ip3);
  EXPECT_EQ(masse.ip4, c.ip4);

  Reaction r{blank.amass(c.ip1), blank.amass(c.ip2), blank.amass(c.ip3), blank.amass(c.ip4)};
  // The search stops when W is within 1e-7 MeV of m3 + m4; dT/dW = W/m2.
  const double tol = 1e-7 * double(std::sqrt(s_of(r, threshold(r))) / r.m2) + 1e-10;
  EXPECT_NEAR(allgdt.ethr, double(threshold(r)) + c.offset, tol);

  if (c.range) {
    // The search ends at the last energy inside the range within 1e-7 MeV of its true end.
    const double end = double(double_valued_end(r)) - c.reduction;
    ASSERT_GT(blank.dblinv, 0.0);
    EXPECT_LE(1 / blank.dblinv, end + 1e-9);
    EXPECT_GE(1 / blank.dblinv, end - 1e-7 - 1e-9);
  } else {
    EXPECT_EQ(blank.dblinv, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Reactions, KinematicsThreshold, ::testing::ValuesIn(kCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(KinematicsThresholdRange, LithiumRangeLiesAbout40keVAboveThreshold) {
  set_reaction(proton, li7, neutron, be7);
  reatyp(0, 0);
  EXPECT_NEAR(1 / blank.dblinv - allgdt.ethr, 0.040, 0.005);
}

TEST(KinematicsThresholdRange, NothingSearchedWithoutNegativeQ) {
  // T(d,n)4He is exothermic; d(d,n)3He is too, and for equal nuclei with |m2 - m3| < 500 MeV
  // dblval gives up at once.
  set_reaction(deuteron, triton, neutron, alpha);
  reatyp(0, 0);
  EXPECT_EQ(allgdt.ethr, 0.0);
  EXPECT_EQ(blank.dblinv, 0.0);
  EXPECT_EQ(masse.ip3, 3);

  set_reaction(deuteron, deuteron, neutron, helion);
  blank.dblinv = 0.5;
  dblval(1, 2, 3, 4);
  EXPECT_EQ(blank.dblinv, 0.0);
}

TEST(KinematicsThresholdRange, UnconvergedSearchReportsTheOffset) {
  // A Q-value far too small for these masses: the bracket ends below the true threshold, every
  // step moves up, and after 40 halvings T = hi (1 - 2^-40).
  set_reaction(proton, li7, neutron, be7);
  allgdt.q_value = -0.1;
  ScreenCapture screen;
  thresh(1, 2, 3, 4);
  const std::string out = screen.str();
  const std::string head = "  Possible offset in Ethr of:  ", tail = "  MeV\n";
  ASSERT_EQ(out.compare(0, head.size(), head), 0) << out;
  ASSERT_GE(out.size(), head.size() + tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  const double f = std::stod(out.substr(head.size(), out.size() - head.size() - tail.size()));
  Reaction r{proton, li7, neutron, be7};
  const long double hi = 2 * 0.1L * (proton + li7) / li7;
  const long double t = hi * (1 - std::ldexp(1.0L, -40));
  const double expect = double(std::sqrt(s_of(r, t)) - (r.m3 + r.m4));
  EXPECT_NEAR(f, expect, 1e-6 * std::fabs(expect));
  EXPECT_NEAR(allgdt.ethr, double(t), 1e-12);
}

TEST(KinematicsBelowThreshold, ReportLinesAndCounter) {
  allgdt.ethr = 1.880356;
  TempDir dir;
  open_output(listing, "for002.dat");
  const std::string l1 = " Projctl. energy of  1.500000 MeV with energy of EXC. state=   0.4291 MeV\n";
  const std::string l2 = " below THRESHOLD of  1.880356 MeV\n";  // worked out by hand
  int ncount = 0;
  {
    ScreenCapture screen;
    belthr(1.5, 0.4291, ncount);
    EXPECT_EQ(screen.str(), l1 + l2);
  }
  EXPECT_EQ(ncount, 1);
  {
    ScreenCapture screen;
    belthr(1.5, 0.4291, ncount);  // counter not reset: listing only
    EXPECT_EQ(screen.str(), "");
  }
  EXPECT_EQ(ncount, 2);
  close_files();
  EXPECT_EQ(dir.read("for002.dat"), l1 + l2 + l1 + l2);
}
}  // namespace
