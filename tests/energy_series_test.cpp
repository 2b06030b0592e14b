// Energy series and the conversion of wanted 0-degree neutron energies, with the evaluation
// replaced by a probe: the probe records every energy the series asks for and answers with
// the closed-form relativistic neutron energy at 0 degrees (two-body kinematics written out
// here, independently of the kinematics procedures).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "dialogue/dialogue.h"
#include "dialogue/energy_internal.h"
#include "kinematics/kinematics.h"
#include "run/run.h"
#include "tests/capture.h"
#include "tests/energy_probe.h"

using namespace suite;

namespace {

using namespace energy_probe;

// A wanted 0-degree neutron energy is met within 5e-7 relative or 5e-8 MeV absolute.
TEST_F(EnergySeries, ConversionReachesWantedNeutronEnergy) {
  struct Case {
    const char* name;
    double m1, m2, m3, m4, wanted;
  };
  const std::vector<Case> cases = {
      {"p+t 0.3 MeV", kMp, kMt, kMn, kMhe3, 0.3},
      {"p+t 1 MeV", kMp, kMt, kMn, kMhe3, 1.0},
      {"p+t 6.5 MeV", kMp, kMt, kMn, kMhe3, 6.5},
      {"d+t 14.5 MeV", kMd, kMt, kMn, kMhe4, 14.5},
      {"d+t 20 MeV", kMd, kMt, kMn, kMhe4, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_reaction(c.m1, c.m2, c.m3, c.m4);
    iloss = kThinSeries;
    evals.clear();
    ScreenCapture screen;
    convert(c.wanted);
    EXPECT_EQ(iloss, kThinSeries);
    EXPECT_EQ(screen.str(), "");
    const double got = zero_degree_energy(e);
    EXPECT_TRUE(std::fabs(got - c.wanted) < 5e-8 || std::fabs((got - c.wanted) / c.wanted) < 5e-7)
        << "projectile " << e << " gives " << got;
    EXPECT_GE(e, allgdt.ethr);
    for (const Eval& v : evals) EXPECT_EQ(v.iquiet, 1);  // searches are quiet
    EXPECT_LE(evals.size(), 36u);
  }
}

// The neutron of the threshold energy itself is accessible. The neutron energy rises with the
// square root of the distance to threshold, so the tolerances cannot be met there: after the
// last midpoint the conversion reports its offset and keeps the energy, now at threshold.
TEST_F(EnergySeries, ConversionAtThreshold) {
  const double at_threshold = zero_degree_energy(allgdt.ethr);
  ScreenCapture screen;
  iloss = kThinSeries;
  convert(at_threshold);
  EXPECT_EQ(iloss, kThinSeries);
  EXPECT_NEAR(e, allgdt.ethr, 1e-10);
  EXPECT_EQ(screen.str().rfind("  Conversion into projectile energy failed\n  Possible offset of: ", 0),
            0u);
  EXPECT_EQ(evals.size(), 36u);
}

// Below the 0-degree neutron energy at threshold (or at zero beam energy): not accessible.
TEST_F(EnergySeries, InaccessibleNeutronEnergy) {
  struct Case {
    const char* name;
    double m1, m2, m3, m4;
    int task;  // the series task the conversion is asked in
    double wanted;
    const char* screen;
  };
  const Case cases[] = {
      // ethr of p+t from the masses above: 1.0189781 MeV.
      {"p+t", kMp, kMt, kMn, kMhe3, kThinSeries, 0.01,
       " PROJ. energy to get   0.0100 MeV NEUTRONS at 0 deg is NOT accessible,\n"
       " Below THRESHOLD of:   1.01898 MeV\n"},
      // d+t: neutrons of 14.05 MeV at zero beam energy, no threshold.
      {"d+t", kMd, kMt, kMn, kMhe4, kConvertOnly, 12.25,
       " PROJ. energy to get  12.2500 MeV NEUTRONS at 0 deg is NOT accessible,\n"
       " Below THRESHOLD of:   0.00000 MeV\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_reaction(c.m1, c.m2, c.m3, c.m4);
    ScreenCapture screen;
    iloss = c.task;
    convert(c.wanted);
    EXPECT_EQ(iloss, kSeriesEnded);
    EXPECT_EQ(screen.str(), c.screen);
  }
}

// Thin-target series in neutron energy: one conversion and one full evaluation per point,
// no thickness; the ways such a series ends.
TEST_F(EnergySeries, NeutronSeriesPointsAndEnds) {
  struct Case {
    const char* name;
    double start, dstep;
    int n;
    std::vector<double> wanted;
    bool not_accessible;
  };
  const std::vector<Case> cases = {
      {"down to zero", 8, -2, 5, {8, 6, 4, 2}, false},
      {"count used up", 1, 0.5, 3, {1, 1.5, 2}, false},
      // the projectile energy extrapolated to 1 MeV would be negative
      {"extrapolation below zero", 3, -2, 5, {3}, false},
      // 0.05 MeV is below the 0.064 MeV neutron at threshold
      {"below threshold neutron", 0.2, -0.05, 10, {0.2, 0.15, 0.1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    evals.clear();
    iloss = kThinSeries;
    imode = 1;
    ineu = 1;
    ScreenCapture screen;
    run_neutron_series(c.start, c.dstep, c.n);
    EXPECT_EQ(iloss, kSeriesEnded);
    const std::vector<double> full = full_energies();
    ASSERT_EQ(full.size(), c.wanted.size());
    for (std::size_t i = 0; i < full.size(); ++i)
      EXPECT_NEAR(zero_degree_energy(full[i]), c.wanted[i], 5e-7 * c.wanted[i]);
    for (const Eval& v : evals) EXPECT_EQ(v.dekev, 0);
    EXPECT_EQ(screen.str().find("NOT accessible") != std::string::npos, c.not_accessible);
  }
}

// Conversion only (the limits of the tabulated option): iloss stays kConvertOnly, nothing
// evaluated fully.
TEST_F(EnergySeries, ConversionOnlyTask) {
  iloss = kConvertOnly;
  imode = 1;
  run_neutron_series(2.0, 0, 1);
  EXPECT_EQ(iloss, kConvertOnly);
  EXPECT_TRUE(full_energies().empty());
  EXPECT_NEAR(zero_degree_energy(e), 2.0, 1e-6);
  EXPECT_EQ(masse.nstep, 1);
}

// A projectile series: energies in order; going down it ends at the first energy below
// threshold; a single evaluation leaves the count alone.
TEST_F(EnergySeries, ProjectileSeries) {
  struct Case {
    const char* name;
    double start, dstep;
    int n;
    std::vector<double> energies;
  };
  const std::vector<Case> cases = {
      {"upward", 2.0, 0.5, 3, {2.0, 2.5, 3.0}},
      {"downward", 3.0, -0.5, 3, {3.0, 2.5, 2.0}},
      // threshold 1.019 MeV: 0.9 gives no neutron and ends the series
      {"through threshold", 1.5, -0.2, 10, {1.5, 1.3, 1.1, 0.9}},
      // the next energy would be 0
      {"down to zero", 1.1, -1.1, 5, {1.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    evals.clear();
    ineu = 0;
    run_projectile_series(c.start, c.dstep, c.n);
    EXPECT_EQ(idone, 1);
    const std::vector<double> full = full_energies();
    ASSERT_EQ(full.size(), c.energies.size());
    for (std::size_t i = 0; i < full.size(); ++i) EXPECT_NEAR(full[i], c.energies[i], 1e-12);
    EXPECT_EQ(evals.size(), full.size());  // a thin target evaluates fully, nothing else
  }

  evals.clear();
  ineu = 1;
  run_projectile_series(2.0, 0.5, 4);
  EXPECT_EQ(evals.size(), 1u);
  EXPECT_EQ(masse.nstep, 4);
  EXPECT_EQ(idone, 0);
}

// iover from the angle loop (CM angles beyond 180 for lab input) leaves the note on the
// double-valued cross sections in the listing.
TEST_F(EnergySeries, DoubleValuedNoteInListing) {
  TempDir dir;
  open_output(listing, "for002.dat");
  probe_iover_at = 2.5;
  ineu = 0;
  run_projectile_series(2.0, 0.5, 3);
  close_files();
  EXPECT_EQ(dir.read("for002.dat"),
            " Lab. CROSS SECTIONS are DOUBLE-VALUED. Access to LOW energy group\n"
            " via CM ANGLES or by requesting LOW ENERGY GROUP       at angle input\n");
}

// The conversion marks the double-valued range: below its upper end (1.148 MeV here) idbl
// becomes 1.
TEST_F(EnergySeries, NeutronSeriesSetsDoubleValuedFlag) {
  const double low = zero_degree_energy(1.10), high = zero_degree_energy(1.30);
  for (auto [wanted, flag] : {std::pair{high, 0}, std::pair{low, 1}}) {
    idbl = 0;
    iloss = kThinSeries;
    imode = 1;
    run_neutron_series(wanted, 0, 1);
    EXPECT_EQ(idbl, flag) << wanted;
  }
}

}  // namespace
