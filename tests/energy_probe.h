#pragma once
// Test fixture of the energy series: the evaluation is replaced by a probe that records every
// energy a series asks for and answers with the closed-form relativistic neutron energy at
// 0 degrees (the closed-form kinematics of tests/kinematics_closed_form.h, independent of the
// kinematics procedures). Full evaluations hand back a yield of 2/MeV times the projectile
// energy and an integral yield of 10/MeV times it, so sums over a series can be worked out by
// hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/records.h"
#include "dialogue/dialogue.h"
#include "kinematics/kinematics.h"
#include "tests/kinematics_closed_form.h"
#include "tests/masses.h"

namespace suite {

namespace energy_probe {

// Rest energies (MeV, tests/masses.h) of p + t -> n + 3He (endothermic, Q = -0.763755 MeV) and
// of d + t -> n + 4He (exothermic).
constexpr double kMp = mass::p, kMt = mass::t, kMn = mass::n, kMhe3 = mass::he3;
constexpr double kMd = mass::d, kMhe4 = mass::he4;

struct Eval {
  double e;
  int iquiet;
  double dekev;
  double yfac;
};
inline std::vector<Eval> evals;
inline double probe_no_cone_below = -1;  // full evaluations below it find no angle in the cone
inline double probe_iover_at = -1;       // the full evaluation at this energy sets iover
// Full evaluations below it are evaluated and then end the series (as a failed interpolation
// of the Legendre table does: the count cleared after the angle lines are written).
inline double probe_ends_series_below = -1;

// Laboratory kinetic energy of particle 3 emitted at 0 degrees for a projectile of kinetic
// energy t on a target at rest; 0 below threshold.
inline double zero_degree_energy(double t, double m1, double m2, double m3, double m4) {
  return cf::zero_degree_energy(t, m1, m2, m3, m4);
}
inline double zero_degree_energy(double t) {
  return zero_degree_energy(t, blank.amass(1), blank.amass(2), blank.amass(3), blank.amass(4));
}

inline void probe(const int&, const int&, const int&, const int&, const int&, double& yang1,
                  double& eproj, const int& iquiet, double& en3, const int&, int& iover,
                  const double& dekev, double& yfac, int& kstep, const int&, int&, int&) {
  evals.push_back({eproj, iquiet, dekev, yfac});
  iover = 0;
  const double en = zero_degree_energy(eproj);
  if (iquiet == 0 && en > 0) {
    ++kstep;
    // No angle in the cone: the angle loop ends the series and evaluates nothing, so neither
    // the neutron energy nor the yields are handed back.
    if (eproj < probe_no_cone_below) {
      masse.nstep = 0;
      return;
    }
    yang1 = 2 * eproj;
    masse.yint = 10 * eproj;
    if (eproj == probe_iover_at) iover = 1;
    if (eproj < probe_ends_series_below) masse.nstep = 0;
  }
  en3 = en;
}

inline std::vector<double> full_energies() {
  std::vector<double> out;
  for (const Eval& v : evals)
    if (v.iquiet == 0) out.push_back(v.e);
  return out;
}

inline void set_reaction(double m1, double m2, double m3, double m4) {
  blank.amass(1) = m1;
  blank.amass(2) = m2;
  blank.amass(3) = m3;
  blank.amass(4) = m4;
  allgdt.q_value = m1 + m2 - m3 - m4;
  allgdt.ethr = allgdt.q_value < 0 ? ((m3 + m4) * (m3 + m4) - (m1 + m2) * (m1 + m2)) / (2 * m2) : 0;
  // The threshold as the probe's kinematics in double reach it: the formula may round to an
  // energy one step below the one whose invariant mass is m3 + m4, which gives no neutron.
  while (allgdt.q_value < 0 && !(zero_degree_energy(allgdt.ethr) > 0))
    allgdt.ethr = std::nextafter(allgdt.ethr, 2 * allgdt.ethr);
  masse.ip1 = 1;
  masse.ip2 = 2;
  masse.ip3 = 3;
  masse.ip4 = 4;
}

class EnergySeries : public ::testing::Test {
 protected:
  void SetUp() override {
    evals.clear();
    probe_no_cone_below = -1;
    probe_iover_at = -1;
    probe_ends_series_below = -1;
    set_reaction(kMp, kMt, kMn, kMhe3);
    blank.dblinv = 1 / 1.148;
  }

  // Series values as the dialogue hands them over.
  int irecip = 0, nosetup = 0, iquiet = 1, iinv = 0, iover = 0, kstep = 0, ineu = 1,
      iloss = kThinSeries, imode = 1, kgroup = 0, idbl = 0, idone = 0, ithick = 0;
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

// Stopping power S(E) = 50 E^-0.8 at the table points: the power-law interpolation is exact.
inline double stopping(double et) { return 50 * std::pow(et, -0.8); }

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

}  // namespace energy_probe

}  // namespace suite
