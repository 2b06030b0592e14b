// Emission cone of particle 3 and the two kinematic branches of a laboratory angle.
//
// At a CM angle th* the laboratory momentum of particle 3, in units of allgdt.poutcm, has the
// transverse part xs = |sin th*| and the longitudinal part y3 = gamcm (cos th* + betacm/beta3cm);
// for particle 4, y4 = gamcm (betacm/beta4cm - cos th*). A laboratory angle to be evaluated on
// the low-energy (CM-backward) branch is held in an angle list as theta - 180.
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "common/fmt.h"
#include "common/program.h"
#include "common/records.h"
#include "common/saved.h"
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

// sin and cos of laboratory angle th (rad), kept in the slot its bits hash to or in one of the
// next few (several angles may hash alike); a new angle takes the first free one, or the first.
const HalvingSaved::LabTrig& lab_trig(double th) {
  constexpr std::size_t kProbes = 4;
  auto& slots = saved.halving.lab_trig;
  static_assert(std::tuple_size_v<decltype(HalvingSaved::lab_trig)> == 512);  // 9 bits
  const std::size_t home = (std::bit_cast<std::uint64_t>(th) * 0x9E3779B97F4A7C15u) >> 55;
  HalvingSaved::LabTrig* free_slot = nullptr;
  for (std::size_t k = 0; k < kProbes; ++k) {
    HalvingSaved::LabTrig& t = slots[(home + k) % slots.size()];
    if (t.th == th) return t;
    if (free_slot == nullptr && std::isnan(t.th)) free_slot = &t;
  }
  HalvingSaved::LabTrig& t = free_slot != nullptr ? *free_slot : slots[home];
  t = {th, std::sin(th), std::cos(th)};
  return t;
}

#if defined(__x86_64__)
// The four-lane and two-lane atan2 and asin of glibc's vector math library (libmvec), within
// 4 units in the last place.
extern "C" __m256d _ZGVdN4vv_atan2(__m256d y, __m256d x);
extern "C" __m256d _ZGVdN4v_asin(__m256d x);
extern "C" __m128d _ZGVbN2vv_atan2(__m128d y, __m128d x);
extern "C" __m128d _ZGVbN2v_asin(__m128d x);

[[gnu::target("avx2")]] void atan2_asin_avx2(const double* y, const double* x, const double* s,
                                             double* phi, double* as) {
  _mm256_storeu_pd(phi, _ZGVdN4vv_atan2(_mm256_loadu_pd(y), _mm256_loadu_pd(x)));
  _mm256_storeu_pd(as, _ZGVdN4v_asin(_mm256_loadu_pd(s)));
}
void atan2_asin_sse2(const double* y, const double* x, const double* s, double* phi,
                     double* as) {
  for (int k = 0; k < 4; k += 2) {
    _mm_storeu_pd(phi + k, _ZGVbN2vv_atan2(_mm_loadu_pd(y + k), _mm_loadu_pd(x + k)));
    _mm_storeu_pd(as + k, _ZGVbN2v_asin(_mm_loadu_pd(s + k)));
  }
}
#endif

// phi[j] = atan2(y[j], x[j]) and as[j] = asin(s[j]) for four lanes, within 4 units in the last
// place (libm's own elsewhere than on x86-64).
void atan2_asin(const double* y, const double* x, const double* s, double* phi, double* as) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return atan2_asin_avx2(y, x, s, phi, as);
  return atan2_asin_sse2(y, x, s, phi, as);
#else
  for (int j = 0; j < 4; ++j) {
    phi[j] = std::atan2(y[j], x[j]);
    as[j] = std::asin(s[j]);
  }
#endif
}

