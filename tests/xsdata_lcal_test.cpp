// Differential and integrated cross sections from the prepared Legendre coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "common/records.h"
#include "program_for.h"
#include "xsdata/xsdata.h"
#include "xsdata_fixture.h"

using namespace suite;

namespace {

constexpr double pi = 3.14159265358979323846;

// Rows 1..8 MeV with sigma0 = 2 + 3E and the given normalised coefficients at every row
// (the last row may differ); returns what the preparation at en wrote to the screen.
std::string prepare(const TempDir& dir, const std::vector<double>& c, double en, double& sigtot,
                    const std::vector<double>& c_last = {}, int iprint = 0) {
  std::vector<TabRow> rows;
  for (int k = 1; k <= 8; ++k) {
    rows.push_back({double(k), 2.0 + 3.0 * k, k == 8 && !c_last.empty() ? c_last : c});
  }
  dir.write("leg.tab", table_text(1.0, 8.0, -1, -1, rows));
  char_.legfile = "leg.tab   ";
  blank.degrad = std::atan(1.0) / 45.0;
  ScreenCapture screen;
  double dsig = 0;
  lcal(0.0, en, dsig, 0, iprint, sigtot);
  return screen.str();
}

double at(double ang, double en, double& sigtot) {
  double dsig = 0;
  lcal(ang, en, dsig, 1, 0, sigtot);
  return dsig;
}

}  // namespace

TEST_FOR(XsdataLcal, SeriesAtForwardSidewaysAndBackwardAngles, Program::monoprod) {
  // c0..c5 sum to 1. At 3.3 MeV sigma0 = 11.9 and a_l = c_l * 11.9.
  const std::vector<double> c{0.3, 0.25, 0.2, 0.15, 0.06, 0.04};
  TempDir dir;
  reset_state();
  double sigtot = -1;
  EXPECT_EQ(prepare(dir, c, 3.3, sigtot), "");
  const double s = 11.9;
  EXPECT_NEAR(sigtot, 4.0 * pi * 0.3 * s, 1e-10);
  // By hand: P_l(1) = 1, P_l(-1) = (-1)^l, P_l(0) = 1, 0, -1/2, 0, 3/8, 0,
  // P_l(1/2) = 1, 1/2, -1/8, -7/16, -37/128, 23/256.
  EXPECT_NEAR(at(0.0, 3.3, sigtot), s, 1e-10);
  EXPECT_NEAR(at(180.0, 3.3, sigtot), s * (0.3 - 0.25 + 0.2 - 0.15 + 0.06 - 0.04), 1e-10);
  EXPECT_NEAR(at(90.0, 3.3, sigtot), s * (0.3 - 0.2 / 2 + 0.06 * 3 / 8), 1e-10);
  EXPECT_NEAR(at(60.0, 3.3, sigtot),
              s * (0.3 + 0.25 / 2 - 0.2 / 8 - 0.15 * 7 / 16 - 0.06 * 37 / 128 + 0.04 * 23 / 256),
              1e-10);
  EXPECT_NEAR(sigtot, 4.0 * pi * 0.3 * s, 1e-10);  // positive results leave it alone
}

TEST_FOR(XsdataLcal, AllEighteenOrdersAgainstIndependentLegendrePolynomials, Program::monoprod) {
  std::vector<double> c(18, 0.05);
  c[0] = 0.15;  // sum 1
  TempDir dir;
  reset_state();
  double sigtot = 0;
  prepare(dir, c, 4.6, sigtot);
  const double s = 2.0 + 3.0 * 4.6;
  for (double ang : {0.0, 17.0, 33.0, 75.0, 121.0, 180.0}) {
    double want = 0;
    for (unsigned l = 0; l < 18; ++l) {
      want += c[l] * s * std::legendre(l, std::cos(ang * pi / 180.0));
    }
    EXPECT_NEAR(at(ang, 4.6, sigtot), want, 1e-9) << ang;
  }
}

TEST_FOR(XsdataLcal, OrdersAboveTheLastOneOfTheHighestRowAreNotSummed, Program::monoprod) {
  struct C { std::vector<double> c_last; int nterm; };
  // Rows 1..7 carry orders 0..2; the highest row, which decides the number of terms, carries
  // orders up to nterm - 1 only.
  const std::vector<C> cases{{{0.8, 0.2}, 2}, {{1.0}, 1}, {{0.5, 0.3, 0.2}, 3}};
  TempDir dir;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.nterm);
    reset_state();
    double sigtot = 0;
    prepare(dir, {0.5, 0.3, 0.2}, 3.5, sigtot, k.c_last);
    ASSERT_NE(int_.legtab(1, 5), 0.0);  // the prepared row does hold order 2
    double want0 = 0, want180 = 0;
    for (int l = 0; l < k.nterm; ++l) {
      want0 += int_.legtab(1, l + 3);
      want180 += (l % 2 ? -1.0 : 1.0) * int_.legtab(1, l + 3);
    }
    EXPECT_NEAR(at(0.0, 3.5, sigtot), want0, 1e-12);
    EXPECT_NEAR(at(180.0, 3.5, sigtot), want180, 1e-12);
  }
}

