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
#include "common/records.h"
#include "spectrum/spectrum.h"
#include "spectrum/spectrum_internal.h"

#include "program_for.h"
#include "spectrum_model.h"

using namespace suite;

namespace {

using namespace spectrum_model;

class SpectrumPost : public ::testing::Test {
 protected:
  void SetUp() override { char_.legfile = "abcdn.leg "; }
  TempDir dir;
};

// One group at 0 deg, beam 10 MeV stepping down; irregular neutron energies so that the widths
// differ from the spacing, and heavy beam losses so that the attenuation shows.
const std::vector<Rec> kOneGroup = {
    {0, 5.0, 2.0e-3, 10.0, 0.1, 1.0e5, 50},   {0, 4.88, 2.2e-3, 9.9, 0.1, 1.2e5, 55},
    {0, 4.79, 2.4e-3, 9.8, 0.1, 1.4e5, 60},   {0, 4.65, 2.0e-3, 9.7, 0.1, 1.0e5, 58},
};

TEST_F_FOR(SpectrumPost, OneGroupAtZeroDegrees, Program::contspec) {
  dir.write("for001.dat", scratch_text(kOneGroup));
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  const std::string out = screen.str();

  Group g = expected_group(kOneGroup);
  // Hand check of the first row: 1/4 of 1e5 lost before its middle; width 5.0 - 4.88 = 0.12.
  EXPECT_NEAR(g.pts[0].v, 1e8 * 2.0e-3 * (1 - 2.5e4 / kN0) * 0.1 / 0.12, 1e-6);
  std::vector<Point> sorted(g.pts.rbegin(), g.pts.rend());
  const Averages a = averages(sorted, 1);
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
TEST_F_FOR(SpectrumPost, NoHeaderAngleWarningAndNotes, Program::contspec) {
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
  const Averages a = averages(sorted, 1);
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
TEST_F_FOR(SpectrumPost, TwoGroupsOrderedAndOddRowCount, Program::contspec) {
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
  const Averages a = averages(table, 2);  // rows 1-4 and 5-8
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
TEST_F_FOR(SpectrumPost, LowGroupDetection, Program::contspec) {
  struct Case {
    double e2;
    int idbl, icm;
    bool low;
  };
  for (const Case c : {Case{0.9, 0, 0, true}, Case{1.1, 0, 0, false}, Case{1.1, 1, 0, true},
                       Case{1.1, 1, 1, false}}) {
    reset_state();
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
TEST_F_FOR(SpectrumPost, DefaultSpacingGapsAndEqualEnergies, Program::contspec) {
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
  const Averages a = averages(sorted, 1);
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
TEST_F_FOR(SpectrumPost, ZeroWidthEndsWithoutFile, Program::contspec) {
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

// The data end after a record dropped for lack of yield: the last row kept stands for the
// distance to that dropped record. No beam is used up (field 6 is 0), so every yield stays as
// written. Worked by hand, spacing 0.1 MeV, yield 1e-3: value = 1e8 * 1e-3 * 0.1 / width.
//   5.0  width |4.9 - 5.0|  = 0.1  -> 1e5
//   4.9  width |4.9 - 5.0|  = 0.1  -> 1e5
//   4.75 width |4.55 - 4.75| = 0.2 -> 5e4   (4.55 is dropped: no yield)
// Sorted 4.75, 4.9, 5.0; trapezoid weights 0.075, 0.125, 0.05: Sy = 3750 + 12500 + 5000 = 21250,
// Sey = 17812.5 + 61250 + 25000 = 104062.5, mean 4.8970588, mean value 21250/0.25 = 85000.
TEST_F_FOR(SpectrumPost, LastRowWidthReachesDroppedRecord, Program::contspec) {
  const std::vector<Rec> recs = {{0, 5.0, 1.0e-3, 10.0, 0.1, 0, 50},
                                 {0, 4.9, 1.0e-3, 9.9, 0.1, 0, 50},
                                 {0, 4.75, 1.0e-3, 9.8, 0.1, 0, 50},
                                 {0, 4.55, 0.0, 9.7, 0.1, 0, 50}};
  dir.write("for001.dat", scratch_text(recs));
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  Averages a;
  a.ehi = a.eall = 104062.5 / 21250;
  a.yhi = 85000;
  a.yall = 21250;
  check_spectrum_file(dir.read("abcd10.spc"), {{4.75, 5e4}, {4.9, 1e5}, {5.0, 1e5}},
                      "!: abcd   10.000000 MeV  0.00 deg, beam exits w/    9.800000 MeV", {}, a, false);
  EXPECT_NE(screen.str().find(" Number of projectiles lost by two-body nuclear reactions per pC          0.00\n"),
            std::string::npos)
      << screen.str();
}

// Records of another angle in the group end the post-processing without a file.
TEST_F_FOR(SpectrumPost, AngleMismatchEndsWithoutFile, Program::contspec) {
  std::vector<Rec> recs = kOneGroup;
  recs[2].ang = 20.0;
  dir.write("for001.dat", scratch_text(recs));
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);
  // The mismatch line is the text itself (one leading blank), the diagnostic a list-directed line.
  EXPECT_NE(screen.str().find("\n RETURN: ANGLE mismatch!!\n  angsav,ang,jmax,i-1 0.0 20.0 0 3\n"),
            std::string::npos)
      << screen.str();
  EXPECT_FALSE(std::filesystem::exists(dir.dir / "abcd10.spc"));
}

// More data records than the table holds: the pass ends at row 1000 with a message and the
// spectrum of the rows kept is written, with the end correction on row 1000. With two groups
// each group keeps half of the table.
TEST_F_FOR(SpectrumPost, TableFullKeepsThousandRows, Program::contspec) {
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
  const Averages a = averages(sorted, 1);
  check_spectrum_file(dir.read("abcd30.spc"), sorted,
                      "!: abcd   30.000000 MeV  0.00 deg, beam exits w/   20.010000 MeV", {}, a, false);
  const std::string out = screen.str();
  EXPECT_NE(out.find("  Spectrum table full: data records after row 1000 not used\n"), std::string::npos) << out;
  EXPECT_NE(out.find(fstr("(' Number of projectiles lost by two-body nuclear reactions',' per pC',F14.2)", g.lost)),
            std::string::npos);
}

TEST_F_FOR(SpectrumPost, TableFullTwoGroupsKeepHalfEach, Program::contspec) {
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
  const Averages a = averages(table, 2);
  check_spectrum_file(dir.read("abcd30.spc"), table,
                      "!: abcd   30.000000 MeV  0.00 deg, beam exits w/   25.010000 MeV", {}, a, true);
  const std::string out = screen.str();
  EXPECT_NE(out.find("  Spectrum table full: data records after row 500 not used\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Spectrum table full: data records after row 1000 not used\n"), std::string::npos) << out;
}

// A scratch file that is missing, empty, or holds no data record ends the run in order.
TEST_F_FOR(SpectrumPost, NoDataStopsInOrder, Program::contspec) {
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
TEST_FOR(SpectrumFileName, FromTableNameAndBeamEnergy, Program::monoprod) {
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
TEST_F_FOR(SpectrumPost, EmptyOutsideContspec, Program::monoprod) {
  int idbl = 0, iinv = 0;
  ScreenCapture screen;
  whispc(idbl, iinv);  // no scratch file: would stop in contspec
  EXPECT_EQ(screen.str(), "");
}

}  // namespace