// Centre-of-mass angles (rad) at which particle 3 leaves at laboratory angles thin[j] (deg),
// j < n <= 4, from tan th = sin th* / (gamcm (cos th* + g)), g = betacm/beta3cm: with
// a = cos th and b = gamcm sin th, sin(th* - phi) = gamcm g sin th / hypot(a, b),
// phi = atan2(b, a). The high-energy branch takes the smaller solution, the low-energy branch
// the larger one. NaN where there is none (outside the cone). edge[j] is |cos(th* - phi)|,
// which falls to 0 at the cone edge, where the two solutions meet and the angle is
// ill-conditioned. The four angles' atan2 and asin are taken side by side.
void cm_angles_closed_form(const Frame& f, const double* thin, int n, bool high, double* root,
                           double* edge) {
  alignas(32) double b[4], a[4], s[4], phi[4], as[4];
  bool none[4];
  for (int j = 0; j < 4; ++j) {
    const HalvingSaved::LabTrig& t = lab_trig(thin[std::min(j, n - 1)] * blank.degrad);
    a[j] = t.cos;
    b[j] = f.gamcm * t.sin;
    const double sj = f.gamcm * f.g3 * t.sin / std::sqrt(a[j] * a[j] + b[j] * b[j]);
    none[j] = !(std::fabs(sj) <= 1);
    s[j] = none[j] ? 0 : sj;
  }
  atan2_asin(b, a, s, phi, as);
  for (int j = 0; j < n; ++j) {
    edge[j] = none[j] ? 0 : std::sqrt((1 - s[j]) * (1 + s[j]));
    root[j] = none[j] ? std::numeric_limits<double>::quiet_NaN()
              : high  ? phi[j] + as[j]
                      : phi[j] + std::numbers::pi - as[j];
  }
}

// The halving search for the CM angle of laboratory angle thin (deg) on [lo, hi] (rad), by
// its definition: the laboratory angle rises with the CM angle (high-energy branch) or falls
// (low-energy branch); every midpoint is evaluated. It halves at most 40 times and stops once
// the interval is 1e-7 rad wide (1e-10 when the cone is 88.5 degrees or wider); thc, y3, y4,
// xs and thout are those of the last midpoint. True when it stopped so, false after 40 halvings.
// The halving's stopping width: 1e-7 rad, or 1e-10 when the cone is 88.5 degrees or wider.
bool stops_at(double width, bool narrow) { return width <= 1e-7 && (narrow || width < 1e-10); }

template <bool rising>
bool halve_evaluated(double lo, double hi, const double& thin, const double& msq, double& thc,
                     double& y3, double& y4, double& xs, double& thout) {
  const bool narrow = blank.thmax < 88.5;
  for (int it = 1; it <= 40; ++it) {
    thc = (lo + hi) / 2;
    double dom = 0;
    rauwin(thc, dom, msq, y3, y4, xs);
    thout = lab_angle(xs, y3, 1e-15);
    if ((thout < thin) == rising)
      lo = thc;
    else
      hi = thc;
    if (stops_at(std::fabs(lo - hi), narrow)) return true;
  }
  return false;
}

// The levels of midpoints held for the halving over [lo, hi] (rad), 0 when none are, for the
// next `searches` searches of it. An interval searched kHalvingRepeats times in a row gets its
// first levels, as many as keep every width far above the halving's stopping widths (so none of
// them stops it), at most 14.
constexpr long kHalvingRepeats = 1000;
int held_levels(double lo, double hi, int searches) {
  HalvingSaved& h = saved.halving;
  if (h.lo != lo || h.hi != hi) {
    h = HalvingSaved{};
    h.lo = lo;
    h.hi = hi;
  }
  if (h.levels > 0) return h.levels;
  h.repeats += searches;
  if (h.repeats < kHalvingRepeats) return 0;
  int levels = 0;
  while (levels < 14 && (hi - lo) / static_cast<double>(std::size_t{1} << (levels + 1)) > 1e-5)
    ++levels;
  if (levels < 2) return 0;
  const std::size_t last = std::size_t{1} << levels;
  h.nodes.assign(last + 1, 0.0);
  h.nodes[0] = lo;
  h.nodes[last] = hi;
  for (std::size_t step = last; step >= 2; step /= 2)
    for (std::size_t i = 0; i < last; i += step)
      h.nodes[i + step / 2] = (h.nodes[i] + h.nodes[i + step]) / 2;
  h.levels = levels;
  return levels;
}

// The same search, with the side of every midpoint taken from the closed-form angle instead of
// the kinematics. The midpoints are computed as the halving computes them, so where every side
// is the one the evaluation would give, the angle found is the halving's to the last bit. That
// holds when no midpoint lies nearer to the closed-form angle than what the two can differ by:
// the rounding of the closed form (growing as 1/edge towards the cone edge) plus the rounding of
// the evaluated laboratory angle, turned into a CM angle by dth*/dth = |p3|^2 / (gamcm (1 + g
// cos th*)) (momentum in units of poutcm; the denominator falls to 0 at the cone edge). The
// laboratory angle is monotonic on the branch, so a midpoint farther away is on the same side.
// Where that cannot be shown (near the cone edge, no closed-form angle, a midpoint too near)
// the evaluated halving is run instead.
//
// The search in three parts: guided_start takes the closed-form angle and finds the ends after
// the held levels, guided_steps halves on to the stopping width (for one search, or up to four
// side by side), guided_end evaluates the angle found and checks the margin.
// (Set by the three parts as they go, not before: four of these are made for every group.)
struct Guided {
  double lo_start, hi_start;  // rad: the interval searched
  double root, edge;          // the closed-form angle (rad) and its edge distance
  double lo, hi;              // rad: the ends, after the steps taken
  int it;                     // the next step
  double mid, width;          // after guided_steps: the last midpoint and the width
  bool closed;                // the width reached the stopping width
};

