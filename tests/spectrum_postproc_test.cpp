// contspec post-processing from hand-made scratch files: the spectrum file is checked record by
// record against spectra recomputed here from the records written (beam attenuation by the
// projectiles used up, widths from neighbouring neutron energies, 1e8*yield*spacing/width,
// trapezoid integrals of the sorted spectrum).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "spectrum/spectrum.h"
#include "spectrum/spectrum_internal.h"

namespace {

constexpr double kN0 = 6242080.360542562;  // singly charged projectiles per pC

// One scratch record: angle, neutron energy, yield, projectile energy, spacing, neutrons of the
// step per pC, integrated cross section.
struct Rec {
  double ang, en, yld, eprj, spac, nprod, sig;
};

const char* kScratchLayout = "(1P,E11.4,E12.6,2E12.5,E9.2,2E12.5)";

// A scratch file as the listing procedures write it: header record, data records, the two
// blank end records.
std::string scratch_text(const std::vector<Rec>& data, bool header = true) {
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
};

// The group as the physics asks for it. The beam loses nprod projectiles per pC in each step;
// the yield of a step is scaled by the fraction of the beam present in its middle (the first step
// counts half, so its middle is a quarter step in), the last step is corrected by
// (N0 - P + 0.75 n)/(N0 - P). Every step stands for the neutron-energy distance to the record
// read before it (the first for the distance to the second). Records with no yield, no cross
// section or the energy of the step kept before are dropped.
Group expected_group(const std::vector<Rec>& recs) {
  struct Kept {
    double e, y, width, spac, nprod;
  };
  std::vector<Kept> kept;
  double lost = 0, eprev = 0;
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
    if (kept.size() == 1 && !first_width_set && width != 0) {
      kept[0].width = width;
      first_width_set = true;
    }
    if (r.sig == 0) y = 0;
    if (y <= 0 || std::abs(r.en - kept.back().e) < 1e-14) continue;
    kept.push_back({r.en, y, width, r.spac, r.nprod});
  }
  Kept& last = kept.back();
  last.y *= (kN0 - lost + 0.75 * last.nprod) / (kN0 - lost);
  lost -= 0.5 * last.nprod;
  Group g;
  g.lost = lost;
  for (const Kept& k : kept) {
    const double s = k.spac == 0 ? 0.1 : std::abs(k.spac);
    g.pts.push_back({k.e, 1e8 * k.y * s / k.width});
  }
  return g;
}

// Trapezoid integrals of v dE and E v dE over points in rising energy.
void trapezoid(const std::vector<Point>& p, double& sy, double& sey) {
  sy = sey = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const double de = p[i + 1].e - p[i].e;
    sy += 0.5 * (p[i].v + p[i + 1].v) * de;
    sey += 0.5 * (p[i].e * p[i].v + p[i + 1].e * p[i + 1].v) * de;
  }
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// Relative tolerance: half a unit of the last digit written (E10.4: 5 digits, E10.3: 4 digits).
void expect_close(double got, double want, const std::string& what, double rel = 1.2e-4) {
  EXPECT_NEAR(got, want, rel * std::abs(want) + 1e-300) << what;
}

// A number that follows a text at the start of a line.
double number_after(const std::string& line, const std::string& prefix, int w) {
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
void check_spectrum_file(const std::string& text, const std::vector<Point>& pts, const std::string& title,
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

class SpectrumPost : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_records();
    program = Program::contspec;
    char_.legfile = "abcdn.leg ";
  }
  void TearDown() override { program = Program::monoprod; }
  TempDir dir;
};

// One group at 0 deg, beam 10 MeV stepping down; irregular neutron energies so that the widths
// differ from the spacing, and heavy beam losses so that the attenuation shows.
const std::vector<Rec> kOneGroup = {
    {0, 5.0, 2.0e-3, 10.0, 0.1, 1.0e5, 50},   {0, 4.88, 2.2e-3, 9.9, 0.1, 1.2e5, 55},
    {0, 4.79, 2.4e-3, 9.8, 0.1, 1.4e5, 60},   {0, 4.65, 2.0e-3, 9.7, 0.1, 1.0e5, 58},
};

