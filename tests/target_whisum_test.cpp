// Yield integration at the end of a thick-target series: the trapezoid sum over the steps and
// the report lines on the screen and in the listing file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "common/io.h"
#include "common/records.h"
#include "program_for.h"
#include "target/target.h"

using namespace suite;

namespace {

struct YieldSum : ::testing::Test {
  TempDir dir;
  void SetUp() override { open_output(listing, "for002.dat"); }
  // The sums as the energy dialogue builds them: first point halved, the others in full.
  void sum_series(const std::vector<double>& y, const std::vector<double>& yint) {
    for (std::size_t i = 0; i < y.size(); ++i) {
      const double f = i == 0 ? 0.5 : 1.0;
      masse.ysum += f * y[i];
      masse.ytsum += f * yint[i];
      ++masse.nysum;
    }
    masse.yint = yint.back();
  }
  // whisum's screen; the listing file is read back into *list.
  std::string report(double dstep, int nosetup, double ylast, int kgroup, std::string* list) {
    ScreenCapture screen;
    whisum(dstep, nosetup, ylast, kgroup);
    close_files();
    *list = dir.read("for002.dat");
    return screen.str();
  }
};

const std::string kYield37 =
    " YIELD at   0.0 deg integrated over neutron energies= 3.750E+01 n per sr.pC\n";
const std::string kTotal200 = " abs. TOTAL neutron output= 2.000E+02 neutrons per pC\n";
const std::string kWarn =
    "  If chosen angle outside dbl valued range above value \n  might be too small!\n";

TEST_F_FOR(YieldSum, TrapezoidOverTheSeriesAtZeroDegrees, Program::monoprod) {
  // steps of 0.05 MeV = 5 units of 10 keV: 5*(1/2 + 2 + 3 + 4/2) = 37.5 and
  // 5*(10/2 + 20 + 30/2) = 200
  for (double dstep : {0.05, -0.05}) {
    SCOPED_TRACE(dstep);
    reset_state();
    open_output(listing, "for002.dat");
    sum_series({1, 2, 3, 4}, {10, 20, 20, 30});
    masse.ang1 = 0.0;
    std::string list;
    const std::string screen = report(dstep, 0, 4.0, 0, &list);
    EXPECT_NEAR(masse.ysum, 37.5, 1e-12);
    EXPECT_NEAR(masse.ytsum, 5 * (5 + 20 + 20 + 15), 1e-12);
    EXPECT_EQ(screen, kYield37 + " abs. TOTAL neutron output= 3.000E+02 neutrons per pC\n");
    EXPECT_EQ(list, screen);
  }
}

TEST_F_FOR(YieldSum, YieldLineOnlyWhereTheAngleIsMeaningful,
           Program::monoprod, Program::monoprev, Program::contspec) {
  struct {
    const char* name;
    Program prog;
    double ang1, blank_ang1;
    int nosetup, kgroup;
    bool yield_line;
    std::string warning;
  } cases[] = {
      {"first angle 0", Program::monoprod, 0.0, 0.0, 0, 0, true, ""},
      {"first angle 5e-5", Program::monoprod, 5e-5, 5e-5, 0, 0, true, ""},
      {"first angle 30", Program::monoprod, 30.0, 30.0, 0, 0, false, kWarn},
      // a quiet evaluation leaves 0 in blank.ang(1): the angle set decides
      {"first angle 30, list reset", Program::monoprod, 30.0, 0.0, 0, 0, false, kWarn},
      {"0-degree steps", Program::monoprod, 30.0, 30.0, 1, 0, true, ""},
      {"180 deg CM", Program::contspec, 180.0, 180.0, 1, 2, false, kWarn},
      {"180 deg CM at 0 deg", Program::monoprod, 0.0, 0.0, 0, 2, false, kWarn},
      {"monoprev", Program::monoprev, 30.0, 30.0, 0, 0, false,
       "  If chosen angle is outside double valued range above value \n  might be too small!\n"},
      {"monoprev, meaningful", Program::monoprev, 0.0, 0.0, 0, 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_state();
    if (c.prog != program) continue;
    open_output(listing, "for002.dat");
    sum_series({1, 2, 3, 4}, {10, 20, 30, 40});
    masse.ang1 = c.ang1;
    blank.ang(1) = c.blank_ang1;
    std::string list;
    const std::string screen = report(0.05, c.nosetup, 4.0, c.kgroup, &list);
    const std::string yield =
        c.yield_line ? " YIELD at" + std::string(c.ang1 == 30.0 ? "  30.0" : "   0.0") +
                           " deg integrated over neutron energies= 3.750E+01 n per sr.pC\n"
                     : "";
    // 5*(10/2 + 20 + 30 + 40/2) = 375
    const std::string total = " abs. TOTAL neutron output= 3.750E+02 neutrons per pC\n";
    EXPECT_EQ(screen, yield + total + c.warning);
    EXPECT_EQ(list, yield + total);
  }
}

TEST_F_FOR(YieldSum, SeriesWithoutSummedPointsReportsNothing, Program::monoprod) {
  masse.ang1 = 0.0;
  masse.yint = 7.0;  // the last point's value, not part of any sum
  std::string list;
  const std::string screen = report(0.05, 1, 3.0, 0, &list);
  EXPECT_EQ(screen, "");
  EXPECT_EQ(list, "");
  EXPECT_EQ(masse.ysum, 0.0);
  EXPECT_EQ(masse.ytsum, 0.0);
}

TEST_F_FOR(YieldSum, SinglePointSpansNoRangeAndReportsNothing, Program::monoprod) {
  // One point, halved in place as the first term (the dialogue hands the halved yield back):
  // over no neutron-energy range there is no integral to report.
  sum_series({4.0}, {10.0});
  masse.yint = 5.0;
  masse.ang1 = 0.0;
  std::string list;
  EXPECT_EQ(report(0.05, 1, 2.0, 0, &list), "");
  EXPECT_EQ(list, "");
}

}  // namespace
