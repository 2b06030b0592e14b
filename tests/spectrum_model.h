#pragma once
// Spectra recomputed from scratch records, for the tests of the contspec post-processing: the
// beam attenuation by the projectiles used up, the widths from neighbouring neutron energies,
// 1e8*yield*spacing/width, trapezoid integrals of the sorted spectrum; and the check of a
// spectrum file record by record.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "common/fmt.h"

namespace suite {

namespace spectrum_model {

inline constexpr double kN0 = 6242080.360542562;  // singly charged projectiles per pC

// One scratch record: angle, neutron energy, yield, projectile energy, spacing, neutrons of the
// step per pC, integrated cross section.
struct Rec {
  double ang, en, yld, eprj, spac, nprod, sig;
};

inline constexpr Layout kScratchLayout = "(1P,E11.4,E12.6,2E12.5,E9.2,2E12.5)";

// A scratch file as the listing procedures write it: header record, data records, the two
// blank end records.
inline std::string scratch_text(const std::vector<Rec>& data, bool header = true) {
  std::string s;
  if (header) s += fstr(kScratchLayout, 0.0, data.at(0).en, 0.0, data.at(0).eprj, 0.0, 0.0, 0.0);
  for (const Rec& r : data) s += fstr(kScratchLayout, r.ang, r.en, r.yld, r.eprj, r.spac, r.nprod, r.sig);
  s += list_record({"         "});
  s += list_record({"         "});
  return s;
}

// Expected result of one group: rows kept, with spectrum values; and the projectiles lost.
struct Point {
  double e, v;
};
struct Group {
  std::vector<Point> pts;  // in the order read
  double lost = 0;
  double exit_energy = 0;  // projectile energy of the last step kept
};

// The group as the physics asks for it. The beam loses nprod projectiles per pC in each step;
// the yield of a step is scaled by the fraction of the beam present in its middle (the first step
// counts half, so its middle is a quarter step in), the last step is corrected by
// (N0 - P + 0.75 n)/(N0 - P). Every step stands for the neutron-energy distance to the record
// read before it (the first for the distance to the second); the last step kept stands for the
// distance to the last record read, which may be a dropped one. Records with no yield, no cross
// section or the energy of the step kept before are dropped.
inline Group expected_group(const std::vector<Rec>& recs) {
  struct Kept {
    double e, y, width, spac, nprod;
  };
  std::vector<Kept> kept;
  double lost = 0, eprev = 0, exit = recs.at(0).eprj, last_width = 0;
  bool first_width_set = false;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const Rec& r = recs[i];
    const double w = (i == 0 ? 0.25 : 0.5) * r.nprod;
    double y = r.yld * (kN0 - (lost + w)) / kN0;
    lost += 2 * w;
    if (i == 0) {
      kept.push_back({r.en, y, 0, r.spac, r.nprod});
      eprev = r.en;
      continue;
    }
    const double width = std::abs(r.en - eprev);
    eprev = r.en;
    last_width = width;
    if (kept.size() == 1 && !first_width_set && width != 0) {
      kept[0].width = width;
      first_width_set = true;
    }
    if (r.sig == 0) y = 0;
    if (y <= 0 || std::abs(r.en - kept.back().e) < 1e-14) continue;
    kept.push_back({r.en, y, width, r.spac, r.nprod});
    exit = r.eprj;
  }
  Kept& last = kept.back();
  if (kept.size() >= 2) last.width = last_width;  // the distance to the last record read
  last.y *= (kN0 - lost + 0.75 * last.nprod) / (kN0 - lost);
  lost -= 0.5 * last.nprod;
  Group g;
  g.lost = lost;
  g.exit_energy = exit;
  for (const Kept& k : kept) {
    const double s = k.spac == 0 ? 0.1 : std::abs(k.spac);
    g.pts.push_back({k.e, 1e8 * k.y * s / k.width});
  }
  return g;
}

// Trapezoid integrals of v dE and E v dE over points in rising energy.
inline void trapezoid(const std::vector<Point>& p, double& sy, double& sey) {
  sy = sey = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const double de = p[i + 1].e - p[i].e;
    sy += 0.5 * (p[i].v + p[i + 1].v) * de;
    sey += 0.5 * (p[i].e * p[i].v + p[i + 1].e * p[i + 1].v) * de;
  }
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// Relative tolerance: half a unit of the last digit written (E10.4: 5 digits, E10.3: 4 digits).
inline void expect_close(double got, double want, const std::string& what, double rel = 1.2e-4) {
  EXPECT_NEAR(got, want, rel * std::abs(want) + 1e-300) << what;
}

// A number that follows a text at the start of a line.
inline double number_after(const std::string& line, const std::string& prefix, int w) {
  EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
  double v = 0;
  EXPECT_TRUE(parse_real_field(line.substr(prefix.size(), static_cast<std::size_t>(w)), 0, v)) << line;
  return v;
}

struct Averages {
  double elo = 0, ylo = 0, ehi = 0, yhi = 0, eall = 0, yall = 0;
};

// The spectrum file: marker, one record per point in rising energy, the four-blank record,
// the title and units, optional notes, group averages, an empty record, the all-neutron average.
inline void check_spectrum_file(const std::string& text, const std::vector<Point>& pts, const std::string& title,
                         const std::vector<std::string>& notes, const Averages& a, bool low_line) {
  const auto lines = split_lines(text);
  const std::size_t n = pts.size();
  const std::size_t want_lines = 1 + n + 3 + notes.size() + (low_line ? 1 : 0) + 1 + 2;
  ASSERT_EQ(lines.size(), want_lines) << text;
  EXPECT_EQ(lines[0], " @@@@");
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& l = lines[1 + i];
    ASSERT_EQ(l.size(), 22u) << l;
    EXPECT_EQ(l[0], ' ');
    EXPECT_EQ(l[11], ',');
    EXPECT_EQ(l[2], '.') << "one digit before the point: " << l;
    double e = 0, v = 0;
    ASSERT_TRUE(read_fields(l, "(1X,E10.4,1X,E10.4)", e, v)) << l;
    expect_close(e, pts[i].e, "energy of row " + std::to_string(i + 1));
    expect_close(v, pts[i].v, "spectrum value of row " + std::to_string(i + 1));
  }
  std::size_t k = 1 + n;
  EXPECT_EQ(lines[k++], "    ");
  EXPECT_EQ(lines[k++], title);
  EXPECT_EQ(lines[k++], "!: Units are: neutrons/MeV/sr/microCoulomb vs. MeV");
  for (const auto& note : notes) EXPECT_EQ(lines[k++], note);
  if (low_line) {
    const std::string& l = lines[k++];
    expect_close(number_after(l, "!: Low  energy group: av. energy=", 10), a.elo, "elo");
    EXPECT_EQ(l.substr(43, 23), ", av. dbl. diff. yield=");
    expect_close(number_after(l.substr(66), "", 10), a.ylo, "ylo", 6e-4);
  }
  {
    const std::string& l = lines[k++];
    expect_close(number_after(l, "!: High energy group: av. energy=", 10), a.ehi, "ehi");
    EXPECT_EQ(l.substr(43, 23), ", av. dbl. diff. yield=");
    expect_close(number_after(l.substr(66), "", 10), a.yhi, "yhi", 6e-4);
  }
  EXPECT_EQ(lines[k++], "");
  const std::string& l = lines[k];
  expect_close(number_after(l, "!: Average energy of all neutrons=", 10), a.eall, "eall");
  EXPECT_EQ(l.substr(44, 22), ", angular diff. yield=");
  expect_close(number_after(l.substr(66), "", 10), a.yall, "yall", 6e-4);
}