TEST_F(SpectrumPost, OneGroupAtZeroDegrees) {
  dir.write("for001.dat", scratch_text(kOneGroup));
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  const std::string out = screen.str();

  Group g = expected_group(kOneGroup);
  // Hand check of the first row: 1/4 of 1e5 lost before its middle; width 5.0 - 4.88 = 0.12.
  EXPECT_NEAR(g.pts[0].v, 1e8 * 2.0e-3 * (1 - 2.5e4 / kN0) * 0.1 / 0.12, 1e-6);
  std::vector<Point> sorted(g.pts.rbegin(), g.pts.rend());
  Averages a;
  double sy = 0, sey = 0;
  trapezoid(sorted, sy, sey);
  a.ehi = a.eall = sey / sy;
  a.yhi = sy / (sorted.back().e - sorted.front().e);
  a.yall = sy;
  const std::string title = "!: abcd   10.000000 MeV  0.00 deg, beam exits w/    9.700000 MeV";
  check_spectrum_file(dir.read("abcd10.spc"), sorted, title, {}, a, false);

  // Projectiles lost: half of the first and last steps, all of the middle ones.
  EXPECT_DOUBLE_EQ(g.lost, 0.5e5 + 1.2e5 + 1.4e5 + 0.5e5);
  const std::string want_screen =
      "  Opens INPUT file: for001.dat\n" +
      fstr("(' Number of projectiles lost by two-body nuclear reactions',' per pC',F14.2)", g.lost) +
      "  Opens OUTPUT file:  abcd10.spc\n" + title + "\n";
  EXPECT_EQ(out, want_screen);
}

// The file may start without its header record (its integrated cross section marks a data
// record): the step back makes that record the first data record. Angles off 0 deg warn that
// the value might be too small; the notes for inverse kinematics and doubtful data appear. The
// first row of a pass is kept even without yield.
TEST_F(SpectrumPost, NoHeaderAngleWarningAndNotes) {
  std::vector<Rec> recs = kOneGroup;
  for (Rec& r : recs) r.ang = 10.0;
  recs[0].yld = 0;
  dir.write("for001.dat", scratch_text(recs, false));
  ausg.legout = 1;
  int idbl = 0, iinv = 1;
  ScreenCapture screen;
  whispc(idbl, iinv);
  Group g = expected_group(recs);
  std::vector<Point> sorted(g.pts.rbegin(), g.pts.rend());
  Averages a;
  double sy = 0, sey = 0;
  trapezoid(sorted, sy, sey);
  a.ehi = a.eall = sey / sy;
  a.yhi = sy / (sorted.back().e - sorted.front().e);
  a.yall = sy;
  check_spectrum_file(dir.read("abcd10.spc"), sorted,
                      "!: abcd   10.000000 MeV 10.00 deg, beam exits w/    9.700000 MeV",
                      {"!: NOTE: INVERSE reaction", "!: NOTE: (some) cross section data might be doubtful!"}, a,
                      false);
  const auto lines = split_lines(screen.str());
  ASSERT_EQ(lines.size(), 6u) << screen.str();
  EXPECT_EQ(lines[1].substr(0, 64), " Number of projectiles lost by two-body nuclear reactions per pC");
  EXPECT_EQ(lines[2], "  If chosen angle is outside the double valued range above ");
  EXPECT_EQ(lines[3], "  value might be too small!");
}

