// The energy series through the kinematics procedures themselves (the probe tests of
// energy_series_test.cpp, energy_thick_test.cpp and energy_dialogue_test.cpp run in their own
// executable, linked with the probe in place of relkin).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/io.h"
#include "common/records.h"
#include "kinematics/kinematics.h"
#include "run/run.h"
#include "tests/capture.h"
#include "tests/energy_probe.h"
#include "tests/xsdata_fixture.h"

using namespace suite;

namespace {

using namespace energy_probe;

// The same conversions through the kinematics procedures themselves (quiet evaluations),
// checked against the closed form; a series of two thin points in neutron energy.
TEST_F(EnergySeries, ConversionThroughKinematics) {
  blank.degrad = std::atan(1.0) / 45;
  allgdt.ethr = 0;
  reatyp(irecip, iinv);  // the threshold as the programs find it (1e-6 MeV above the true one)
  const double closed_form = static_cast<double>(cf::threshold({kMp, kMt, kMn, kMhe3}));
  ASSERT_NEAR(allgdt.ethr, closed_form + 1e-6, 3e-7);
  for (double wanted : {0.3, 2.5, 6.5}) {
    SCOPED_TRACE(wanted);
    iloss = kThinSeries;
    ScreenCapture screen;
    convert(wanted);
    EXPECT_EQ(iloss, kThinSeries);
    EXPECT_EQ(screen.str(), "");
    const double got = zero_degree_energy(e);
    EXPECT_TRUE(std::fabs(got - wanted) < 5e-8 || std::fabs((got - wanted) / wanted) < 5e-7)
        << "projectile " << e << " gives " << got;
  }
  iloss = kThinSeries;
  ScreenCapture screen;
  convert(0.01);
  EXPECT_EQ(iloss, kSeriesEnded);
  EXPECT_EQ(screen.str(),
            " PROJ. energy to get   0.0100 MeV NEUTRONS at 0 deg is NOT accessible,\n"
            " Below THRESHOLD of:   1.01898 MeV\n");
}

// The same through the kinematics and the angle loop themselves: laboratory angles of 70 and 80
// degrees lie inside the emission of 1.2 MeV protons (above the double-valued range, which ends
// at 1.148 MeV) but outside the forward cone of 1.1 MeV protons. The series of the 0-degree
// neutron energies of these two beam energies sums the first point only, halved.
TEST_F(EnergyThick, PointOutsideConeThroughAngleLoop) {
  TempDir dir;
  dir.write("tpn.leg", start_tpn_run({1.0}, 1.5));  // isotropic 50 mb/sr
  open_output(listing, "for002.dat");
  allgdt.ethr = 0;
  reatyp(irecip, iinv);

  const double en_high = zero_degree_energy(1.2), en_low = zero_degree_energy(1.1);
  iloss = kThickSeries;
  KeyboardFeed keys("2\n70\n80\n");  // the angle dialogue of the first full evaluation
  ScreenCapture screen;
  run_neutron_series(en_high, en_low - en_high, 5);
  close_files();
  EXPECT_EQ(iloss, kSeriesEnded);
  EXPECT_NE(screen.str().find("ALL   2 angles Outside the CONE"), std::string::npos);
  EXPECT_LE(masse.nstep, 0);
  EXPECT_EQ(masse.nysum, 1);
  EXPECT_GT(yang1, 0);
  EXPECT_DOUBLE_EQ(masse.ysum, yang1);  // the first point, halved in place
  EXPECT_GT(masse.yint, 0);
  EXPECT_DOUBLE_EQ(masse.ytsum, masse.yint);
}

}  // namespace