// False where the search cannot be guided: the evaluated halving is to be run. levels: the
// levels of midpoints held for [lo, hi] (held_levels), or -1 to look them up here.
template <bool rising>
bool guided_start(const Frame& f, double lo, double hi, const double& thin, double root_cf,
                  double edge, int levels, Guided& g) {
  g.lo_start = lo;
  g.hi_start = hi;
  g.root = root_cf;
  g.edge = edge;
  // Where every laboratory angle is reachable (g3 < 1), the laboratory angle 180 is the CM
  // angle 180, the upper end of the interval: every midpoint lies below it.
  const bool backward = rising && thin == 180 && f.g3 < 1 && hi == blank.degrad * 180;
  if (backward) g.root = hi;
  const double root = g.root;
  // Guided only on an interval from 0, or one within a factor of three of its lower end.
  if (!(g.edge > 1e-6 && root > lo && (root < hi || backward) && lo >= 0 &&
        (lo == 0 || hi <= 3 * lo)))
    return false;
  g.it = 1;
  // Where the first levels of midpoints of this interval are held, the halving's first steps are
  // a look-up: its ends after them are the two held points around the root.
  if (levels < 0) levels = held_levels(lo, hi, 1);
  if (levels > 0) {
    const std::vector<double>& a = saved.halving.nodes;
    const std::size_t last = std::size_t{1} << levels;
    const double t = (root - lo) / (hi - lo) * static_cast<double>(last);
    std::size_t p = t > 0 ? std::min(static_cast<std::size_t>(t), last - 1) : 0;
    while (p > 0 && !(a[p] < root)) --p;
    while (p + 1 < last && a[p + 1] < root) ++p;
    lo = a[p];
    hi = a[p + 1];
    g.it = levels + 1;
  }
  g.lo = lo;
  g.hi = hi;
  return true;
}

// The steps of up to four searches side by side, one in each lane of a vector of four doubles
// (one AVX register, or two SSE2 ones): each lane takes exactly the operations of one search,
// and keeps what it had when it stopped. Lanes beyond n repeat the last.
//
// The sides follow the binary digits of the root and cannot be predicted: the end that the
// midpoint replaces is chosen by a select, not by a branch. The steps are taken on the ends
// scaled by 2^k at step k (a = 2^k lo, b = 2^k hi; the sum a + b is 2^(k+1) mid, rounded as
// lo + hi is, since scaling by a power of two is exact): the ends of the next step are the
// sum and a doubled end, so both sums it can take are formed while the side is decided, and
// only the select lies between one sum and the next. The root and the stopping widths are
// scaled alike; everything is scaled back, exactly, at the end.
//
// The widths shrink by half at every step, whichever side is taken, up to the rounding of the
// midpoints, so how many steps a search takes is known from the width it starts with. Where
// that count is clear of the rounding and the same for every lane, the steps run with no
// stopping test (the common case; the stop found is checked at the end); otherwise every step
// tests every lane.
using Lanes = double __attribute__((vector_size(32)));
using LaneMask = long long __attribute__((vector_size(32)));
constexpr int kLanes = 4;

// The ends and the doubled root of up to n searches, one in each lane (lanes beyond n repeat
// the last); a + b is the first sum.
struct LaneEnds {
  Lanes a, b, sum, r;
};
[[gnu::always_inline]] inline LaneEnds load_lanes(Guided* const* g, int n) {
  Lanes lo{}, hi{}, root{};
  for (int j = 0; j < kLanes; ++j) {
    const Guided& l = *g[std::min(j, n - 1)];
    lo[j] = l.lo;
    hi[j] = l.hi;
    root[j] = l.root;
  }
  return {lo, hi, lo + hi, root + root};
}