// Two records per energy step (high-energy group first, then the low-energy one). The low group
// is read in the first pass and stands first in the table in the order read (rising energy),
// the high group follows reversed. One high-group record has no yield and is dropped, so the
// table has 9 rows: the group averages use rows 1-4 and 5-8, the ninth takes part in neither.
TEST_F(SpectrumPost, TwoGroupsOrderedAndOddRowCount) {
  const std::vector<Rec> high = {
      {10, 2.0, 3.0e-3, 3.0, 0.1, 2.0e5, 40}, {10, 1.9, 3.2e-3, 2.95, 0.1, 2.1e5, 41},
      {10, 1.82, 0.0, 2.9, 0.1, 2.2e5, 42},   {10, 1.7, 3.1e-3, 2.85, 0.1, 2.0e5, 43},
      {10, 1.6, 3.3e-3, 2.8, 0.1, 1.9e5, 44}};
  const std::vector<Rec> low = {
      {10, 0.9, 1.0e-3, 3.0, 0.1, 2.0e5, 40}, {10, 0.95, 1.2e-3, 2.95, 0.1, 2.1e5, 41},
      {10, 1.02, 1.1e-3, 2.9, 0.1, 2.2e5, 42}, {10, 1.08, 1.3e-3, 2.85, 0.1, 2.0e5, 43},
      {10, 1.15, 1.4e-3, 2.8, 0.1, 1.9e5, 44}};
  std::vector<Rec> all;
  for (std::size_t i = 0; i < high.size(); ++i) {
    all.push_back(high[i]);
    all.push_back(low[i]);
  }
  dir.write("for001.dat", scratch_text(all));
  int idbl = 1, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);

  Group gl = expected_group(low), gh = expected_group(high);
  ASSERT_EQ(gl.pts.size(), 5u);
  ASSERT_EQ(gh.pts.size(), 4u);
  std::vector<Point> table = gl.pts;
  table.insert(table.end(), gh.pts.rbegin(), gh.pts.rend());
  ASSERT_EQ(table.size(), 9u);
  const std::vector<Point> g1(table.begin(), table.begin() + 4), g2(table.begin() + 4, table.begin() + 8);
  Averages a;
  double sy1 = 0, sey1 = 0, sy2 = 0, sey2 = 0;
  trapezoid(g1, sy1, sey1);
  trapezoid(g2, sy2, sey2);
  a.elo = sey1 / sy1;
  a.ylo = sy1 / (g1.back().e - g1.front().e);
  a.ehi = sey2 / sy2;
  a.yhi = sy2 / (g2.back().e - g2.front().e);
  a.yall = sy1 + sy2;
  a.eall = (sey1 + sey2) / (sy1 + sy2);
  check_spectrum_file(dir.read("abcd03.spc"), table,
                      "!: abcd    3.000000 MeV 10.00 deg, beam exits w/    2.800000 MeV", {}, a, true);

  const std::string out = screen.str();
  EXPECT_NE(out.find("  Low energy group seems to be present\n"), std::string::npos);
  EXPECT_NE(out.find("  Possibility of a GAP! after 6\n"), std::string::npos) << out;
  // The projectile count is written once, after the second (high-energy) pass.
  const std::string count = fstr("(' Number of projectiles lost by two-body nuclear reactions',' per pC',F14.2)", gh.lost);
  EXPECT_NE(out.find(count), std::string::npos) << out;
  EXPECT_EQ(out.find(" Number of projectiles lost"), out.rfind(" Number of projectiles lost"));
  EXPECT_LT(out.find(" Number of projectiles lost"), out.find("GAP"));  // read, then binned
}

// Energies 2.0 and 0.9 MeV in the first two records mark the low-energy group even without the
// double-valued flag; with CM angles (icm = 1) and the flag set, close energies do not.
TEST_F(SpectrumPost, LowGroupDetection) {
  struct Case {
    double e2;
    int idbl, icm;
    bool low;
  };
  for (const Case c : {Case{0.9, 0, 0, true}, Case{1.1, 0, 0, false}, Case{1.1, 1, 0, true},
                       Case{1.1, 1, 1, false}}) {
    reset_records();
    char_.legfile = "abcdn.leg ";
    ausg.icm = c.icm;
    const std::vector<Rec> recs = {{0, 2.0, 1e-3, 3.0, 0.1, 1e4, 4}, {0, c.e2, 1e-3, 3.0, 0.1, 1e4, 4},
                                   {0, 1.9, 1e-3, 2.9, 0.1, 1e4, 4}, {0, c.e2 + 0.05, 1e-3, 2.9, 0.1, 1e4, 4},
                                   {0, 1.8, 1e-3, 2.8, 0.1, 1e4, 4}, {0, c.e2 + 0.1, 1e-3, 2.8, 0.1, 1e4, 4}};
    dir.write("for001.dat", scratch_text(recs));
    int idbl = c.idbl, iinv = 0;
    ScreenCapture screen;
    whispc(idbl, iinv);
    const bool low = screen.str().find("Low energy group seems to be present") != std::string::npos;
    EXPECT_EQ(low, c.low) << c.e2 << " " << c.idbl << " " << c.icm;
    if (c.icm == 1) {
      EXPECT_EQ(idbl, 0);
    }
    if (c.low) {
      EXPECT_EQ(ausg.icm, 0);
    }
  }
}

