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

namespace {

using namespace energy_probe;

// Stopping power S(E) = 50 E^-0.8 at the table points: the power-law interpolation is exact.
double stopping(double et) { return 50 * std::pow(et, -0.8); }

class EnergyThick : public EnergySeries {
 protected:
  void SetUp() override {
    EnergySeries::SetUp();
    const double pts[] = {0.5, 1, 2, 5, 10, 20, 50};
    loss.nel = 7;
    for (int i = 1; i <= 7; ++i) {
      loss.elen(i) = pts[i - 1];
      loss.elsp(i) = stopping(pts[i - 1]);
    }
    loss.elfac = 1.5;
    masse.iap = 1;  // p + t: the table is entered at 2.9945 times the proton energy
    masse.iat = 3;
    masse.ia_sum = 4;
    imode = 2;
  }

  // The full evaluation of a point: its projectile energy reaches the wanted neutron energy,
  // the thickness is the energy loss that spreads the 0-degree neutron energy by 10 keV, and
  // the yield factor is 3.7301 * dE * elfac / S(2.9945 E).
  void expect_thick_point(const Eval& v, double wanted) {
    const double tol = 5e-7 * (wanted + 0.01) + 5e-8;
    EXPECT_NEAR(zero_degree_energy(v.e), wanted, tol);
    EXPECT_NEAR(zero_degree_energy(v.e + v.dekev / 1000), wanted + 0.01, 2 * tol);
    EXPECT_GT(v.dekev, 0);
    EXPECT_NEAR(v.yfac, 3.7301 * v.dekev * 1.5 / stopping(2.9945 * v.e), 1e-12 * v.yfac);
  }
};

// A downward series in neutron energy at 4, 3, 2 MeV: two quiet conversions per point (the
// first 10 keV higher), one full evaluation with the thickness; the yield sums hold the first
// point halved (probe yields 2/MeV and 10/MeV times the projectile energy).
TEST_F(EnergyThick, NeutronSeriesSpreadsTenKeVAndSums) {
  iloss = 6;
  run_neutron_series(4, -1, 3);
  EXPECT_EQ(iloss, 1);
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
  iloss = 6;
  probe_no_cone_below = 2.2;  // the 1 MeV neutron needs less than 2.2 MeV protons
  ASSERT_GT(zero_degree_energy(2.2), 1.0);
  ASSERT_LT(zero_degree_energy(2.2), 2.0);
  run_neutron_series(3, -1, 5);
  EXPECT_EQ(iloss, 1);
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
  iloss = 6;
  probe_ends_series_below = 2.2;  // the 1 MeV neutron needs less than 2.2 MeV protons
  run_neutron_series(3, -1, 5);
  EXPECT_EQ(iloss, 1);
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

// The same through the kinematics and the angle loop themselves: laboratory angles of 70 and 80
// degrees lie inside the emission of 1.2 MeV protons (above the double-valued range, which ends
// at 1.148 MeV) but outside the forward cone of 1.1 MeV protons. The series of the 0-degree
// neutron energies of these two beam energies sums the first point only, halved.
TEST_F(EnergyThick, PointOutsideConeThroughAngleLoop) {
  TempDir dir;
  evaluate_energy = &relkin;
  blank.degrad = std::atan(1.0) / 45;
  loss.elfac = 1.5;
  char_.legfile = "tpn.leg   ";
  char_.reaction = "T(p,n)3He";
  char_.reaction.resize(36, ' ');
  std::vector<TabRow> rows;
  for (int r = 1; r <= 20; ++r) rows.push_back({0.5 * r, 50.0, {1.0}});  // isotropic 50 mb/sr
  dir.write("tpn.leg", table_text(0.5, 10.0, -1, -1, rows));
  open_output(listing, "for002.dat");
  allgdt.ethr = 0;
  reatyp(irecip, iinv);

  const double en_high = zero_degree_energy(1.2), en_low = zero_degree_energy(1.1);
  iloss = 6;
  KeyboardFeed keys("2\n70\n80\n");  // the angle dialogue of the first full evaluation
  ScreenCapture screen;
  run_neutron_series(en_high, en_low - en_high, 5);
  close_files();
  EXPECT_EQ(iloss, 1);
  EXPECT_NE(screen.str().find("ALL   2 angles Outside the CONE"), std::string::npos);
  EXPECT_LE(masse.nstep, 0);
  EXPECT_EQ(masse.nysum, 1);
  EXPECT_GT(yang1, 0);
  EXPECT_DOUBLE_EQ(masse.ysum, yang1);  // the first point, halved in place
  EXPECT_GT(masse.yint, 0);
  EXPECT_DOUBLE_EQ(masse.ytsum, masse.yint);
}

}  // namespace