// One step: the side of the midpoint (up: on the side of lo) and the ends it leaves.
struct LaneStep {
  LaneMask up;
  Lanes a2, b2, a_next, b_next;
};
[[gnu::always_inline]] inline LaneStep step_of(const LaneEnds& e) {
  const LaneMask up = e.sum < e.r;  // laboratory angle at mid on the side of lo
  const Lanes a2 = e.a + e.a, b2 = e.b + e.b;
  return {up, a2, b2, up ? e.sum : a2, up ? b2 : e.sum};
}
// On to the next step, scaled by 2 once more.
[[gnu::always_inline]] inline void take_step(LaneEnds& e, const LaneStep& s) {
  e.sum = s.up ? e.sum + s.b2 : s.a2 + e.sum;  // a_next + b_next
  e.a = s.a_next;
  e.b = s.b_next;
  e.r += e.r;
}

// What the lanes' searches leave after their last step (scaled by f there): the midpoint, the
// ends, the width and whether it is the stopping width.
[[gnu::always_inline]] inline void store_lanes(Guided* const* g, int n, const Lanes& steps,
                                               const Lanes& sum, const Lanes& a, const Lanes& b,
                                               const Lanes& w, const Lanes& f,
                                               const LaneMask& closed) {
  const Lanes mid = sum * f, lo_end = a * f, hi_end = b * f, width = w * f;
  for (int j = 0; j < n; ++j) {
    g[j]->it += static_cast<int>(steps[j]);
    g[j]->mid = mid[j];
    g[j]->lo = lo_end[j];
    g[j]->hi = hi_end[j];
    g[j]->width = width[j];
    g[j]->closed = closed[j] != 0;
  }
}

// 2^e for the exponents of normal doubles (-1022 <= e <= 1023), from its bits.
[[gnu::always_inline]] inline double power_of_two(int e) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52);
}

// The step (counted from 0) at which a search stops and whether it stopped at its stopping
// width (else after 40 halvings); step -1 where the width at some step could lie on either side
// of the stopping width. The ends of a step are midpoints of earlier ends, each rounded once,
// so at step k they are off the exact halves of the first interval by at most (k + 1)
// half-units in the last place of values below 4 (2.2e-16): the width by twice that, below
// 41 * 4.4e-16 = 1.8e-14.
struct Stop {
  int step = -1;
  bool closed = false;
  bool operator==(const Stop&) const = default;
};
[[gnu::always_inline]] inline Stop clear_stop(const Guided& l, bool narrow) {
  constexpr double noise = 1e-13;
  const double stop = narrow ? 1e-7 : 1e-10;  // w <= 1e-7, or w < 1e-10 where not narrow
  const int last = 40 - l.it;
  // The width after step k is w0 / 2^k: the first k at which it is at the stopping width, from
  // the binary exponents of the two (w0 of a normal double, the widths at most 40 halvings on).
  const double w0 = (l.hi - l.lo) * 0.5;  // the width after step 0
  if (!(w0 >= 1e-290 && w0 < 1e290)) return {};
  const auto exponent = [](double x) {
    return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff) - 1023;
  };
  int k = std::max(0, exponent(w0) - exponent(stop));
  if (w0 * power_of_two(-k) > stop) ++k;
  k = std::min(k, std::max(last, 0));
  const double w = w0 * power_of_two(-k);
  const bool closed = w + noise < stop;
  if (!closed && !(w - noise > stop)) return {};             // at the stop itself
  if (closed && k > 0 && !(2 * w - noise > stop)) return {};  // at the step before
  return {k, closed};
}

// The steps of lanes that all stop at stop.step, without a stopping test; false, and nothing
// written, where a lane's width there is not on the side of its stopping width that clear_stop
// found.
[[gnu::always_inline]] inline bool fixed_steps(Guided* const* g, int n, Stop stop, bool narrow) {
  LaneEnds e = load_lanes(g, n);
  for (int k = 0; k < stop.step; ++k) take_step(e, step_of(e));
  // The step at which every lane stops.
  const LaneStep last = step_of(e);
  const Lanes w = last.a_next - last.b_next;
  const double f = power_of_two(-(stop.step + 1));  // the scale of that step, undone
  for (int j = 0; j < n; ++j)
    if (stops_at(std::fabs(w[j]) * f, narrow) != stop.closed) return false;
  Lanes width{};
  for (int j = 0; j < kLanes; ++j) width[j] = std::fabs(w[j]);
  store_lanes(g, n, Lanes{} + stop.step, e.sum, last.a_next, last.b_next, width, Lanes{} + f,
              LaneMask{} - (stop.closed ? 1 : 0));
  return true;
}