// Spacing 0 stands for 0.1 MeV; a change of spacing between rows reports a possible gap; a
// record with the neutron energy of the row before is dropped silently (the first row's width
// then comes from the next record).
TEST_F(SpectrumPost, DefaultSpacingGapsAndEqualEnergies) {
  const std::vector<Rec> recs = {
      {0, 5.0, 2.0e-3, 10.0, 0.0, 1.0e4, 50}, {0, 5.0, 2.1e-3, 9.95, 0.0, 1.0e4, 50},
      {0, 4.9, 2.2e-3, 9.9, 0.0, 1.0e4, 55},  {0, 4.85, 2.4e-3, 9.8, 0.05, 1.4e4, 60},
      {0, 4.8, 2.0e-3, 9.7, 0.05, 1.0e4, 58}};
  dir.write("for001.dat", scratch_text(recs));
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  Group g = expected_group(recs);
  ASSERT_EQ(g.pts.size(), 4u);
  std::vector<Point> sorted(g.pts.rbegin(), g.pts.rend());
  Averages a;
  double sy = 0, sey = 0;
  trapezoid(sorted, sy, sey);
  a.ehi = a.eall = sey / sy;
  a.yhi = sy / (sorted.back().e - sorted.front().e);
  a.yall = sy;
  check_spectrum_file(dir.read("abcd10.spc"), sorted,
                      "!: abcd   10.000000 MeV  0.00 deg, beam exits w/    9.700000 MeV", {}, a, false);
  const std::string out = screen.str();
  const std::string att = "  ATTENTION: step size was 0., replaced by 0.1 MeV\n";
  EXPECT_EQ(out.substr(out.find(att), 2 * att.size()), att + att);  // rows 1 and 2
  EXPECT_EQ(out.find(att + att + att), std::string::npos);
  EXPECT_NE(out.find("  Possibility of a GAP! after 3\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("GAP! after 4"), std::string::npos);
}

// A record rejected for lack of yield leaves its energy as the neighbour of the next one: when
// that next record has the same energy its width is 0 and no spectrum file is written.
TEST_F(SpectrumPost, ZeroWidthEndsWithoutFile) {
  const std::vector<Rec> recs = {{0, 5.0, 2.0e-3, 10.0, 0.1, 1.0e4, 50}, {0, 4.9, 0.0, 9.9, 0.1, 1.0e4, 50},
                                 {0, 4.9, 2.2e-3, 9.8, 0.1, 1.0e4, 55}, {0, 4.8, 2.0e-3, 9.7, 0.1, 1.0e4, 58}};
  dir.write("for001.dat", scratch_text(recs));
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  const std::string out = screen.str();
  EXPECT_NE(out.find("  Consecutive neutron energies are equal!!!\n  Energy, jj, en. diff. 4.9 2 0.0\n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(dir.dir / "abcd10.spc"));
}

// Records of another angle in the group end the post-processing without a file.
TEST_F(SpectrumPost, AngleMismatchEndsWithoutFile) {
  std::vector<Rec> recs = kOneGroup;
  recs[2].ang = 20.0;
  dir.write("for001.dat", scratch_text(recs));
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  EXPECT_NE(screen.str().find("  RETURN: ANGLE mismatch!!\n  angsav,ang,jmax,i-1 0.0 20.0 0 3\n"),
            std::string::npos)
      << screen.str();
  EXPECT_FALSE(std::filesystem::exists(dir.dir / "abcd10.spc"));
}

// More data records than the table holds: the pass ends at row 1000 with a message and the
// spectrum of the rows kept is written, with the end correction on row 1000. With two groups
// each group keeps half of the table.
TEST_F(SpectrumPost, TableFullKeepsThousandRows) {
  std::vector<Rec> recs;
  for (int i = 0; i < 1005; ++i)
    recs.push_back({0, 20.0 - 0.01 * i, 1.0e-3 + 1.0e-6 * (i % 7), 30.0 - 0.01 * i, 0.01, 1.0e2, 30});
  dir.write("for001.dat", scratch_text(recs));
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  const std::vector<Rec> kept(recs.begin(), recs.begin() + 1000);
  Group g = expected_group(kept);
  std::vector<Point> sorted(g.pts.rbegin(), g.pts.rend());
  Averages a;
  double sy = 0, sey = 0;
  trapezoid(sorted, sy, sey);
  a.ehi = a.eall = sey / sy;
  a.yhi = sy / (sorted.back().e - sorted.front().e);
  a.yall = sy;
  check_spectrum_file(dir.read("abcd30.spc"), sorted,
                      "!: abcd   30.000000 MeV  0.00 deg, beam exits w/   20.010000 MeV", {}, a, false);
  const std::string out = screen.str();
  EXPECT_NE(out.find("  Spectrum table full: data records after row 1000 not used\n"), std::string::npos) << out;
  EXPECT_NE(out.find(fstr("(' Number of projectiles lost by two-body nuclear reactions',' per pC',F14.2)", g.lost)),
            std::string::npos);
}

TEST_F(SpectrumPost, TableFullTwoGroupsKeepHalfEach) {
  std::vector<Rec> high, low, all;
  for (int i = 0; i < 520; ++i) {
    high.push_back({0, 20.0 - 0.01 * i, 1.0e-3, 30.0 - 0.01 * i, 0.01, 1.0e2, 30});
    low.push_back({0, 1.0 + 0.001 * i, 2.0e-4, 30.0 - 0.01 * i, 0.01, 1.0e2, 30});
    all.push_back(high.back());
    all.push_back(low.back());
  }
  dir.write("for001.dat", scratch_text(all));
  int idbl = 1, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  Group gl = expected_group({low.begin(), low.begin() + 500});
  Group gh = expected_group({high.begin(), high.begin() + 500});
  std::vector<Point> table = gl.pts;
  table.insert(table.end(), gh.pts.rbegin(), gh.pts.rend());
  const std::vector<Point> g1(table.begin(), table.begin() + 500), g2(table.begin() + 500, table.end());
  Averages a;
  double sy1 = 0, sey1 = 0, sy2 = 0, sey2 = 0;
  trapezoid(g1, sy1, sey1);
  trapezoid(g2, sy2, sey2);
  a.elo = sey1 / sy1;
  a.ylo = sy1 / (g1.back().e - g1.front().e);
  a.ehi = sey2 / sy2;
  a.yhi = sy2 / (g2.back().e - g2.front().e);
  a.yall = sy1 + sy2;
  a.eall = (sey1 + sey2) / (sy1 + sy2);
  check_spectrum_file(dir.read("abcd30.spc"), table,
                      "!: abcd   30.000000 MeV  0.00 deg, beam exits w/   25.010000 MeV", {}, a, true);
  const std::string out = screen.str();
  EXPECT_NE(out.find("  Spectrum table full: data records after row 500 not used\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Spectrum table full: data records after row 1000 not used\n"), std::string::npos) << out;
}

// A scratch file that is missing, empty, or holds no data record ends the run in order.
TEST_F(SpectrumPost, NoDataStopsInOrder) {
  int idbl = 0, iinv = 0;
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        whispc(idbl, iinv);
      },
      ::testing::ExitedWithCode(1), "for001.dat cannot be opened");
  for (const std::string& text : {std::string(), list_record({"         "}) + list_record({"         "}),
                                 scratch_text({{0, 5.0, 1e-3, 10, 0.1, 1e4, 5}})}) {
    dir.write("for001.dat", text);
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          whispc(idbl, iinv);
        },
        ::testing::ExitedWithCode(1), "STOP: Zero neutron energy \\(end of data\\) encountered!");
  }
}

