// Emission cone of particle 3 and the two kinematic branches of a laboratory angle.
//
// At a CM angle th* the laboratory momentum of particle 3, in units of allgdt.poutcm, has the
// transverse part xs = |sin th*| and the longitudinal part y3 = gamcm (cos th* + betacm/beta3cm);
// for particle 4, y4 = gamcm (betacm/beta4cm - cos th*). A laboratory angle to be evaluated on
// the low-energy (CM-backward) branch is held in an angle list as theta - 180.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <numbers>

#include "common/fmt.h"
#include "common/program.h"
#include "common/records.h"
#include "kinematics/kinematics.h"

namespace suite {

namespace {
// Laboratory angle of particle 3 in degrees, 0..180; 90 when y3 is too small to divide by.
double lab_angle(const double& xs, const double& y3, double tiny) {
  if (!(std::fabs(y3) > tiny)) return 90.0;
  double a = std::atan(xs / y3) / blank.degrad;
  if (a < 0) a += 180;
  return a;
}

// The CM frame of the current energy, with its velocity ratios divided out once.
struct Frame {
  double gamcm, g3, g4;  // g3 = betacm/beta3cm, g4 = betacm/beta4cm
};
Frame frame() {
  return {allgdt.gamcm, allgdt.betacm / allgdt.beta3cm, allgdt.betacm / allgdt.beta4cm};
}

// The laboratory momentum parts xs, y3 and y4 of particles 3 and 4 at CM angle thc (see the
// top); returns cos thc.
double momentum_parts(const Frame& f, double thc, double& xs, double& y3, double& y4) {
  xs = std::fabs(std::sin(thc));
  const double c = std::cos(thc);
  y3 = f.gamcm * (c + f.g3);
  y4 = f.gamcm * (f.g4 - c);
  return c;
}

// The centre-of-mass angle (rad) at which particle 3 leaves at laboratory angle thin (deg), from
// tan th = sin th* / (gamcm (cos th* + g)), g = betacm/beta3cm: with a = cos th and
// b = gamcm sin th, sin(th* - phi) = gamcm g sin th / hypot(a, b), phi = atan2(b, a). The
// high-energy branch takes the smaller solution, the low-energy branch the larger one; NaN where
// there is none (outside the cone). edge is |cos(th* - phi)|, about the CM distance to the cone
// edge, where the two solutions meet and the angle is ill-conditioned.
struct ClosedForm {
  double root, edge;
};
ClosedForm cm_angle_closed_form(const Frame& f, double thin, bool high) {
  const double th = thin * blank.degrad;
  const double sin_th = std::sin(th), a = std::cos(th), b = f.gamcm * sin_th;
  const double s = f.gamcm * f.g3 * sin_th / std::sqrt(a * a + b * b);
  if (!(std::fabs(s) <= 1)) return {std::numeric_limits<double>::quiet_NaN(), 0};
  const double phi = std::atan2(b, a), as = std::asin(s);
  return {high ? phi + as : phi + std::numbers::pi - as, std::sqrt((1 - s) * (1 + s))};
}

// A CM angle thc (rad) of the search with what the kinematics give there, as the halving
// evaluates its midpoints (the momentum parts of rauwin), and cos thc.
struct Point {
  double thc, y3, y4, xs, thout, cos_thc;
};
Point evaluated(const Frame& f, double thc) {
  Point p{};
  p.thc = thc;
  p.cos_thc = momentum_parts(f, thc, p.xs, p.y3, p.y4);
  p.thout = lab_angle(p.xs, p.y3, 1e-15);
  return p;
}

// The halving's stopping width: 1e-7 rad, or 1e-10 when the cone is 88.5 degrees or wider.
bool stops_at(double width, bool narrow) { return width <= 1e-7 && (narrow || width < 1e-10); }

// The halving search for the CM angle of laboratory angle thin (deg) on [lo, hi] (rad), by its
// definition: the laboratory angle rises with the CM angle (high-energy branch) or falls
// (low-energy branch), and every midpoint is evaluated; the midpoint goes to lo where the
// laboratory angle there is on the side of lo (below thin when rising, else not below). It
// halves at most 40 times and stops at the stopping width; thc, y3, y4, xs and thout are those
// of the last midpoint. True when it stopped so, false after 40 halvings.
template <bool rising>
bool on_side_of_lo(const Point& p, double thin) {
  return (p.thout < thin) == rising;
}
template <bool rising>
bool halve_evaluated(double lo, double hi, const double& thin, double& thc, double& y3,
                     double& y4, double& xs, double& thout) {
  const Frame f = frame();
  const bool narrow = blank.thmax < 88.5;
  for (int it = 1; it <= 40; ++it) {
    const Point mid = evaluated(f, (lo + hi) / 2);
    thc = mid.thc;
    y3 = mid.y3;
    y4 = mid.y4;
    xs = mid.xs;
    thout = mid.thout;
    if (on_side_of_lo<rising>(mid, thin))
      lo = mid.thc;
    else
      hi = mid.thc;
    if (stops_at(std::fabs(lo - hi), narrow)) return true;
  }
  return false;
}

// The same halving with the side of every midpoint taken from a CM angle root instead of the
// kinematics: a midpoint below the root goes to lo. Its ends, midpoints and stop are the
// halving's wherever every side is the one the evaluation gives. (The sum of the ends is
// compared with twice the root, exactly as the midpoint with the root: the halving of the sum
// is then no step between one midpoint and the next.)
struct Halving {
  double lo, hi;  // rad: the ends at the stop
  double mid;     // rad: the last midpoint (one of the ends)
  bool stopped;   // at the stopping width, not after 40 halvings
};
Halving halve_towards(double lo, double hi, double root) {
  const bool narrow = blank.thmax < 88.5;
  const double twice_root = root + root;
  Halving h{lo, hi, lo, false};
  for (int it = 1; it <= 40 && !h.stopped; ++it) {
    const double sum = h.lo + h.hi;
    h.mid = sum / 2;
    if (sum < twice_root)
      h.lo = h.mid;
    else
      h.hi = h.mid;
    h.stopped = stops_at(std::fabs(h.lo - h.hi), narrow);
  }
  return h;
}

// Whether the evaluated halving on [lo, hi] takes every side that halving h took, by its own
// test. The two midpoints nearest the root are the ends at the stop (an end still at lo or hi
// was none): there the test is evaluated. Every earlier midpoint lies beyond one of them, by at
// least the width w at the stop. The laboratory angle is monotonic on the branch, so such a
// midpoint is on the same side wherever the laboratory angle changes over w by more than twice
// the rounding of its evaluation, err; checked as |dth/dth*| w > 4 err at both ends (the margin
// of two keeps the check where the slope varies over the ends, away from the cone edge).
// Writes the evaluation of the last midpoint.
template <bool rising>
bool sides_confirmed(const Frame& f, double lo, double hi, const Halving& h, const double& thin,
                     Point& last) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double w = std::fabs(h.hi - h.lo);
  const auto confirmed = [&](double end, bool side_of_lo) {
    const Point p = evaluated(f, end);
    if (end == h.mid) last = p;
    if (on_side_of_lo<rising>(p, thin) != side_of_lo) return false;
    // dth/dth* = gamcm (1 + g cos th*) / |p3|^2, the momentum in units of poutcm. The rounding
    // of the laboratory angle (rad): of y3, 3 eps gamcm (1 + |g|), turned by xs / |p3|^2; of
    // sin, the quotient, atan and the degrees, 16 eps; where y3 is taken for 0, 1e-15 / xs.
    const double p2 = p.xs * p.xs + p.y3 * p.y3;
    const double slope = f.gamcm * std::fabs(1 + f.g3 * p.cos_thc) / p2;
    const double err = 4 * eps * (f.gamcm * (1 + std::fabs(f.g3)) * p.xs / p2 + 4) +
                       (std::fabs(p.y3) <= 1e-15 ? 1e-15 / p.xs : 0);
    return slope * w > 4 * err;
  };
  return (h.lo == lo || confirmed(h.lo, true)) && (h.hi == hi || confirmed(h.hi, false));
}

// The search for the CM angle of laboratory angle thin on [lo, hi] (rad): the halving guided by
// the closed-form angle where its sides are confirmed, else the evaluated halving. Writes and
// returns as halve_evaluated.
template <bool rising>
bool halve(double lo, double hi, const double& thin, double& thc, double& y3, double& y4,
           double& xs, double& thout) {
  const Frame f = frame();
  ClosedForm cf = cm_angle_closed_form(f, thin, rising);
  // Where every laboratory angle is reachable (g < 1), the laboratory angle 180 is the CM angle
  // 180, the upper end of the interval: every midpoint lies below it.
  const bool backward = rising && thin == 180 && f.g3 < 1 && hi == blank.degrad * 180;
  if (backward) cf.root = hi;
  if (cf.edge > 1e-6 && cf.root > lo && (cf.root < hi || backward)) {
    const Halving h = halve_towards(lo, hi, cf.root);
    Point last{};
    if (sides_confirmed<rising>(f, lo, hi, h, thin, last)) {
      thc = last.thc;
      y3 = last.y3;
      y4 = last.y4;
      xs = last.xs;
      thout = last.thout;
      return h.stopped;
    }
  }
  return halve_evaluated<rising>(lo, hi, thin, thc, y3, y4, xs, thout);
}
}  // namespace

