#pragma once
// Closed-form relativistic two-body kinematics 1 + 2 -> 3 + 4 (target 2 at rest), worked out in
// long double from the invariants, independent of the procedures under test. Energies, rest
// energies and momenta (p*c) in MeV, angles in radians unless named _deg.
#include <algorithm>
#include <cmath>

#include "common/records.h"
#include "tests/masses.h"

namespace suite {

namespace cf {
using R = long double;

// Rest energies (MeV) of the nuclei used in the tests (tests/masses.h).
constexpr double proton = mass::p;
constexpr double neutron = mass::n;
constexpr double deuteron = mass::d;
constexpr double triton = mass::t;
constexpr double helion = mass::he3;
constexpr double alpha = mass::he4;
constexpr double li7 = mass::li7;
constexpr double be7 = mass::be7;
constexpr double be10 = mass::be10;
constexpr double b10 = mass::b10;

struct Reaction {
  R m1, m2, m3, m4;
};

inline R sqr(R x) { return x * x; }
inline R s_of(const Reaction& r, R t) { return sqr(r.m1 + r.m2) + 2 * r.m2 * t; }
// Threshold: s = (m3 + m4)^2.
inline R threshold(const Reaction& r) {
  return (sqr(r.m3 + r.m4) - sqr(r.m1 + r.m2)) / (2 * r.m2);
}
inline R plab(const Reaction& r, R t) { return std::sqrt(t * (t + 2 * r.m1)); }
inline R etot(const Reaction& r, R t) { return t + r.m1 + r.m2; }
inline R beta_cm(const Reaction& r, R t) { return plab(r, t) / etot(r, t); }
inline R gamma_cm(const Reaction& r, R t) { return etot(r, t) / std::sqrt(s_of(r, t)); }
// CM momentum of the exit channel (Kallen function).
inline R pcm_out(const Reaction& r, R t) {
  R s = s_of(r, t);
  return std::sqrt((s - sqr(r.m3 + r.m4)) * (s - sqr(r.m3 - r.m4))) / (2 * std::sqrt(s));
}
inline R e3cm(const Reaction& r, R t) {
  R s = s_of(r, t);
  return (s + sqr(r.m3) - sqr(r.m4)) / (2 * std::sqrt(s));
}
inline R beta3cm(const Reaction& r, R t) { return pcm_out(r, t) / e3cm(r, t); }

// Upper end of the double-valued range: CM velocity = velocity of particle 3 in the CM frame.
inline R double_valued_end(const Reaction& r) {
  R lo = threshold(r) * (1 + 1e-12L), hi = lo + 20;
  for (int i = 0; i < 200; ++i) {
    R mid = (lo + hi) / 2;
    if (beta_cm(r, mid) >= beta3cm(r, mid)) lo = mid; else hi = mid;
  }
  return lo;
}

// Half opening angle of the cone (deg) and the CM angle (deg) where it is reached:
// tan(theta_max) = 1/(gamma sqrt(g^2 - 1)), cos(theta*_max) = -1/g, g = beta_cm/beta3cm.
inline R cone_deg(const Reaction& r, R t) {
  R g = beta_cm(r, t) / beta3cm(r, t);
  return std::atan(1 / (gamma_cm(r, t) * std::sqrt(g * g - 1))) * 180 / M_PIl;
}
inline R cone_cm_deg(const Reaction& r, R t) {
  R g = beta_cm(r, t) / beta3cm(r, t);
  return std::acos(-1 / g) * 180 / M_PIl;
}

// Lab momentum of particle 3 at lab angle th from energy-momentum conservation:
// Et E3 - P p3 cos th = (s + m3^2 - m4^2)/2; high = true for the larger root.
inline R p3_at_lab_angle(const Reaction& r, R t, R th, bool high) {
  R et = etot(r, t), p = plab(r, t), c = std::cos(th), s = s_of(r, t);
  R a = (s + sqr(r.m3) - sqr(r.m4)) / 2;
  R d = sqr(et) - sqr(p * c);
  R disc = sqr(a) - sqr(r.m3) * d;
  if (disc < 0) disc = 0;
  return (a * p * c + (high ? 1 : -1) * et * std::sqrt(disc)) / d;
}
inline R kinetic(R p, R m) { return std::sqrt(p * p + m * m) - m; }

// Lab angle (rad) and momentum of particle 3 emitted at CM angle thc (Lorentz boost).
inline R lab_angle_of_cm(const Reaction& r, R t, R thc) {
  R pc = pcm_out(r, t), e = e3cm(r, t), b = beta_cm(r, t), g = gamma_cm(r, t);
  return std::atan2(pc * std::sin(thc), g * (pc * std::cos(thc) + b * e));
}
// dOmega_lab/dOmega_cm = d cos(theta_lab)/d cos(theta_cm), by second-order differences in
// cos(theta_cm) (one-sided at the ends of the range).
inline R jacobian(const Reaction& r, R t, R thc) {
  auto f = [&](R c) { return std::cos(lab_angle_of_cm(r, t, std::acos(c))); };
  const R h = 1e-5L, c = std::cos(thc);
  if (c - h < -1) return (-3 * f(c) + 4 * f(c + h) - f(c + 2 * h)) / (2 * h);
  if (c + h > 1) return (3 * f(c) - 4 * f(c - h) + f(c - 2 * h)) / (2 * h);
  return (f(c + h) - f(c - h)) / (2 * h);
}

// Kinetic energy of particle 3 at 0 degrees (forward CM branch) for a projectile m1 of kinetic
// energy t on m2 at rest; 0 below the threshold. Worked in the type of its arguments (the
// energy-series probes take it in double, as the series compares its energies in double).
template <class F>
F zero_degree_energy(F t, F m1, F m2, F m3, F m4) {
  const F e1 = t + m1;
  const F p1 = std::sqrt(t * (t + 2 * m1));
  const F s = m1 * m1 + m2 * m2 + 2 * m2 * e1;
  const F w = std::sqrt(s);
  if (w < m3 + m4) return 0;
  const F e3c = (s + m3 * m3 - m4 * m4) / (2 * w);
  const F p3c = std::sqrt(std::max(F(0), e3c * e3c - m3 * m3));
  const F beta = p1 / (e1 + m2);
  const F gam = 1 / std::sqrt(1 - beta * beta);
  return gam * (e3c + beta * p3c) - m3;
}

// Particle 3 at lab angle th_deg on one branch: its kinetic energy, its CM angle (deg), and
// dOmega_lab/dOmega_cm (negative on the low-energy branch). With the CM quantities gamma = Et/W,
// beta = P/Et, E3* and p*, p3 cos(th) = gamma (p* cos(th*) + beta E3*) gives th*, and with
// c = cos(th*), p_par = p3 cos(th): d cos(th)/d c = p*^2 (gamma p* (1 - c^2) + p_par c) / p3^3.
struct AtLabAngle {
  R t3, thcm_deg, jacobian;
};
inline AtLabAngle at_lab_angle(const Reaction& r, R t, R th_deg, bool high) {
  const R th = th_deg * M_PIl / 180, p3 = p3_at_lab_angle(r, t, th, high);
  const R g = gamma_cm(r, t), b = beta_cm(r, t), e3s = e3cm(r, t), ps = pcm_out(r, t);
  const R ppar = p3 * std::cos(th);
  const R c = (ppar / g - b * e3s) / ps;
  const R j = ps * ps * (g * ps * (1 - c * c) + ppar * c) / (p3 * p3 * p3);
  return {kinetic(p3, r.m3), std::atan2(p3 * std::sin(th), ppar / g - b * e3s) * 180 / M_PIl, j};
}

// Invariant mass W of ma (kinetic energy t) on mb at rest, and the CM momentum of a pair ma + mb
// at W (Kallen function).
inline R w_lab(R ma, R mb, R t) { return std::sqrt(sqr(ma + mb) + 2 * mb * t); }
inline R p_cm(R w, R ma, R mb) {
  return std::sqrt((sqr(w) - sqr(ma + mb)) * (sqr(w) - sqr(ma - mb))) / (2 * w);
}

// The records as a run leaves them after the mass table: rest energies in setup-table order.
// Starts from the program-start state (reset_state: the listing file is closed).
inline void set_reaction(double m1, double m2, double m3, double m4) {
  reset_state();
  blank.degrad = std::atan(1.0) / 45;
  blank.amass(1) = m1;
  blank.amass(2) = m2;
  blank.amass(3) = m3;
  blank.amass(4) = m4;
  allgdt.q_value = m1 + m2 - m3 - m4;
}
}  // namespace cf

}  // namespace suite
