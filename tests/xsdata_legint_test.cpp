// Interpolation of the coefficient window in energy and the check of the coefficient sums.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "capture.h"
#include "common/records.h"
#include "program_for.h"
#include "xsdata/xsdata.h"
#include "xsdata_fixture.h"

using namespace suite;

namespace {

// Load the window for en from the table text and interpolate.
void load_and_interpolate(const TempDir& dir, const std::string& text, double en, int& ifail) {
  dir.write("leg.tab", text);
  char_.legfile = "leg.tab   ";
  int npts = 0, idleg = 0;
  readtb(npts, en, idleg);
  legint(en, npts, idleg, ifail);
}

// The same; returns what reached the screen.
std::string interpolate(const TempDir& dir, const std::string& text, double en, int& ifail) {
  ScreenCapture screen;
  load_and_interpolate(dir, text, en, ifail);
  return screen.str();
}

// Rows 1..n MeV, sigma0 = 2 + 3E (linear), the same normalised coefficients at every energy.
std::string linear_table(int n, const std::vector<double>& c) {
  std::vector<TabRow> rows;
  for (int k = 1; k <= n; ++k) rows.push_back({double(k), 2.0 + 3.0 * k, c});
  return table_text(1.0, n, -1, -1, rows);
}

}  // namespace

TEST_FOR(XsdataLegint, SameNormalisedCoefficientsScaleWithSigma0, Program::monoprod) {
  // c_l equal at every energy and sigma0 linear in energy: the spline reproduces the line
  // (end slopes from the neighbouring rows, or free ends, on straight data), inside the table
  // and extrapolated beyond both ends; every coefficient is c_l * sigma0(E), no message.
  const std::vector<double> c{0.4, 0.3, 0.2, 0.05, 0, 0, 0, 0, 0.03, 0, 0, 0, 0, 0, 0, 0, 0, 0.02};
  TempDir dir;
  for (double en : {0.5, 1.0, 2.5, 4.37, 9.6, 11.2, 12.0, 13.0}) {
    SCOPED_TRACE("en = " + std::to_string(en));
    reset_state();
    int ifail = 0;
    const std::string screen = interpolate(dir, linear_table(12, c), en, ifail);
    EXPECT_EQ(screen, "");
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(int_.legtab(1, 1), en);
    const double sig0 = 2.0 + 3.0 * en;  // by hand: the straight line through the rows
    EXPECT_NEAR(int_.legtab(1, 2), sig0, 1e-12 * sig0);
    for (int l = 0; l <= 17; ++l) {
      EXPECT_DOUBLE_EQ(int_.legtab(1, l + 3), c[l] * int_.legtab(1, 2)) << "l = " << l;
    }
  }
}

TEST_FOR(XsdataLegint, AtATabulatedEnergyTheRowIsReturned, Program::monoprod) {
  // Non-linear sigma0 and coefficients that change from row to row (no shortcut).
  std::vector<TabRow> rows;
  for (int k = 1; k <= 8; ++k) {
    rows.push_back({double(k), 10.0 + k * k, {0.3 + 0.01 * k, 0.4 - 0.02 * k, 0.3 + 0.01 * k}});
  }
  const std::string text = table_text(1.0, 8.0, -1, -1, rows);
  TempDir dir;
  for (int k : {1, 4, 7, 8}) {
    SCOPED_TRACE("E = " + std::to_string(k));
    reset_state();
    int ifail = 0;
    EXPECT_EQ(interpolate(dir, text, double(k), ifail), "");
    const double sig0 = 10.0 + k * k;
    EXPECT_NEAR(int_.legtab(1, 2), sig0, 1e-12 * sig0);
    EXPECT_NEAR(int_.legtab(1, 3), (0.3 + 0.01 * k) * sig0, 1e-12 * sig0);
    EXPECT_NEAR(int_.legtab(1, 4), (0.4 - 0.02 * k) * sig0, 1e-12 * sig0);
    EXPECT_NEAR(int_.legtab(1, 5), (0.3 + 0.01 * k) * sig0, 1e-12 * sig0);
    EXPECT_EQ(int_.legtab(1, 6), 0.0);
  }
}

TEST_FOR(XsdataLegint, CoefficientZeroUpToTheEnergyStaysZero, Program::monoprod) {
  // c3 is 0 at rows 1..6 and non-zero from row 7 on; at 4.5 MeV (rows 4 and 5 around it, the
  // spline window reaching row 6 and its end slope row 7) it must come out exactly 0.
  std::vector<TabRow> rows;
  for (int k = 1; k <= 9; ++k) {
    const double c3 = k >= 7 ? 0.1 * (k - 6) : 0.0;
    rows.push_back({double(k), 4.0 + k, {0.6 - c3, 0.4, 0.0, c3}});
  }
  TempDir dir;
  reset_state();
  int ifail = 0;
  interpolate(dir, table_text(1.0, 9.0, -1, -1, rows), 4.5, ifail);
  EXPECT_EQ(int_.legtab(1, 6), 0.0);
  EXPECT_EQ(int_.legtab(1, 5), 0.0);
}