void rauwin(const double& thc, double& dom, const double& msq, double& y3, double& y4,
            double& xs) {
  momentum_parts(frame(), thc, xs, y3, y4);
  const double p3 = allgdt.poutcm * std::sqrt(xs * xs + y3 * y3);
  const double e3 = std::sqrt(p3 * p3 + msq);
  // dOmega_lab/dOmega_cm: > 0 on the high-energy branch, 0 at the cone edge, < 0 beyond it.
  dom = (allgdt.gamcm * allgdt.poutcm / p3) *
        (1 - allgdt.betacm * e3 * allgdt.poutcm * y3 / (p3 * p3));
}

void phimax(const int& ip) {
  // A CM frame clearly slower than particle 3 in it (g = betacm/beta3cm below 1, the sign of
  // dOmega_lab/dOmega_cm that of 1 + g cos th*, far above the rounding): every laboratory angle
  // is reachable and the bisection would find no sign change in any of its steps.
  if (allgdt.betacm / allgdt.beta3cm <= 0.999) {
    blank.thmax = 180;
    blank.thcmax = 180;
    return;
  }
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

namespace {
// fndang's low-energy branch, for a laboratory angle thin (deg) not found on the high-energy one:
// CM angles thcmax .. 180, laboratory angle falling as the CM angle rises.
void low_branch(double& thin, double& thout, double& thc, double& y3, double& y4, double& xs,
                const double& msq) {
  thin = 180 - thin;
  if (halve<false>(blank.degrad * blank.thcmax, blank.degrad * 180, thin, thc, y3, y4, xs, thout))
    return;
  thc = blank.degrad * thin;
  double dom = 0;
  rauwin(thc, dom, msq, y3, y4, xs);
  thout = lab_angle(xs, y3, 1e-12);
}
}  // namespace

void fndang(double& thin, double& thout, const int& icm, double& thc, double& y3, double& y4,
            double& xs, const int& ip) {
  const double msq = blank.amass(ip) * blank.amass(ip);
  double dom = 0;
  if (icm == 1) {
    thc = blank.degrad * thin;
    rauwin(thc, dom, msq, y3, y4, xs);
    thout = lab_angle(xs, y3, 1e-12);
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
    if (halve<true>(0, blank.degrad * blank.thcmax, thin, thc, y3, y4, xs, thout)) return;
  }
  low_branch(thin, thout, thc, y3, y4, xs, msq);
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
    write_record(std::cout, "(' At E=',F9.5,' MeV ALL ',I3,' angles Outside the CONE')", e0, blank.nang);
    return;
  }
  // Add the low-energy branch of every kept angle, as far as the per-angle arrays allow.
  nang = std::min(2 * k, kMaxAngles);
  for (int j = 1; j <= k && k + j <= kMaxAngles; ++j) outp.thlab(k + j) = outp.thlab(j) - 180;
}

}  // namespace suite