TEST_FOR(XsdataLcal, NonPositiveResultsBecomeZeroSilently, Program::monoprod) {
  // c0 < 0: the integrated cross section is 0; at 180 deg the series is negative.
  TempDir dir;
  double sigtot = -1;
  EXPECT_EQ(prepare(dir, {-0.2, 1.2}, 3.0, sigtot), "");
  EXPECT_EQ(sigtot, 0.0);
  ScreenCapture screen;
  sigtot = 5.0;
  EXPECT_EQ(at(180.0, 3.0, sigtot), 0.0);
  EXPECT_EQ(sigtot, 0.0);
  EXPECT_EQ(screen.str(), "");
}

TEST_FOR(XsdataLcal, AnnouncementOnlyWhenAsked, Program::monoprod) {
  TempDir dir;
  double sigtot = 0;
  EXPECT_EQ(prepare(dir, {1.0}, 2.5, sigtot, {}, 1), " Looks for    2.50000 MeV in LEGENDRE table\n");
  EXPECT_EQ(prepare(dir, {1.0}, 2.5, sigtot, {}, 2), "");
}

TEST_FOR(XsdataLcal, FailedInterpolationIsReported, Program::contspec) {
  // Coefficients 6 % too large (contspec: no question): the preparation reports the failure
  // and gives no integrated cross section; an angle with a negative series is reported too.
  TempDir dir;
  reset_state();
  double sigtot = -1;
  prepare(dir, {0.5, 0.5}, 2.5, sigtot);  // a good preparation: two orders
  const std::string screen = prepare(dir, {0.5, 0.56}, 2.5, sigtot);
  const std::string failed =
      " SPLINE interpolation failed!!\n"
      " 0 deg cross section of      0.00000 at projectile energy   2.500 MeV set to zero\n";
  ASSERT_GE(screen.size(), failed.size());
  EXPECT_EQ(screen.substr(screen.size() - failed.size()), failed);
  EXPECT_EQ(sigtot, 0.0);
  {
    ScreenCapture s2;
    // The failed preparation keeps the two orders of the good one. Forward the series is
    // positive: 1.06 * sigma0(2.5) = 1.06 * 9.5, no message.
    EXPECT_NEAR(at(0.0, 2.5, sigtot), 1.06 * 9.5, 1e-9);
    EXPECT_EQ(s2.str(), "");
  }
  {
    ScreenCapture s3;
    sigtot = 1;
    // Backward: (0.5 - 0.56) * 9.5 = -0.57 is reported and set to 0.
    EXPECT_EQ(at(180.0, 2.5, sigtot), 0.0);
    EXPECT_EQ(sigtot, 0.0);
    EXPECT_EQ(s3.str(), " SPLINE interpolation failed!!\n"
                        " 0 deg cross section of     -0.57000 at projectile energy   2.500 MeV"
                        " set to zero\n");
  }
}

TEST_FOR(XsdataCoef, AddsToTheValueOnEntryAndSumsNothingForNoTerms, Program::monoprod) {
  for (int j = 3; j <= 20; ++j) int_.legtab(1, j) = 1.0;
  const double degrad = std::atan(1.0) / 45.0;
  double dsig = 2.5;
  coef(1, 2, 0.0, degrad, dsig, 3);
  EXPECT_DOUBLE_EQ(dsig, 5.5);
  coef(1, 2, 0.0, degrad, dsig, 0);
  EXPECT_DOUBLE_EQ(dsig, 5.5);
}

// The angles of an energy summed four side by side give each angle's series to the last bit,
// for every number of terms and for a last group of fewer than four angles.
TEST_FOR(XsdataCoef, SeriesSideBySideAreTheSeriesOfEachAngle, Program::monoprod) {
  for (int j = 3; j <= 20; ++j) int_.legtab(1, j) = 1.0 / (j - 1.7) * (j % 3 == 0 ? -1 : 1);
  const double degrad = std::atan(1.0) / 45.0;
  std::vector<double> ang;
  for (int i = 0; i <= 180; ++i) ang.push_back(i + 0.37 * (i % 7));
  for (int nterm = 1; nterm <= 18; ++nterm) {
    for (int n : {181, 3}) {
      std::vector<double> side(static_cast<std::size_t>(n), 0.25), x;
      for (int k = 0; k < n; ++k) x.push_back(std::cos(ang[static_cast<std::size_t>(k)] * degrad));
      coef_cosines(1, 2, x.data(), n, side.data(), nterm);
      for (int k = 0; k < n; ++k) {
        double one = 0.25;
        coef(1, 2, ang[static_cast<std::size_t>(k)], degrad, one, nterm);
        ASSERT_EQ(side[static_cast<std::size_t>(k)], one) << "nterm " << nterm << " angle " << k;
      }
    }
  }
}
