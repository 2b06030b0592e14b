#pragma once
// Small data files of our own for whole-program scenarios, and the closed-form values the
// scenarios are checked against.
//
// Reactions: T(p,n)3He (endothermic, target of mass number 3), H(t,n)3He (the same reaction in
// inverse kinematics) and D(d,n)3He (exothermic). Both Legendre tables have the same angular
// distribution at every energy, so the centre-of-mass cross section depends on the angle only:
//   tpn.leg: sigma(theta) = 50 (0.6 + 0.4 cos theta) = 30 + 20 cos theta mb/sr, 4 pi 30 mb,
//   ddn.leg: isotropic 50 mb/sr, 4 pi 50 mb.
// Stopping powers follow S = 100 et^-0.5 exactly (two points, power-law interpolation is exact).
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "common/fmt.h"
#include "harness.h"
#include "kinematics_closed_form.h"
#include "masses.h"
#include "xsdata_fixture.h"

namespace suite {

namespace scen {

using cf::R;

// Rest energies of the fixture mass table (MeV).
constexpr double kN = mass::n, kP = mass::p, kD = mass::d, kT = mass::t, kHe3 = mass::he3;

inline const cf::Reaction kTpn{kP, kT, kN, kHe3};   // T(p,n)3He
inline const cf::Reaction kPtn{kT, kP, kN, kHe3};   // H(t,n)3He
inline const cf::Reaction kDdn{kD, kD, kN, kHe3};   // D(d,n)3He

// One formatted record as a line (without its line end).
template <class... A>
std::string rec(Layout layout, const A&... a) {
  std::string s = fstr(layout, a...);
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Legendre table from emin to emax in steps de, normalised coefficients c0, c1, sigma0 50 mb/sr.
inline std::string legendre(double emin, double emax, double de, double c0, double c1) {
  std::vector<TabRow> rows;
  for (double e = emin; e <= emax + 1e-9; e += de) rows.push_back({e, 50.0, {c0, c1}});
  return table_text(emin, emax, -1, -1, rows);
}

inline const std::string kSetup =
    "     0\n"
    " ID   REACTION\n"
    "    1   T(p,n)3He\n"
    "        tpn.leg    tpn.sp\n"
    "         1   3   1   1    0.0000\n"
    "        1.00000\n"
    "    3   H(t,n)3He\n"
    "        tpn.leg    tpn.sp\n"
    "         3   1   1   1    0.0000\n"
    "        1.00000\n"
    "    4   D(d,n)3He\n"
    "        ddn.leg    ddn.sp\n"
    "         2   2   1   1    0.0000\n"
    "        1.00000\n"
    " 1000\n";

inline std::map<std::string, std::string> files() {
  return {{"setyie.tab", kSetup},
          {"setrec.tab", kSetup},
          {"mass.tab",
           "2020\n" + mass::line(0, 1, 0.5, kN) + mass::line(1, 1, 0.5, kP) + mass::line(1, 2, 1.0, kD) +
               mass::line(1, 3, 0.5, kT) + mass::line(2, 3, 0.5, kHe3)},
          {"tpn.leg", legendre(1.0, 10.0, 0.5, 0.6, 0.4)},
          {"ddn.leg", legendre(1.0, 10.0, 1.0, 1.0, 0.0)},
          {"tpn.sp", "       2\n1.0 100.0\n100.0 10.0\n"},
          {"ddn.sp", "       2\n1.0 100.0\n100.0 10.0\n"}};
}

inline double sigma_tpn(R thcm_deg) {
  return static_cast<double>(30 + 20 * std::cos(thcm_deg * std::numbers::pi_v<R> / 180));
}

// One angle line worked out in closed form: laboratory angle, laboratory cross section,
// neutron energy, centre-of-mass angle, centre-of-mass cross section.
struct Line {
  double thlab, sglab, elab, thcm, sigcm;
};

// Particle 3 emitted at CM angle thc_deg (energy t of the projectile).
inline Line at_cm(const cf::Reaction& r, R t, R thc_deg, double (*sigma)(R)) {
  const R thc = thc_deg * std::numbers::pi_v<R> / 180;
  const R pc = cf::pcm_out(r, t), e = cf::e3cm(r, t), b = cf::beta_cm(r, t), g = cf::gamma_cm(r, t);
  const R pz = g * (pc * std::cos(thc) + b * e), px = pc * std::sin(thc);
  const R p3 = std::sqrt(pz * pz + px * px);
  const R thl = std::atan2(px, pz) * 180 / std::numbers::pi_v<R>;
  const double s = sigma(thc_deg);
  return {static_cast<double>(thl), static_cast<double>(s / std::fabs(cf::jacobian(r, t, thc))),
          static_cast<double>(cf::kinetic(p3, r.m3)), static_cast<double>(thc_deg), s};
}

// Particle 3 at laboratory angle th_deg on the high- or low-energy branch.
inline Line at_lab(const cf::Reaction& r, R t, R th_deg, bool high, double (*sigma)(R)) {
  const R th = th_deg * std::numbers::pi_v<R> / 180;
  const R p3 = cf::p3_at_lab_angle(r, t, th, high), e3 = std::sqrt(p3 * p3 + r.m3 * r.m3);
  const R b = cf::beta_cm(r, t), g = cf::gamma_cm(r, t);
  const R pzs = g * (p3 * std::cos(th) - b * e3), px = p3 * std::sin(th);
  const R thc = std::atan2(px, pzs) * 180 / std::numbers::pi_v<R>;
  Line l = at_cm(r, t, thc, sigma);
  l.thlab = static_cast<double>(th_deg);
  return l;
}

// Projectile energy whose 0-degree neutron has the energy en (bisection on the closed form).
inline double projectile_for(const cf::Reaction& r, double en) {
  R lo = cf::threshold(r) > 0 ? cf::threshold(r) : 0, hi = 60;
  for (int i = 0; i < 200; ++i) {
    const R mid = (lo + hi) / 2;
    const R p3 = cf::p3_at_lab_angle(r, mid, 0, true);
    (cf::kinetic(p3, r.m3) < en ? lo : hi) = mid;
  }
  return static_cast<double>((lo + hi) / 2);
}

// The listing lines that are angle lines of monoprod (the numbers-only lines).
inline std::vector<std::string> number_lines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(text))
    if (l.find_first_of("0123456789") != std::string::npos &&
        l.find_first_not_of(" 0123456789.E+-") == std::string::npos)
      out.push_back(l);
  return out;
}

inline double field(const std::string& l, std::size_t from, std::size_t width) {
  return std::stod(l.substr(from, width));
}

// Is want a contiguous run of lines of got?
inline bool has_run(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  if (want.size() > got.size()) return false;
  for (std::size_t k = 0; k + want.size() <= got.size(); ++k) {
    bool same = true;
    for (std::size_t j = 0; j < want.size() && same; ++j) same = got[k + j] == want[j];
    if (same) return true;
  }
  return false;
}

inline std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

inline const std::string kEndOfInput = " End of keyboard input: run ended.";

}  // namespace scen

}  // namespace suite