// The spectrum-file name: four characters of the Legendre table name and the tens and units of
// the beam energy written with three decimals.
TEST(SpectrumFileName, FromTableNameAndBeamEnergy) {
  struct Case {
    const char* leg;
    double e;
    const char* name;
  };
  for (const Case c : {Case{"tdn.leg   ", 5.0, "tdn.05.spc"}, Case{"ddhe3.leg ", 12.5, "ddhe12.spc"},
                       Case{"ddhe3.leg ", 0.5, "ddhe00.spc"}, Case{"ddhe3.leg ", 123.4, "ddhe23.spc"},
                       Case{"ddhe3.leg ", 9.9996, "ddhe10.spc"}, Case{"ab        ", 5.0, "ab  05.spc"},
                       Case{"ddhe3.leg ", 1234.5, "ddhe34.spc"},
                       // beyond the eight columns: the same two digits from a wider field
                       Case{"ddhe3.leg ", 12345.6, "ddhe45.spc"}, Case{"ddhe3.leg ", 99999.9999, "ddhe00.spc"}}) {
    EXPECT_EQ(spectrum_file_name(c.leg, c.e), c.name) << c.e;
  }
}

// In the other programs there is no post-processing: nothing is read or written.
TEST_F(SpectrumPost, EmptyOutsideContspec) {
  program = Program::monoprod;
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);  // no scratch file: would stop in contspec
  EXPECT_EQ(screen.str(), "");
}

}  // namespace