[[gnu::always_inline]] inline void guided_steps_lanes(Guided* const* g, int n) {
  const bool narrow_cone = blank.thmax < 88.5;
  Stop known = clear_stop(*g[0], narrow_cone);
  for (int j = 1; j < n && known.step >= 0; ++j)
    if (!(clear_stop(*g[j], narrow_cone) == known) || g[j]->it != g[0]->it) known = {};
  if (known.step >= 0 && fixed_steps(g, n, known, narrow_cone)) return;

  Lanes last{};
  for (int j = 0; j < kLanes; ++j)  // a lane stops at step 40 at the latest: after 40 - it steps
    last[j] = 40 - g[std::min(j, n - 1)]->it;
  const LaneMask narrow = LaneMask{} - (narrow_cone ? 1 : 0);
  constexpr LaneMask magnitude = LaneMask{} + 0x7fffffffffffffff;
  LaneEnds e = load_lanes(g, n);
  Lanes f = Lanes{} + 0.5, stop7 = Lanes{} + 1e-7 * 2, stop10 = Lanes{} + 1e-10 * 2;
  Lanes k{};  // steps taken
  LaneMask stopped{}, closed_at{};
  Lanes sum_at{}, a_at{}, b_at{}, w_at{}, f_at{}, k_at{};
  for (;;) {
    const LaneStep s = step_of(e);
    const Lanes w =
        reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(s.a_next - s.b_next) & magnitude);
    const LaneMask closed = (w <= stop7) & (narrow | (w < stop10));
    const LaneMask stop = closed | (k >= last);
    if ((stop[0] | stop[1] | stop[2] | stop[3]) != 0) {
      const LaneMask now = stop & ~stopped;  // lanes that stop at this step
      sum_at = now ? e.sum : sum_at;
      a_at = now ? s.a_next : a_at;
      b_at = now ? s.b_next : b_at;
      w_at = now ? w : w_at;
      f_at = now ? f : f_at;
      k_at = now ? k : k_at;
      closed_at = now ? closed : closed_at;
      stopped |= stop;
      if ((stopped[0] & stopped[1] & stopped[2] & stopped[3]) != 0) break;
    }
    take_step(e, s);
    stop7 += stop7;
    stop10 += stop10;
    f *= 0.5;
    k += 1.0;
  }
  store_lanes(g, n, k_at, sum_at, a_at, b_at, w_at, f_at, closed_at);
}

#if defined(__x86_64__) || defined(__i386__)
// Compiled for AVX2 as well, taken where the processor has it.
[[gnu::target("avx2")]] void guided_steps_avx2(Guided* const* g, int n) {
  guided_steps_lanes(g, n);
}
void guided_steps_plain(Guided* const* g, int n) { guided_steps_lanes(g, n); }

void guided_steps(Guided* const* g, int n) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    guided_steps_avx2(g, n);
  else
    guided_steps_plain(g, n);
}
#else
void guided_steps(Guided* const* g, int n) { guided_steps_lanes(g, n); }
#endif

void guided_steps(Guided& g) {
  Guided* const one[1] = {&g};
  guided_steps(one, 1);
}

