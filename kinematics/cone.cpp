// Emission cone of particle 3 and the two kinematic branches of a laboratory angle.
//
// At a CM angle th* the laboratory momentum of particle 3, in units of allgdt.poutcm, has the
// transverse part xs = |sin th*| and the longitudinal part y3 = gamcm (cos th* + betacm/beta3cm);
// for particle 4, y4 = gamcm (betacm/beta4cm - cos th*). A laboratory angle to be evaluated on
// the low-energy (CM-backward) branch is held in an angle list as theta - 180.
#include <cmath>
#include <iostream>

#include "common/fmt.h"
#include "common/program.h"
#include "common/records.h"
#include "kinematics/kinematics.h"

namespace {
// Laboratory angle of particle 3 in degrees, 0..180; 90 when y3 is too small to divide by.
double lab_angle(const double& xs, const double& y3, double tiny) {
  if (!(std::fabs(y3) > tiny)) return 90.0;
  double a = std::atan(xs / y3) / blank.degrad;
  if (a < 0) a += 180;
  return a;
}
}  // namespace

void rauwin(const double& thc, double& dom, const double& msq, double& y3, double& y4,
            double& xs) {
  xs = std::fabs(std::sin(thc));
  const double c = std::cos(thc);
  y3 = allgdt.gamcm * (c + allgdt.betacm / allgdt.beta3cm);
  y4 = allgdt.gamcm * (allgdt.betacm / allgdt.beta4cm - c);
  const double p3 = allgdt.poutcm * std::sqrt(xs * xs + y3 * y3);
  const double e3 = std::sqrt(p3 * p3 + msq);
  // dOmega_lab/dOmega_cm: > 0 on the high-energy branch, 0 at the cone edge, < 0 beyond it.
  dom = (allgdt.gamcm * allgdt.poutcm / p3) *
        (1 - allgdt.betacm * e3 * allgdt.poutcm * y3 / (p3 * p3));
}

void phimax(const int& ip) {
  const double msq = blank.amass(ip) * blank.amass(ip);
  double lo = 0, hi = blank.degrad * 180;
  double mid = 0, dom = 0, y3 = 0, y4 = 0, xs = 0;
  // The earlier build halves only 40 times and then reads a last step on the reachable side as
  // "no cone".
  const int nmax = is_program(Program::monoprev) ? 40 : 100;
  for (int it = 1; it <= nmax; ++it) {
    mid = (lo + hi) / 2;
    rauwin(mid, dom, msq, y3, y4, xs);
    if (dom < 0)
      hi = mid;
    else
      lo = mid;
    if (dom < 0 && hi - lo <= 1e-7) {
      double a = std::fabs(y3) <= 1e-15 ? 90.0 : std::atan(xs / y3) / blank.degrad;
      if (90 - a < 5e-5) a = 90;
      if (a < 88.5 || hi - lo < 1e-7) break;
    }
  }
  if (dom >= 0) {
    blank.thmax = 180;
    blank.thcmax = 180;
  } else {
    blank.thcmax = mid / blank.degrad;
    blank.thmax = std::fabs(y3) <= 1e-15 ? 90.0 : std::atan(xs / y3) / blank.degrad;
  }
}

void fndang(double& thin, double& thout, const int& icm, double& thc, double& y3, double& y4,
            double& xs, const int& ip) {
  const double msq = blank.amass(ip) * blank.amass(ip);
  double dom = 0;
  auto cm_input = [&]() {
    thc = blank.degrad * thin;
    rauwin(thc, dom, msq, y3, y4, xs);
    thout = lab_angle(xs, y3, 1e-12);
  };
  if (icm == 1) {
    cm_input();
    return;
  }

  const bool low = thin < 0;
  thin = std::fabs(thin);

  if (!low) {
    // High-energy branch: CM angles 0 .. thcmax, laboratory angle rising with the CM angle.
    if (thin <= 1e-5) {
      // A laboratory angle this small is forward emission: CM angle 0.
      thc = 0;
      rauwin(thc, dom, msq, y3, y4, xs);
      thout = lab_angle(xs, y3, 1e-15);
      return;
    }
    double lo = 0, hi = blank.degrad * blank.thcmax;
    for (int it = 1; it <= 40; ++it) {
      thc = (lo + hi) / 2;
      rauwin(thc, dom, msq, y3, y4, xs);
      thout = lab_angle(xs, y3, 1e-15);
      if (thout < thin)
        lo = thc;
      else
        hi = thc;
      if (std::fabs(lo - hi) <= 1e-7 && (blank.thmax < 88.5 || std::fabs(lo - hi) < 1e-10)) return;
    }
  }

  // Low-energy branch: CM angles thcmax .. 180, laboratory angle falling as the CM angle rises.
  thin = 180 - thin;
  double lo = blank.degrad * blank.thcmax, hi = blank.degrad * 180;
  for (int it = 1; it <= 40; ++it) {
    thc = (lo + hi) / 2;
    rauwin(thc, dom, msq, y3, y4, xs);
    thout = lab_angle(xs, y3, 1e-15);
    if (thout < thin)
      hi = thc;
    else
      lo = thc;
    if (std::fabs(lo - hi) <= 1e-7 && (blank.thmax < 88.5 || std::fabs(lo - hi) < 1e-10)) return;
  }
  cm_input();
}

void chkang(const double& e0, int& nang, const int& /*ip*/) {
  const int n = blank.nang;
  if (n <= 0) return;

  // Angles within 1e-5 degrees of the cone edge are taken just inside it; the scan stops at the
  // first angle outside the cone.
  bool outside = false;
  for (int i = 1; i <= n; ++i) {
    if (std::fabs(blank.thmax - blank.ang(i)) < 1e-5) blank.ang(i) = blank.thmax - 1e-7;
    if (blank.ang(i) > blank.thmax) {
      outside = true;
      break;
    }
  }
  if (!outside) return;

  int k = 0;
  for (int i = 1; i <= n; ++i) {
    if (blank.ang(i) <= blank.thmax) {
      ++k;
      outp.thlab(k) = blank.ang(i);
    }
  }
  if (k == 0) {
    nang = 0;
    fwrite(std::cout, "(' At E=',F9.5,' MeV ALL ',I3,' angles Outside the CONE')", e0, blank.nang);
    return;
  }
  // Add the low-energy branch of every kept angle, as far as the 181 entries allow.
  nang = 2 * k < 181 ? 2 * k : 181;
  for (int j = 1; j <= k && k + j <= 181; ++j) outp.thlab(k + j) = outp.thlab(j) - 180;
}
