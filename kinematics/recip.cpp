// Reciprocal reaction (recipx): the source-reaction energy of equal invariant mass and the
// detailed-balance factor.
//
// recipx evaluates the neutron-induced reaction 3 + 4 -> 1 + 2 but takes its cross sections from
// the Legendre table of the source reaction 1 + 2 -> 3 + 4. The table is entered at the
// projectile energy of particle 1 on particle 2 at rest that gives the same total centre-of-mass
// energy, and the cross sections are converted by detailed balance:
//   sigma(3+4 -> 1+2) / sigma(1+2 -> 3+4) = (g1 g2 / (g3 g4)) (p12 / p34)^2,   g = 2J + 1,
// with p12, p34 the centre-of-mass momenta of the two channels.
//
// That ratio holds per solid angle. When particles 1 and 2 are the same nuclide (3He(n,d)D from
// D(d,n)3He), every reaction gives one of them at theta and one at 180 - theta: a detector sees
// either, so the per-angle cross section keeps the full ratio, while the reaction cross section
// is half of its integral over the sphere. The source evaluation's cross section is already that
// of its own identical-particle entrance channel; nothing more is applied to it.
//
// Below the lowest neutron energy the table resolves, an exothermic reciprocal reaction follows
// 1/v: the table starts with a zero row at the source threshold, and the energies between it and
// the first row with a cross section lie inside one unit of the table's energy field, where the
// spline only joins two rows. There the cross sections are those at that lowest energy E_r,
// scaled by sqrt(E_r / E).
#include <algorithm>
#include <cmath>
#include <iostream>

#include "common/caches.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "common/saved.h"
#include "kinematics/kinematics.h"
#include "xsdata/xsdata.h"

namespace suite {

namespace {

// Invariant mass of particle 1 with kinetic energy t on particle 2 at rest (as in relkin).
double invariant_mass(double t, double m1, double m2) {
  const double p = std::sqrt(t * t + 2 * m1 * t);
  const double e = std::sqrt(p * p + m1 * m1) + m2;
  const double beta = p / e;
  const double gamma = 1 / std::sqrt(1 - beta * beta);
  return e / gamma;
}

[[noreturn]] void iteration_failed() {
  stop_run(" ITERATION of reciprocal energy was NOT successful");
}

// Squared centre-of-mass momentum of particles of rest energies a and b at invariant mass
// squared w2, whose kinetic energy on b at rest is t: (w2 - (a + b)^2) = 2 b t.
double pcm2(double w2, double a, double b, double t) {
  return 2 * b * t * (w2 - (a - b) * (a - b)) / (4 * w2);
}

// The lowest energy the Legendre table resolves: the energy of its first row with a cross
// section (esrc, source-reaction energy) and the neutron energy of the same invariant mass (en,
// not above 0 when that row lies at or below the threshold of the reciprocal channel). False
// when no row has a cross section.
bool lowest_resolved(double& esrc, double& en) {
  LegtabCache& t = table_records(trim_right(char_.legfile));
  for (std::size_t k = 1; k < t.records.size(); k += 2) {
    if (!record_values(t, k)) return false;
    if (!(t.values[k][1] > 0)) continue;
    esrc = t.values[k][0];
    const double m1 = blank.amass(1), m2 = blank.amass(2);
    const double m3 = blank.amass(3), m4 = blank.amass(4);
    // W^2 = (m1 + m2)^2 + 2 m2 esrc = (m3 + m4)^2 + 2 m4 en
    en = ((m1 + m2 - m3 - m4) * (m1 + m2 + m3 + m4) + 2 * m2 * esrc) / (2 * m4);
    return true;
  }
  return false;
}

}  // namespace

void timrev(const double& e0, double& esig, double& yf, const double& pin, const double& pout,
            const double& gfac) {
  if (!is_program(Program::recipx)) return;  // only the reciprocal reaction needs it
  double erec = 0;
  fnrcen(e0, erec);
  esig = erec;
  // pin: momentum of the neutron channel (the evaluated one), pout: of the source entrance
  // channel; gfac holds the spin factors and the adjustment factor.
  yf = (pout / pin) * (pout / pin) * gfac;

  // An exothermic reciprocal reaction below the lowest energy the table resolves: 1/v from there.
  double esrc = 0, er = 0;
  if (allgdt.q_value > 0 && lowest_resolved(esrc, er) && e0 < er) {
    const double m1 = blank.amass(1), m2 = blank.amass(2);
    const double m3 = blank.amass(3), m4 = blank.amass(4);
    const double w2 = (m1 + m2) * (m1 + m2) + 2 * m2 * esrc;
    esig = esrc;
    yf = pcm2(w2, m1, m2, esrc) / pcm2(w2, m3, m4, er) * gfac * std::sqrt(er / std::max(e0, 1e-30));
    write_record(std::cout, "(' 1/v from the lowest resolved energy Er=',1PE10.3,' eV to E=',E10.3,' eV')",
                 er * 1e6, e0 * 1e6);
  }
}

double identical_pair_factor() {
  return (masse.izp == masse.izt && masse.iap == masse.iat) ? 0.5 : 1.0;
}

void fnrcen(const double& e, double& erec) {
  const double m1 = blank.amass(1), m2 = blank.amass(2);
  const double m3 = blank.amass(3), m4 = blank.amass(4);
  const double q = allgdt.q_value;
  const double wstar = allgdt.wcm;

  // Non-relativistic start: centre-of-mass energy of 3 on 4 plus Q, as a laboratory energy of
  // 1 on 2.
  double x = (1 + m1 / m2) * (e / (1 + m3 / m4) + q);
  double d = 0.48;  // damping: 0.47 at the first update, falling by 0.01 a step to 0.1
  // Below zero the source channel is below its own threshold and W(x) is not defined; such an
  // iterate stands at the channel threshold (x = 0, W = m1 + m2) while the damping still falls,
  // so the iteration climbs back towards the root. Once the damping has reached 0.1 an iterate
  // at or below zero means there is no root: the iteration has failed.
  if (x < 0) x = 0;
  erec = x;
  for (;;) {
    const double r = wstar - invariant_mass(x, m1, m2);
    if (std::fabs(r) <= 3e-7) {
      // The iteration stops within 3e-7 MeV of the invariant mass, which leaves the energy up
      // to about 4e-7 MeV off. Just above an endothermic source threshold, where the source
      // cross section rises as sqrt(E - Ethr), that is the whole distance to the threshold for
      // neutrons of an eV and below. Once the root is found, take it exactly:
      // W^2 = (m1 + m2)^2 + 2 m2 x.
      const double exact = (wstar - (m1 + m2)) * (wstar + (m1 + m2)) / (2 * m2);
      erec = (exact >= 0 && std::fabs(exact - x) < 1e-5) ? exact : x;
      return;
    }
    d = (d - 0.01 < 0.1) ? 0.1 : d - 0.01;
    x = x + d * r;
    erec = x;
    if (!std::isfinite(x) || x > 1000) iteration_failed();
    if (x <= 0) {
      if (d == 0.1) iteration_failed();
      x = 0;
    }
  }
}

}  // namespace suite
