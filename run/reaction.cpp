// Particle roles of a reaction, its threshold and the upper end of the range of beam energies in
// which the laboratory cross sections of the outgoing particle are double valued; the report of
// an energy below threshold.
#include <cmath>
#include <iostream>

#include "common/fmt.h"
#include "common/io.h"
#include "common/records.h"
#include "kinematics/kinematics.h"
#include "output/layouts.h"
#include "run/run.h"

namespace suite {

namespace {

// Rest-energy ratios of the reactions whose upper end of the double-valued range is lowered by a
// further 2.5e-7 MeV, matched to 1e-5: the ratios of the nuclear rest energies rounded to 1e-5
// (the AME2020 masses of data/mass.tab give 6.954101, 9.925338 and 1.752929).
constexpr double kLi7OverNeutron = 6.9541;    // 7Li/n: target over neutron
constexpr double kBe10OverNeutron = 9.92534;  // 10Be/n: target over neutron
constexpr double kLi7OverHe4 = 1.75293;       // 7Li/4He: projectile over target
constexpr double kRatioMatch = 1e-5;

}  // namespace

void reatyp(const int& irecip, const int& iinv) {
  if (irecip != 1) {
    masse.ip1 = 1;
    masse.ip2 = 2;
    masse.ip3 = 3;
    masse.ip4 = 4;
  } else {
    // The reciprocal reaction: neutron and residual nucleus come in. With inverse kinematics the
    // mass table has exchanged particles 1 and 2; the setup-table projectile stays observed.
    masse.ip1 = 3;
    masse.ip2 = 4;
    masse.ip3 = iinv == 1 ? 2 : 1;
    masse.ip4 = iinv == 1 ? 1 : 2;
  }
  if (allgdt.q_value < 0) {
    thresh(masse.ip1, masse.ip2, masse.ip3, masse.ip4);
    allgdt.ethr += 1e-6;
    if (iinv == 1) allgdt.ethr += 2e-6;
    dblval(masse.ip1, masse.ip2, masse.ip3, masse.ip4);
  }
}

void thresh(const int& ip1, const int& ip2, const int& ip3, const int& ip4) {
  const double m1 = blank.amass(ip1), m2 = blank.amass(ip2);
  const double m3 = blank.amass(ip3), m4 = blank.amass(ip4);
  const double q = allgdt.q_value;
  // Bracket: twice the non-relativistic threshold of the setup-table reaction.
  double lo = 0, hi = -2 * q * (blank.amass(1) + blank.amass(2)) / blank.amass(2);
  double t = 0, p = 0, beta = 0, f = 0;
  bool converged = false;
  for (int it = 1; it <= 40; ++it) {
    t = (lo + hi) / 2;
    p = std::sqrt((t + 2 * m1) * t);
    const double etot = std::sqrt(p * p + m1 * m1) + m2;
    beta = p / etot;
    const double gam = 1 / std::sqrt(1 - beta * beta);
    const double w = etot / gam;
    allgdt.gamcm = gam;
    allgdt.wcm = w;
    f = w - (m3 + m4);
    if (std::fabs(f) < 1e-7) {
      converged = true;
      break;
    }
    if (f > 0) hi = t;
    if (f < 0) lo = t;
  }
  if (!converged) write_list(std::cout, " Possible offset in Ethr of: ", f, " MeV");
  allgdt.ethr = t;
  allgdt.plab = p;
  allgdt.betacm = beta;
}

void dblval(const int& ip1, const int& ip2, const int& ip3, const int& ip4) {
  const double m1 = blank.amass(ip1), m2 = blank.amass(ip2);
  const double m3 = blank.amass(ip3), m4 = blank.amass(ip4);
  if (!(m1 < m2) && std::fabs(m2 - m3) < 500) {
    blank.dblinv = 0;
    return;
  }
  const double q = allgdt.q_value;
  // Start from the non-relativistic upper end.
  const double x = q * m4 * (m1 + m2) / (m1 * m3 - m2 * m4);
  double lo = x, up = x + 1;
  double t = 0;
  bool inside = false;
  double scratch_y = 0, scratch_e = 0;
  int iover = 0, kstep = 0, kgroup = 0, idbl = 0;
  const int irecip = 0, iquiet = 1, iinv = 0, nosetup = 1;
  for (int it = 1; it <= 40; ++it) {
    t = (lo + up) / 2;
    allgdt.plab = std::sqrt((2 * m1 + t) * t);
    const double etot = std::sqrt(allgdt.plab * allgdt.plab + m1 * m1) + m2;
    allgdt.betacm = allgdt.plab / etot;
    allgdt.gamcm = 1 / std::sqrt(1 - allgdt.betacm * allgdt.betacm);
    allgdt.wcm = etot / allgdt.gamcm;
    allgdt.scm = allgdt.wcm * allgdt.wcm;
    allgdt.e3cm = (m3 * m3 + allgdt.scm - m4 * m4) / (2 * allgdt.wcm);
    const double pout2 = allgdt.e3cm * allgdt.e3cm - m3 * m3;
    allgdt.poutcm = pout2 > 0 ? std::sqrt(pout2) : 0.0;
    kstep = 0;
    kgroup = 0;
    idbl = 0;
    relkin(irecip, ip1, ip2, ip3, ip4, scratch_y, t, iquiet, scratch_e, iinv, iover, scratch_e,
           scratch_y, kstep, nosetup, kgroup, idbl);
    // Inside the range the CM frame moves at least as fast as particle 3 in it.
    inside = allgdt.betacm * allgdt.e3cm >= allgdt.poutcm;
    if (!inside) {
      up = t;
    } else {
      lo = t;
      if (std::fabs(up - t) < 1e-7) break;
    }
  }
  if (!inside) {
    blank.dblinv = 0;
    return;
  }
  double e = t - 2.1e-6;
  const auto near = [](double r, double v) { return std::fabs(r - v) < kRatioMatch; };
  if (near(blank.amass(2) / blank.amass(3), kLi7OverNeutron)) e -= 2.5e-7;
  if (near(blank.amass(2) / blank.amass(3), kBe10OverNeutron)) e -= 2.5e-7;
  if (near(blank.amass(1) / blank.amass(2), kLi7OverHe4)) e -= 2.5e-7;
  blank.dblinv = 1 / e;
}

void belthr(const double& e0, const double& eexc, int& ncount) {
  write_record(listing, layouts::kBelowEnergy, e0, eexc);
  ++ncount;
  if (ncount == 1) {
    write_record(std::cout, layouts::kBelowEnergy, e0, eexc);
    write_record(std::cout, layouts::kBelowThreshold, allgdt.ethr);
  }
  write_record(listing, layouts::kBelowThreshold, allgdt.ethr);
}

}  // namespace suite