TEST_FOR(XsdataLegint, ThresholdRowWithZeroCrossSection, Program::monoprod) {
  // sigma0 = 0 at the first row (reaction threshold): its coefficients are 0 too. Between it
  // and the next row the columns are splined; everything stays finite and consistent.
  std::vector<TabRow> rows;
  rows.push_back({1.0, 0.0, {0.5, 0.5}});
  for (int k = 2; k <= 8; ++k) rows.push_back({double(k), 3.0 * (k - 1), {0.5, 0.5}});
  TempDir dir;
  reset_state();
  int ifail = 0;
  EXPECT_EQ(interpolate(dir, table_text(1.0, 8.0, -1, -1, rows), 1.5, ifail), "");
  const double sig0 = int_.legtab(1, 2);
  ASSERT_TRUE(std::isfinite(sig0));
  EXPECT_NEAR(sig0, 1.5, 1e-9);  // straight line 3(E-1) through the rows
  EXPECT_NEAR(int_.legtab(1, 3), 0.5 * sig0, 1e-12);
  EXPECT_NEAR(int_.legtab(1, 4), 0.5 * sig0, 1e-12);

  // Exactly at the threshold row there is no cross section: no sum-check message, no stop.
  reset_state();
  ifail = 0;
  EXPECT_EQ(interpolate(dir, table_text(1.0, 8.0, -1, -1, rows), 1.0, ifail), "");
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(int_.legtab(1, 3), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Sum of the interpolated coefficients against the interpolated zero-degree cross section.

namespace {
// c0 + c1 = 1 + dev at every row; at 2.5 MeV sigma0 interpolates to 9.5.
std::string deviating_table(double c0, double c1) { return linear_table(8, {c0, c1}); }

const std::string warning_head =
    "  Interpolation ERROR: sum of coeff. deviates >=0.1%\n"
    " Sum, energy, (INTERPOLATED) coefficients: ";
const std::string zeros8 = "  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000";
}  // namespace

TEST_FOR(XsdataLegerr, SumOffByLessThanOnePerMilleIsQuiet, Program::monoprod) {
  TempDir dir;
  int ifail = 0;
  EXPECT_EQ(interpolate(dir, deviating_table(0.5009, 0.5), 2.5, ifail), "");
  EXPECT_EQ(ifail, 0);
}

TEST_FOR(XsdataLegerr, SumOffByMoreThanOnePerMilleWarnsAndGoesOn, Program::monoprod) {
  TempDir dir;
  masse.nstep = 4;
  int ifail = 0;
  const std::string screen = interpolate(dir, deviating_table(0.5011, 0.5), 2.5, ifail);
  // By hand: the sum ratio 1.0011 as F11.4; the row as the table file writes it.
  EXPECT_EQ(screen, warning_head + "     1.0011\n" + "  2.5000   9.500  0.5011  0.5000" +
                        zeros8.substr(0, 48) + "\n" + zeros8 + "  0.0000  0.0000\n");
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(masse.nstep, 4);
}

TEST_FOR(XsdataLegerr, FivePercentErrorEndsTheSeries, Program::contspec, Program::monoprod,
         Program::monoprev, Program::recipx) {
  struct C { Program prog; const char* answer; bool asks; };
  const std::vector<C> cases{
      {Program::contspec, "", false},
      {Program::monoprod, "y\n", true},
      {Program::monoprev, "Y\n", true},
      {Program::recipx, "yes\n", true},  // one character is read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    if (c.prog != program) continue;
    TempDir dir;
    reset_state();
    masse.nstep = 4;
    int ifail = 0;
    KeyboardFeed keys(c.answer);
    const std::string screen = interpolate(dir, deviating_table(0.5, 0.56), 2.5, ifail);
    EXPECT_EQ(screen.rfind(warning_head + "     1.0600\n", 0), 0u);
    std::string tail = "  >=5% interpolation ERROR in LEGENDRE coefficients!\n";
    if (c.asks) {
      tail += " Yield and cross section values are meaningless!!\n"  // as it stands
              "  Enter \"y\" to continue, other entries will stop CODE \n";
    }
    ASSERT_GE(screen.size(), tail.size());
    EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(masse.nstep, 0);
  }
}

TEST_FOR(XsdataLegerrDeathTest, AnswerOtherThanYStops, Program::monoprod) {
  for (const char* answer : {"n\n", "\n", " y\n"}) {
    SCOPED_TRACE(answer);
    TempDir dir;
    reset_state();
    int ifail = 0;
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          KeyboardFeed keys(answer);
          load_and_interpolate(dir, deviating_table(0.5, 0.56), 2.5, ifail);
        },
        ::testing::ExitedWithCode(1), "CODE \n  STOP: bad cross section input for  2\\.5  MeV\n");
  }
}