// The guided search's angle evaluated, and the margin checked; the evaluated halving where it
// is not met. Returns as halve_evaluated; writes cos thc where the margin was met, else NaN.
template <bool rising>
bool guided_end(const Frame& f, const Guided& g, const double& thin, const double& msq,
                double& thc, double& y3, double& y4, double& xs, double& thout,
                double& cos_thc) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  // Every midpoint became an end, and the ends close in on the root from either side: the
  // nearest midpoints are the last ends (an end still at the end of the interval was none).
  constexpr double none = std::numeric_limits<double>::infinity();
  const double nearest = std::min(g.lo == g.lo_start ? none : g.root - g.lo,
                                  g.hi == g.hi_start ? none : g.hi - g.root);  // rad
  thc = g.mid;
  cos_thc = momentum_parts(f, thc, xs, y3, y4);

  // What the closed-form angle and the halving's decision point can differ by, rad, is
  // 4 (root noise + lab noise dth*/dth) with dth*/dth = 1.01 p2 / slope: 4 (fixed + lab / slope),
  // compared with the nearest midpoint without dividing by the slope.
  const double gr = f.g3, c = cos_thc;
  const double p2 = xs * xs + y3 * y3;
  const double slope = f.gamcm * (std::fabs(1 + gr * c) - std::fabs(gr) * 4 * g.width);
  // The closed form's rounding; its atan2 and asin are within 4 units in the last place:
  // 8 eps for phi (|phi| < 4) and 4 eps for the asin (< 2).
  const double fixed = eps * (8 + 12 + 6 / g.edge + 4 * std::fabs(g.root));
  // The rounding of the evaluated laboratory angle, 8 eps (|y3| + xs gamcm (1 + |g|)) / p2 +
  // 8 eps pi, and of the decision point, 2 eps pi, times 1.01 p2.
  const double lab = 1.01 * (8 * eps * (std::fabs(y3) + xs * f.gamcm * (1 + std::fabs(gr))) +
                             10 * eps * std::numbers::pi * p2);
  if (!(slope > 0 && (nearest / 4 - fixed) * slope > lab)) {
    cos_thc = std::numeric_limits<double>::quiet_NaN();
    return halve_evaluated<rising>(g.lo_start, g.hi_start, thin, msq, thc, y3, y4, xs, thout);
  }
  thout = lab_angle(xs, y3, 1e-15);
  return g.closed;
}

// The search for the CM angle of laboratory angle thin on [lo, hi] (rad): guided where it can
// be, else evaluated. Returns as halve_evaluated.
template <bool rising>
bool halve(double lo, double hi, const double& thin, const double& msq, double& thc, double& y3,
           double& y4, double& xs, double& thout) {
  const Frame f = frame();
  double root = 0, edge = 0;
  cm_angles_closed_form(f, &thin, 1, rising, &root, &edge);
  Guided g;
  if (!guided_start<rising>(f, lo, hi, thin, root, edge, -1, g))
    return halve_evaluated<rising>(lo, hi, thin, msq, thc, y3, y4, xs, thout);
  guided_steps(g);
  double cos_thc = 0;
  return guided_end<rising>(f, g, thin, msq, thc, y3, y4, xs, thout, cos_thc);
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
  if (halve<false>(blank.degrad * blank.thcmax, blank.degrad * 180, thin, msq, thc, y3, y4, xs,
                   thout))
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
    if (halve<true>(0, blank.degrad * blank.thcmax, thin, msq, thc, y3, y4, xs, thout)) return;
  }
  low_branch(thin, thout, thc, y3, y4, xs, msq);
}

void fndang_group(AngleSearch* s, int n, const int& icm, const int& ip) {
  // The guided searches of the high-energy branch are stepped side by side, the others are
  // searched alone, all in order: what a search leaves behind does not change the angles found.
  const double lo = 0, hi = blank.degrad * blank.thcmax;
  const Frame f = frame();
  static_assert(kSearchGroup <= kLanes);
  std::array<Guided, kSearchGroup> guided;
  std::array<Guided*, kSearchGroup> side_by_side{};
  std::array<bool, kSearchGroup> stepped{};
  std::array<double, kSearchGroup> thin{}, root{}, edge{};
  int levels = 0;
  if (icm != 1) {
    for (int j = 0; j < n; ++j) thin[j] = s[j].thin;
    cm_angles_closed_form(f, thin.data(), n, true, root.data(), edge.data());
    levels = held_levels(lo, hi, n);
  }
  int m = 0;
  for (int j = 0; j < n; ++j) {
    stepped[j] = icm != 1 && s[j].thin > 1e-5 &&
                 guided_start<true>(f, lo, hi, s[j].thin, root[j], edge[j], levels, guided[j]);
    if (stepped[j]) side_by_side[m++] = &guided[j];
  }
  if (m > 0) guided_steps(side_by_side.data(), m);
  const double msq = blank.amass(ip) * blank.amass(ip);
  for (int j = 0; j < n; ++j) {
    AngleSearch& a = s[j];
    if (!stepped[j]) {
      fndang(a.thin, a.thout, icm, a.thc, a.y3, a.y4, a.xs, ip);
    } else if (!guided_end<true>(f, guided[j], a.thin, msq, a.thc, a.y3, a.y4, a.xs, a.thout,
                                 a.cos_thc)) {
      a.cos_thc = std::numeric_limits<double>::quiet_NaN();
      low_branch(a.thin, a.thout, a.thc, a.y3, a.y4, a.xs, msq);
    }
  }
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