// Group averages of a table in rising energy: one group, or two groups of jmax/2 rows each.
inline Averages averages(const std::vector<Point>& table, int groups) {
  Averages a;
  if (groups == 1) {
    double sy = 0, sey = 0;
    trapezoid(table, sy, sey);
    a.ehi = a.eall = sey / sy;
    a.yhi = sy / (table.back().e - table.front().e);
    a.yall = sy;
    return a;
  }
  const std::size_t n = table.size() / 2;
  const std::vector<Point> g1(table.begin(), table.begin() + static_cast<long>(n));
  const std::vector<Point> g2(table.begin() + static_cast<long>(n), table.begin() + static_cast<long>(2 * n));
  double sy1 = 0, sey1 = 0, sy2 = 0, sey2 = 0;
  trapezoid(g1, sy1, sey1);
  trapezoid(g2, sy2, sey2);
  a.elo = sey1 / sy1;
  a.ylo = sy1 / (g1.back().e - g1.front().e);
  a.ehi = sey2 / sy2;
  a.yhi = sy2 / (g2.back().e - g2.front().e);
  a.yall = sy1 + sy2;
  a.eall = (sey1 + sey2) / (sy1 + sy2);
  return a;
}

// The data records of a scratch file (header and end records left out), read with the record
// layout.
inline std::vector<Rec> data_records(const std::string& text) {
  std::vector<Rec> out;
  std::istringstream in(text);
  std::string l;
  bool first = true;
  while (std::getline(in, l)) {
    Rec r{};
    EXPECT_TRUE(read_fields(l, "(F11.0,F12.0,2F12.0,F9.0,2F12.0)", r.ang, r.en, r.yld, r.eprj, r.spac, r.nprod, r.sig))
        << l;
    if (first && r.sig == 0) {
      first = false;
      continue;  // header
    }
    first = false;
    if (!(r.en > 0)) break;
    out.push_back(r);
  }
  return out;
}

}  // namespace spectrum_model

}  // namespace suite
