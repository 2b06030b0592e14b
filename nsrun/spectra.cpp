#include "nsrun/spectra.h"
#include "nsrun/save.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "nsrun/save.h"

namespace nsrun {

double neutron_energy_0deg(const Reaction& r, double t) {
  const double m1 = r.m[0], m2 = r.m[1], m3 = r.m[2], m4 = r.m[3];
  const double p = std::sqrt(t * (t + 2 * m1));
  const double etot = t + m1 + m2;
  const double s = (m1 + m2) * (m1 + m2) + 2 * m2 * t;
  const double w = std::sqrt(s);
  if (w < m3 + m4) return 0;
  const double e3 = (s + m3 * m3 - m4 * m4) / (2 * w);
  const double p3 = std::sqrt(std::max(0.0, e3 * e3 - m3 * m3));
  const double beta = p / etot, gamma = etot / w;
  return gamma * (e3 + beta * p3) - m3;
}

double double_valued_top(const Reaction& r) {
  const double m1 = r.m[0], m2 = r.m[1], m3 = r.m[2], m4 = r.m[3];
  if (r.q >= 0 || !(m1 < m2) || !(m2 > m3)) return 0;
  // A neutron at rest in the laboratory: m4^2 = s + m3^2 - 2 m3 (t + m1 + m2).
  return (m4 * m4 - (m1 + m2 - m3) * (m1 + m2 - m3)) / (2 * (m2 - m3));
}

double beam_end(const Reaction& r) {
  double end = r.q < 0 ? r.threshold : 0;
  if (r.range) end = std::max(end, r.lo);
  return end;
}

int steps_to(const Reaction& r, double beam, double end, double spacing, bool one_more) {
  const double span = neutron_energy_0deg(r, beam) - neutron_energy_0deg(r, end);
  // A point just at the end may be found a little below it by the program's search.
  const int k = static_cast<int>(std::floor(std::max(0.0, span) / spacing - 1e-6)) + 1;
  return one_more ? k + 1 : k;
}

namespace {

double at(const Spectrum& s, double e) {
  if (s.empty() || e < s.front().first || e > s.back().first) return 0;
  const auto hi = std::lower_bound(s.begin(), s.end(), e,
                                   [](const auto& p, double x) { return p.first < x; });
  if (hi->first == e || hi == s.begin()) return hi->second;
  const auto lo = hi - 1;
  return lo->second + (hi->second - lo->second) * (e - lo->first) / (hi->first - lo->first);
}

// Points with the energy of the point before (within rounding) are dropped.
Spectrum rising(const Spectrum& s) {
  Spectrum out;
  for (const auto& p : s)
    if (out.empty() || p.first > out.back().first * (1 + 1e-12)) out.push_back(p);
  return out;
}

// A group in the order of the series, cut where its energy turns (at an angle where the
// neutron energy rises as the beam slows, or first falls and then rises), each piece in rising
// energy.
std::vector<Spectrum> monotonic_pieces(const Spectrum& g) {
  std::vector<Spectrum> pieces;
  Spectrum cur;
  int dir = 0;  // +1 rising, -1 falling, 0 not yet known
  for (const auto& p : g) {
    if (!cur.empty()) {
      const double d = p.first - cur.back().first;
      if (d == 0) continue;
      const int now = d > 0 ? 1 : -1;
      if (dir != 0 && now != dir) {
        pieces.push_back(cur);
        cur.clear();
        dir = 0;
      } else {
        dir = now;
      }
    }
    cur.push_back(p);
  }
  if (!cur.empty()) pieces.push_back(cur);
  for (auto& piece : pieces) {
    std::sort(piece.begin(), piece.end());
    piece = rising(piece);
  }
  return pieces;
}

// `b` added to `a` on the union of their points, each 0 outside its own energies. Where one
// starts or ends inside the other, a point a relative 1e-9 outside its end carries the other
// alone, so that the step there keeps the integrals of both.
Spectrum added(const Spectrum& a, const Spectrum& b) {
  std::vector<double> grid;
  for (const auto& p : a) grid.push_back(p.first);
  for (const auto& p : b) grid.push_back(p.first);
  for (const auto& [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    const double before = x->front().first * (1 - 1e-9), after = x->back().first * (1 + 1e-9);
    if (before > y->front().first && before < y->back().first) grid.push_back(before);
    if (after > y->front().first && after < y->back().first) grid.push_back(after);
  }
  std::sort(grid.begin(), grid.end());
  Spectrum s;
  for (double e : grid)
    if (s.empty() || e > s.back().first * (1 + 1e-12)) s.push_back({e, at(a, e) + at(b, e)});
  return s;
}

}  // namespace

Spectrum join_groups(const Spectrum& low, const Spectrum& high) {
  std::vector<Spectrum> pieces;
  for (const Spectrum* g : {&low, &high})
    for (auto& p : monotonic_pieces(*g))
      if (!p.empty()) pieces.push_back(p);
  std::sort(pieces.begin(), pieces.end(),
            [](const Spectrum& x, const Spectrum& y) { return x.front().first < y.front().first; });
  Spectrum s;
  for (const auto& p : pieces) {
    if (s.empty() || p.front().first > s.back().first * (1 + 1e-12))
      s.insert(s.end(), p.begin(), p.end());  // side by side: joined point to point
    else
      s = added(s, p);
  }
  return s;
}

double spectrum_yield(const Spectrum& s) {
  double sum = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    sum += 0.5 * (s[i].second + s[i - 1].second) * (s[i].first - s[i - 1].first);
  return sum;
}

double spectrum_mean(const Spectrum& s) {
  double sum = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const auto [e0, f0] = s[i - 1];
    const auto [e1, f1] = s[i];
    sum += (e1 - e0) / 6 * (f0 * (2 * e0 + e1) + f1 * (e0 + 2 * e1));
  }
  const double y = spectrum_yield(s);
  return y > 0 ? sum / y : 0;
}

void write_spectrum_csv(const std::string& path, const Spectrum& s) {
  std::ostringstream out;
  out << "neutron_energy_MeV,spectrum_n_per_MeV_sr_uC\n";
  char buf[80];
  for (const auto& [e, v] : s) {
    std::snprintf(buf, sizeof buf, "%.10g,%.10g\n", e, v);
    out << buf;
  }
  save_file(path, out.str());
}

Spectrum read_spectrum_csv(const std::string& path) {
  Spectrum s;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::size_t c = line.find(',');
    if (c == std::string::npos) continue;
    s.push_back({std::strtod(line.c_str(), nullptr), std::strtod(line.c_str() + c + 1, nullptr)});
  }
  return s;
}

}  // namespace nsrun
