// Thick-target series: the second conversion 10 keV higher, the target thickness and yield
// factor it gives, and the yield sums of a series in neutron energy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "dialogue/dialogue.h"
#include "kinematics/kinematics.h"
#include "run/run.h"
#include "tests/capture.h"
#include "tests/energy_probe.h"
#include "tests/xsdata_fixture.h"

using namespace suite;

namespace {

using namespace energy_probe;

// A downward series in neutron energy at 4, 3, 2 MeV: two quiet conversions per point (the
// first 10 keV higher), one full evaluation with the thickness; the yield sums hold the first
// point halved (probe yields 2/MeV and 10/MeV times the projectile energy).
TEST_F(EnergyThick, NeutronSeriesSpreadsTenKeVAndSums) {
  iloss = kThickSeries;
  run_neutron_series(4, -1, 3);
  EXPECT_EQ(iloss, kSeriesEnded);
  std::vector<Eval> full;
  for (const Eval& v : evals)
    if (v.iquiet == 0) full.push_back(v);
  ASSERT_EQ(full.size(), 3u);
  const double wanted[] = {4, 3, 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(wanted[i]);
    expect_thick_point(full[i], wanted[i]);
  }
  EXPECT_EQ(masse.nysum, 3);
  EXPECT_NEAR(masse.ysum, 2 * (full[0].e / 2 + full[1].e + full[2].e), 1e-12);
  EXPECT_NEAR(masse.ytsum, 10 * (full[0].e / 2 + full[1].e + full[2].e), 1e-11);
  EXPECT_DOUBLE_EQ(yang1, 2 * full[2].e);  // the last term, which the integration halves
}

// A point with no requested angle inside the cone ends the series and adds nothing: the sums
// hold the two points before it.
TEST_F(EnergyThick, PointOutsideConeAddsNothing) {
  iloss = kThickSeries;
  probe_no_cone_below = 2.2;  // the 1 MeV neutron needs less than 2.2 MeV protons
  ASSERT_GT(zero_degree_energy(2.2), 1.0);
  ASSERT_LT(zero_degree_energy(2.2), 2.0);
  run_neutron_series(3, -1, 5);
  EXPECT_EQ(iloss, kSeriesEnded);
  const std::vector<double> full = full_energies();
  ASSERT_EQ(full.size(), 3u);
  EXPECT_EQ(masse.nysum, 2);
  EXPECT_NEAR(masse.ysum, 2 * (full[0] / 2 + full[1]), 1e-12);
  EXPECT_NEAR(masse.ytsum, 10 * (full[0] / 2 + full[1]), 1e-11);
  EXPECT_DOUBLE_EQ(yang1, 2 * full[1]);
  EXPECT_DOUBLE_EQ(masse.yint, 10 * full[1]);
}

// A point that is evaluated but ends the series (a failed Legendre interpolation, answered
// with "y") is the last term of the sums: the sums hold all three points, and the yield handed
// on to the integration is that of the last one, so the trapezoid closes on it.
TEST_F(EnergyThick, PointEvaluatedThenEndingIsSummed) {
  iloss = kThickSeries;
  probe_ends_series_below = 2.2;  // the 1 MeV neutron needs less than 2.2 MeV protons
  run_neutron_series(3, -1, 5);
  EXPECT_EQ(iloss, kSeriesEnded);
  const std::vector<double> full = full_energies();
  ASSERT_EQ(full.size(), 3u);
  EXPECT_EQ(masse.nysum, 3);
  EXPECT_NEAR(masse.ysum, 2 * (full[0] / 2 + full[1] + full[2]), 1e-12);
  EXPECT_NEAR(masse.ytsum, 10 * (full[0] / 2 + full[1] + full[2]), 1e-11);
  EXPECT_DOUBLE_EQ(yang1, 2 * full[2]);
  // Closed as the integration does: sum minus half the last term is the trapezoid rule.
  EXPECT_NEAR(masse.ysum - 0.5 * yang1, 2 * (full[0] / 2 + full[1] + full[2] / 2), 1e-12);
}

// A thick-target series in projectile energy: each beam energy is evaluated quietly, its
// 0-degree neutron energy converted back with the 10 keV thickness, and evaluated fully
// there; no yield sums.
TEST_F(EnergyThick, ProjectileSeriesThickPoints) {
  ithick = 1;
  ineu = 0;
  run_projectile_series(3.0, 0.5, 2);
  EXPECT_EQ(idone, 1);
  EXPECT_EQ(ineu, 0);
  std::vector<Eval> full;
  for (const Eval& v : evals)
    if (v.iquiet == 0) full.push_back(v);
  ASSERT_EQ(full.size(), 2u);
  const double beams[] = {3.0, 3.5};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(beams[i]);
    EXPECT_NEAR(full[i].e, beams[i], 1e-5);
    expect_thick_point(full[i], zero_degree_energy(beams[i]));
  }
  EXPECT_EQ(masse.nysum, 0);
}

// A beam energy whose neutron cannot be converted back (here: the downward series has
// fallen below threshold) ends the series with the "NOT accessible" lines.
TEST_F(EnergyThick, ProjectileSeriesBelowThreshold) {
  ithick = 1;
  ineu = 0;
  ScreenCapture screen;
  run_projectile_series(1.2, -0.2, 5);
  EXPECT_EQ(idone, 1);
  EXPECT_EQ(full_energies().size(), 1u);
  EXPECT_NE(screen.str().find("NOT accessible"), std::string::npos);
}

}  // namespace