TEST_FOR(XsdataLegerrDeathTest, EndOfInputAtTheQuestionEndsTheRun, Program::recipx) {
  TempDir dir;
  reset_state();
  int ifail = 0;
  EXPECT_EXIT(
      {
        KeyboardFeed keys("");
        load_and_interpolate(dir, deviating_table(0.5, 0.56), 2.5, ifail);
      },
      ::testing::ExitedWithCode(3), "");
}

// ---------------------------------------------------------------------------------------------
// Windows that cannot be splined.

TEST_FOR(XsdataLegintDeathTest, FewerThanFourRows, Program::monoprod) {
  TempDir dir;
  std::vector<TabRow> rows;
  for (int k = 1; k <= 3; ++k) rows.push_back({double(k), 5.0, {1.0}});
  int ifail = 0;
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        load_and_interpolate(dir, table_text(1.0, 3.0, -1, -1, rows), 2.0, ifail);
      },
      ::testing::ExitedWithCode(1), " NOT enough data for SPLINE\n");
}

TEST_FOR(XsdataLegintDeathTest, RepeatedRowAfterTheWindowStopsWithDiagnostic, Program::monoprod) {
  // Rows 5 and 6 both at 5 MeV: the end slope of the window 1..5 would divide by zero.
  TempDir dir;
  std::vector<TabRow> rows;
  for (double e : {1.0, 2.0, 3.0, 4.0, 5.0, 5.0, 6.0, 7.0}) rows.push_back({e, 5.0 + e, {1.0}});
  int ifail = 0;
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        load_and_interpolate(dir, table_text(1.0, 7.0, -1, -1, rows), 2.5, ifail);
      },
      ::testing::ExitedWithCode(1),
      "  en,ex,npts,mxsp,idleg 2\\.5 [^\n]* 8 5 0\n  klo,khi,llo,lhi 2 3 1 5\n"
      "  EX\\(LHI\\+1\\)-EX\\(LHI\\) [^\n]*\n STOP in subroutine LEGINT, file LEGINT\n");
}

TEST_FOR(XsdataLegint, ZeroLengthIntervalPausesAndTakesTheMean, Program::monoprod) {
  // Two rows at 1 MeV (sigma0 5 and 7) and an energy below the table: the extrapolation
  // interval has no length. After the pause sigma0 is the mean of the two rows.
  std::vector<TabRow> rows{{1.0, 5.0, {1.0}}, {1.0, 7.0, {1.0}}};
  for (int k = 2; k <= 5; ++k) rows.push_back({double(k), 5.0 + 2.0 * k, {1.0}});
  TempDir dir;
  reset_state();
  KeyboardFeed keys("\n");
  int ifail = 0;
  const std::string screen = interpolate(dir, table_text(1.0, 5.0, -1, -1, rows), 0.5, ifail);
  EXPECT_EQ(screen, "BAD XA INPUT\n");
  EXPECT_EQ(int_.legtab(1, 2), 6.0);
  EXPECT_DOUBLE_EQ(int_.legtab(1, 3), 6.0);
}

TEST_FOR(XsdataLegint, BetweenRowsTheColumnIsTheSplineWithSlopesFromTheNeighbouringRows,
         Program::monoprod) {
  // sigma0 = 10 + E^3 at E = 1..8 (11, 18, 37, 74, 135, 226, 353, 522), c0 = 1 at every row,
  // so a0 = sigma0(en). Expected values worked out by hand in the slope form of the cubic
  // spline (knot slopes m_i, unit spacing: m_(i-1) + 4 m_i + m_(i+1) = 3 (y_(i+1) - y_(i-1));
  // a free end: 2 m_1 + m_2 = 3 (y_2 - y_1)).
  std::vector<TabRow> rows;
  for (int k = 1; k <= 8; ++k) rows.push_back({double(k), 10.0 + k * k * k, {1.0}});
  const std::string text = table_text(1.0, 8.0, -1, -1, rows);
  struct C { double en, want; };
  const std::vector<C> cases{
      // 4.5: window rows 2..6, end slopes (18-11)/1 = 7 and (353-226)/1 = 127 from rows 1 and 7;
      // m = 7, 28, 49, 70, 127; Hermite on [4,5] at t = 1/2:
      // 74/2 + 49/8 + 135/2 - 70/8 = 101.875 (the cubic itself gives 101.125).
      {4.5, 101.875},
      // 0.5, below the table: window rows 1..5, free first end, last slope (226-135)/1 = 91;
      // m1 = 475/97, m2 = 1087/97; the cubic of [1,2] at t = -1/2:
      // 0*11 - 1.125 m1 + 18 - 0.375 m2 = 804/97.
      {0.5, 804.0 / 97.0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE("en = " + std::to_string(c.en));
    reset_state();
    int ifail = 0;
    EXPECT_EQ(interpolate(dir, text, c.en, ifail), "");
    EXPECT_NEAR(int_.legtab(1, 2), c.want, 1e-9);
    EXPECT_NEAR(int_.legtab(1, 3), c.want, 1e-9);
  }
}
