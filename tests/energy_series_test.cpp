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
#include "tests/capture.h"

namespace {

// Rest energies (MeV) of p + t -> n + 3He (endothermic, Q = -0.763807 MeV) and of
// d + t -> n + 4He (exothermic).
constexpr double kMp = 938.272088, kMt = 2808.921132, kMn = 939.565420, kMhe3 = 2808.391607;
constexpr double kMd = 1875.612942, kMhe4 = 3727.379378;

struct Eval {
  double e;
  int iquiet;
  double dekev;
};
std::vector<Eval> evals;
double probe_no_cone_below = -1;  // full evaluations below this energy find no angle in the cone
double probe_iover_at = -1;       // the full evaluation at this energy sets iover

// Laboratory kinetic energy of particle 3 emitted at 0 degrees (forward CM branch) for a
// projectile of kinetic energy t on a target at rest; 0 below threshold.
double zero_degree_energy(double t, double m1, double m2, double m3, double m4) {
  const double e1 = t + m1;
  const double p1 = std::sqrt(t * (t + 2 * m1));
  const double s = m1 * m1 + m2 * m2 + 2 * m2 * e1;
  const double w = std::sqrt(s);
  if (w < m3 + m4) return 0;
  const double e3c = (s + m3 * m3 - m4 * m4) / (2 * w);
  const double p3c = std::sqrt(std::max(0.0, e3c * e3c - m3 * m3));
  const double beta = p1 / (e1 + m2);
  const double gam = 1 / std::sqrt(1 - beta * beta);
  return gam * (e3c + beta * p3c) - m3;
}
double zero_degree_energy(double t) {
  return zero_degree_energy(t, blank.amass(1), blank.amass(2), blank.amass(3), blank.amass(4));
}

void probe(const int&, const int&, const int&, const int&, const int&, double& yang1,
           double& eproj, const int& iquiet, double& en3, const int&, int& iover,
           const double& dekev, double&, int& kstep, const int&, int&, int&) {
  evals.push_back({eproj, iquiet, dekev});
  iover = 0;
  en3 = zero_degree_energy(eproj);
  if (iquiet == 0) {
    ++kstep;
    yang1 = 1.0;
    if (eproj == probe_iover_at) iover = 1;
    if (en3 > 0 && eproj < probe_no_cone_below) masse.nstep = 0;
  }
}

std::vector<double> full_energies() {
  std::vector<double> out;
  for (const Eval& v : evals)
    if (v.iquiet == 0) out.push_back(v.e);
  return out;
}

void set_reaction(double m1, double m2, double m3, double m4) {
  blank.amass(1) = m1;
  blank.amass(2) = m2;
  blank.amass(3) = m3;
  blank.amass(4) = m4;
  allgdt.q_value = m1 + m2 - m3 - m4;
  allgdt.ethr = allgdt.q_value < 0 ? ((m3 + m4) * (m3 + m4) - (m1 + m2) * (m1 + m2)) / (2 * m2) : 0;
  masse.ip1 = 1;
  masse.ip2 = 2;
  masse.ip3 = 3;
  masse.ip4 = 4;
}

class EnergySeries : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_records();
    reset_energy_series();
    program = Program::monoprod;
    evals.clear();
    probe_no_cone_below = -1;
    probe_iover_at = -1;
    evaluate_energy = &probe;
    set_reaction(kMp, kMt, kMn, kMhe3);
    blank.dblinv = 1 / 1.148;
  }
  void TearDown() override {
    evaluate_energy = &relkin;
    program = Program::monoprod;
  }

  // Series values as the dialogue hands them over.
  int irecip = 0, nosetup = 0, iquiet = 1, iinv = 0, iover = 0, kstep = 0, ineu = 1, iloss = 0,
      imode = 1, kgroup = 0, idbl = 0, idone = 0, ithick = 0;
  double eabs = 0, step = 0, e = 0, dekev = 0, yfac = 0, yang1 = 0;

  void convert(double wanted) {
    eabs = wanted;
    iquiet = 1;
    fndeng(iloss, eabs, kstep, nosetup, iover, irecip, iquiet, iinv, dekev, e, yfac, yang1,
           kgroup, idbl);
  }
  void run_neutron_series(double start, double dstep, int n) {
    eabs = start;
    step = dstep;
    e = -start;
    iquiet = 1;
    masse.nstep = n;
    neueng(irecip, nosetup, eabs, step, e, iquiet, iinv, iover, dekev, yfac, kstep, ineu, iloss,
           imode, yang1, kgroup, idbl);
  }
  void run_projectile_series(double start, double dstep, int n) {
    e = start;
    step = dstep;
    masse.nstep = n;
    idone = 0;
    prjeng(irecip, ineu, idone, nosetup, yang1, eabs, step, e, iquiet, iinv, iover, dekev, yfac,
           kstep, ithick, kgroup, idbl);
  }
};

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
    iloss = 0;
    evals.clear();
    ScreenCapture screen;
    convert(c.wanted);
    EXPECT_EQ(iloss, 0);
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
  iloss = 0;
  convert(at_threshold);
  EXPECT_EQ(iloss, 0);
  EXPECT_NEAR(e, allgdt.ethr, 1e-10);
  EXPECT_EQ(screen.str().rfind("  Conversion into projectile energy failed\n  Possible offset of: ", 0),
            0u);
  EXPECT_EQ(evals.size(), 36u);
}

// Below the 0-degree neutron energy at threshold (or at zero beam energy): not accessible.
TEST_F(EnergySeries, InaccessibleNeutronEnergy) {
  {
    ScreenCapture screen;
    iloss = 0;
    convert(0.01);
    EXPECT_EQ(iloss, 1);
    // ethr of p+t from the masses above: 1.0190475 MeV.
    EXPECT_EQ(screen.str(),
              " PROJ. energy to get   0.0100 MeV NEUTRONS at 0 deg is NOT accessible,\n"
              " Below THRESHOLD of:   1.01905 MeV\n");
  }
  {
    set_reaction(kMd, kMt, kMn, kMhe4);  // neutrons of 14.05 MeV at zero beam energy
    ScreenCapture screen;
    iloss = 2;
    convert(12.25);
    EXPECT_EQ(iloss, 1);
    EXPECT_EQ(screen.str(),
              " PROJ. energy to get  12.2500 MeV NEUTRONS at 0 deg is NOT accessible,\n"
              " Below THRESHOLD of:   0.00000 MeV\n");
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
    iloss = 0;
    imode = 1;
    ineu = 1;
    ScreenCapture screen;
    run_neutron_series(c.start, c.dstep, c.n);
    EXPECT_EQ(iloss, 1);
    const std::vector<double> full = full_energies();
    ASSERT_EQ(full.size(), c.wanted.size());
    for (std::size_t i = 0; i < full.size(); ++i)
      EXPECT_NEAR(zero_degree_energy(full[i]), c.wanted[i], 5e-7 * c.wanted[i]);
    for (const Eval& v : evals) EXPECT_EQ(v.dekev, 0);
    EXPECT_EQ(screen.str().find("NOT accessible") != std::string::npos, c.not_accessible);
  }
}

// Conversion only (the limits of the tabulated option): iloss stays 2, nothing evaluated fully.
TEST_F(EnergySeries, ConversionOnlyTask) {
  iloss = 2;
  imode = 1;
  run_neutron_series(2.0, 0, 1);
  EXPECT_EQ(iloss, 2);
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
    iloss = 0;
    imode = 1;
    run_neutron_series(wanted, 0, 1);
    EXPECT_EQ(idbl, flag) << wanted;
  }
}

}  // namespace
