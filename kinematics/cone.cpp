// Emission cone of particle 3 and the two kinematic branches of a laboratory angle.
//
// At a CM angle th* the laboratory momentum of particle 3, in units of allgdt.poutcm, has the
// transverse part xs = |sin th*| and the longitudinal part y3 = gamcm (cos th* + betacm/beta3cm);
// for particle 4, y4 = gamcm (betacm/beta4cm - cos th*). A laboratory angle to be evaluated on
// the low-energy (CM-backward) branch is held in an angle list as theta - 180.
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <numbers>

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

// The laboratory momentum parts xs and y3 of particle 3 at CM angle thc (see the top); returns
// cos thc.
double forward_parts(double thc, double& xs, double& y3) {
  xs = std::fabs(std::sin(thc));
  const double c = std::cos(thc);
  y3 = allgdt.gamcm * (c + allgdt.betacm / allgdt.beta3cm);
  return c;
}

// Centre-of-mass angle (rad) at which particle 3 leaves at laboratory angle th (rad), from
// tan th = sin th* / (gamcm (cos th* + g)), g = betacm/beta3cm: with a = cos th and
// b = gamcm sin th, sin(th* - phi) = gamcm g sin th / hypot(a, b), phi = atan2(b, a). The
// high-energy branch takes the smaller solution, the low-energy branch the larger one. NaN
// where there is none (outside the cone).
double cm_angle_closed_form(double th, bool high) {
  const double g = allgdt.betacm / allgdt.beta3cm;
  const double sin_th = std::sin(th);
  const double a = std::cos(th), b = allgdt.gamcm * sin_th;
  const double s = allgdt.gamcm * g * sin_th / std::hypot(a, b);
  if (!(std::fabs(s) <= 1)) return std::nan("");
  const double phi = std::atan2(b, a);
  return high ? phi + std::asin(s) : phi + std::numbers::pi - std::asin(s);
}

// The halving search for the CM angle of laboratory angle thin (deg) on [lo, hi] (rad): the
// laboratory angle rises with the CM angle (high-energy branch) or falls (low-energy branch).
// It halves at most 40 times and stops once the interval is 1e-7 rad wide (1e-10 when the cone
// is 88.5 degrees or wider); thc, y3, y4, xs and thout are those of the last midpoint. True when
// it stopped so, false after 40 halvings.
//
// Each halving asks on which side of thin the laboratory angle of the midpoint lies. The
// closed-form solution answers that without evaluating the kinematics wherever the midpoint is
// more than `band` from it, once the laboratory angles at both ends of that band are found on
// their sides of thin by more than the rounding of the evaluation (`margin`); the laboratory
// angle is monotonic on the branch. Nearer to it, and wherever the check fails for the bands
// tried (at the cone edge, where the laboratory angle hardly changes), the midpoint is
// evaluated. Either way every answer is the one the evaluation gives, and so is the angle found,
// to the last bit.
template <bool rising>
bool halve(double lo, double hi, const double& thin, const double& msq, double& thc, double& y3,
           double& y4, double& xs, double& thout) {
  constexpr double margin = 1e-9;  // deg
  // The laboratory angle at CM angle t, as rauwin's momentum parts give it.
  const auto lab_at = [&](double t) {
    double xs_t = 0, y3_t = 0;
    forward_parts(t, xs_t, y3_t);
    return lab_angle(xs_t, y3_t, 1e-15);
  };
  double root = cm_angle_closed_form(thin * blank.degrad, rising);
  double band = 0;  // rad
  for (double b : {1e-10, 1e-9}) {
    if (!(root - b > lo && root + b < hi)) break;
    const double below = lab_at(root - b), above = lab_at(root + b);
    if (rising ? below < thin - margin && above > thin + margin
               : below > thin + margin && above < thin - margin) {
      band = b;
      break;
    }
  }
  if (band == 0) root = std::nan("");  // no answer known: every midpoint is evaluated

  const bool narrow = blank.thmax < 88.5;
  const double lab_in = thin;
  double mid = 0;
  bool closed = false;
  // The answers from the root follow its binary digits and cannot be predicted: the end that
  // the midpoint replaces is chosen with a bit mask, not by a branch.
  const auto select = [](bool take_a, double a, double b) {
    const std::uint64_t m = 0 - static_cast<std::uint64_t>(take_a);
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & m) |
                                 (std::bit_cast<std::uint64_t>(b) & ~m));
  };
  for (int it = 1; it <= 40 && !closed; ++it) {
    mid = (lo + hi) / 2;
    const double off = mid - root;
    bool lower = rising ? off < 0 : off > 0;  // laboratory angle at mid below thin
    if (!(std::fabs(off) > band)) lower = lab_at(mid) < lab_in;
    const bool up = lower == rising;
    lo = select(up, mid, lo);
    hi = select(up, hi, mid);
    const double width = std::fabs(lo - hi);
    closed = width <= 1e-7 && (narrow || width < 1e-10);
  }
  thc = mid;
  double dom = 0;
  rauwin(thc, dom, msq, y3, y4, xs);
  thout = lab_angle(xs, y3, 1e-15);
  return closed;
}
}  // namespace

void rauwin(const double& thc, double& dom, const double& msq, double& y3, double& y4,
            double& xs) {
  const double c = forward_parts(thc, xs, y3);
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
    // Laboratory angle rising with the CM angle on 0 .. thcmax.
    if (halve<true>(0, blank.degrad * blank.thcmax, thin, msq, thc, y3, y4, xs, thout)) return;
  }

  // Low-energy branch: CM angles thcmax .. 180, laboratory angle falling as the CM angle rises.
  thin = 180 - thin;
  if (halve<false>(blank.degrad * blank.thcmax, blank.degrad * 180, thin, msq, thc, y3, y4, xs,
                   thout))
    return;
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
