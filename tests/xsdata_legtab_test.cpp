// Loading the Legendre table window around an energy, and the tabulated-energy series.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "capture.h"
#include "common/records.h"
#include "xsdata/xsdata.h"
#include "xsdata_fixture.h"

using namespace suite;

namespace {

// A table in three segments. Validity range 2.3 .. 3.7: the lower segment ends at 2.2999, the
// upper one starts at 3.7001. In binary 2.3 - 0.0001 lies below the decimal 2.2999 and
// 3.7 + 0.0001 above the decimal 3.7001, so limits computed from the header must be matched
// to the row energies with a margin, or a segment takes in its neighbour's rows (lower) or
// loses its first row (upper).
std::vector<double> segment_energies() {
  std::vector<double> e{1.3, 1.5, 1.7, 1.9, 2.1, 2.2999};
  for (int k = 0; k <= 14; ++k) e.push_back((23 + k) / 10.0);  // 2.3 .. 3.7, 15 rows
  for (double v : {3.7001, 4.0, 4.5, 5.0, 5.5}) e.push_back(v);
  return e;
}

std::string segmented_table() {
  std::vector<TabRow> rows;
  for (double e : segment_energies()) rows.push_back({e, 10.0 + e, {0.5, 0.25, 0.25}});
  return table_text(1.3, 5.5, 2.3, 3.7, rows);
}

struct WindowCase {
  double en;
  int npts;
  double first, last;  // energies of rows 1 and npts (as in the file)
  int legout, idleg;
};

void load(const TempDir& dir, const std::string& text) {
  dir.write("leg.tab", text);
  char_.legfile = "leg.tab   ";
}

}  // namespace

TEST(XsdataReadtb, WindowsOfASegmentedTable) {
  const std::vector<WindowCase> cases{
      {1.0, 10, 1.3, 2.6, 1, 1},        // below the table: first ten rows, no slide
      {1.6, 6, 1.3, 2.2999, 1, 0},      // lower segment: ends at its last row, 2.2999
      {2.29997, 10, 1.5, 2.7, 1, 0},    // band below evlo: window spans both segments
      {2.3, 10, 2.3, 3.2, 0, 0},        // at evlo: the middle segment from its first row
      {3.05, 10, 2.6, 3.5, 0, 0},       // middle: sixth row (3.1) the first at or above en
      {3.7, 10, 2.8, 3.7, 0, 0},        // at evhi: the window ends at the row at evhi
      {3.70003, 10, 3.3, 5.5, 1, 0},    // band above evhi: spans into the upper segment
      {4.2, 5, 3.7001, 5.5, 1, 0},      // upper segment: keeps its first row, 3.7001
      {5.5, 5, 3.7001, 5.5, 1, 0},      // at etmax
      {6.0, 10, 3.3, 5.5, 1, 2},        // above the table: slides to the last ten rows
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE("en = " + std::to_string(c.en));
    reset_state();
    load(dir, segmented_table());
    ausg.legout = -1;
    int npts = 0, idleg = 0;
    readtb(npts, c.en, idleg);
    EXPECT_EQ(npts, c.npts);
    EXPECT_EQ(int_.legtab(1, 1), c.first);
    EXPECT_EQ(int_.legtab(npts, 1), c.last);
    EXPECT_EQ(ausg.legout, c.legout);
    EXPECT_EQ(idleg, c.idleg);
    // Consecutive rows of the file, ascending.
    const auto all = segment_energies();
    std::size_t k0 = 0;
    while (all[k0] != c.first) ++k0;
    for (int i = 1; i <= npts; ++i) EXPECT_EQ(int_.legtab(i, 1), all[k0 + i - 1]);
  }
}

TEST(XsdataReadtb, CoefficientsBecomeAbsolute) {
  TempDir dir;
  load(dir, table_text(1.0, 6.0, -1, -1,
                       {{1.0, 8.0, {0.5, 0.25, 0.125, 0.0625, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0.375}},
                        {2.0, 4.0, {1.0}}, {3.0, 4.0, {1.0}}, {4.0, 4.0, {1.0}},
                        {5.0, 4.0, {1.0}}, {6.0, 4.0, {1.0}}}));
  int npts = 0, idleg = 0;
  readtb(npts, 1.5, idleg);
  ASSERT_EQ(npts, 6);
  EXPECT_EQ(int_.legtab(1, 2), 8.0);
  EXPECT_EQ(int_.legtab(1, 3), 4.0);   // 0.5 * 8
  EXPECT_EQ(int_.legtab(1, 6), 0.5);   // c3 = 0.0625 * 8
  EXPECT_EQ(int_.legtab(1, 11), 2.0);  // c8 = 0.25 * 8, first value of the second record
  EXPECT_EQ(int_.legtab(1, 20), 3.0);  // c17 = 0.375 * 8
  EXPECT_EQ(int_.legtab(2, 3), 4.0);
}

TEST(XsdataReadtb, OneSegmentTableFlagsExactlyTheEnergiesOutsideIt) {
  // Header fields 3 and 4 blank: the validity range is the table.
  struct C { double en; int legout, idleg; };
  TempDir dir;
  for (const C& c : {C{0.5, 1, 1}, C{1.0, 0, 0}, C{3.5, 0, 0}, C{6.0, 0, 0}, C{6.5, 1, 2}}) {
    reset_state();
    std::vector<TabRow> rows;
    for (int k = 1; k <= 6; ++k) rows.push_back({double(k), 5.0, {1.0}});
    load(dir, table_text(1.0, 6.0, -1, -1, rows));
    int npts = 0, idleg = 0;
    readtb(npts, c.en, idleg);
    EXPECT_EQ(ausg.legout, c.legout) << c.en;
    EXPECT_EQ(idleg, c.idleg) << c.en;
    EXPECT_EQ(npts, 6) << c.en;
  }
}

TEST(XsdataReadtbDeathTest, ValidityLimitTooCloseToTheTableEnd) {
  TempDir dir;
  std::vector<TabRow> rows;
  for (int k = 1; k <= 5; ++k) rows.push_back({double(k), 5.0, {1.0}});
  load(dir, table_text(1.0, 5.0, 0.0, 4.99992, rows));
  int npts = 0, idleg = 0;
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        readtb(npts, 4.99998, idleg);
      },
      ::testing::ExitedWithCode(1), " EMINL - EMAXL mess up\n");
}

TEST(XsdataReadtbDeathTest, TableEndingBeforeANeededRowIsAnIoError) {
  TempDir dir;
  // The header promises rows up to 6 MeV, the file stops at 3.
  std::vector<TabRow> rows;
  for (int k = 1; k <= 3; ++k) rows.push_back({double(k), 5.0, {1.0}});
  load(dir, table_text(1.0, 6.0, -1, -1, rows));
  int npts = 0, idleg = 0;
  EXPECT_EXIT(readtb(npts, 2.0, idleg), ::testing::ExitedWithCode(2), "");
}

// ---------------------------------------------------------------------------------------------
// tabsca: the series runs exactly through the tabulated energies.

namespace {
const std::vector<double> scan_e{1.1, 1.37, 2.05, 2.9, 3.3};

std::string scan_table() {
  std::vector<TabRow> rows;
  for (double e : scan_e) rows.push_back({e, 5.0, {1.0}});
  return table_text(1.1, 3.3, -1, -1, rows);
}
}  // namespace

TEST(XsdataTabsca, MovesOntoTheTableEnergies) {
  struct C { double e, etop, e_out, step; };
  const std::vector<C> cases{
      {1.1, 3.3, 1.1, 1.37 - 1.1},
      {1.1 - 5e-7, 3.3, 1.1, 1.37 - 1.1},     // within 9e-7 below a row
      {1.37 + 5e-7, 3.3, 1.37, 2.05 - 1.37},  // within 9e-7 above a row
      {1.2, 3.3, 1.37, 2.05 - 1.37},          // between rows: up to the higher one
      {1.2, 2.0, 1.37, 0.0},                  // next row after it beyond etop: series ends
      {1.2, 1.3, 1.1, 0.0},                   // row above the request already beyond etop
      {3.0, 3.3, 3.3, 0.0},                   // between the last two rows: etmax, step 0
      {3.3, 3.3, 3.3, 0.0},                   // at etmax
      {3.3 - 8e-7, 3.3, 3.3, 0.0},            // within 9e-7 of etmax
      {3.5, 3.3, 3.3, 0.0},                   // beyond the last row: etmax, no read past it
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE("e = " + std::to_string(c.e) + ", etop = " + std::to_string(c.etop));
    reset_state();
    load(dir, scan_table());
    double e = c.e, step = -1;
    int nstep = 7;
    tabsca(c.etop, e, step, nstep, 0);
    EXPECT_EQ(e, c.e_out);
    EXPECT_NEAR(step, c.step, 1e-14);
    EXPECT_EQ(nstep, 1);
  }
}

TEST(XsdataTabsca, SeriesHitsEveryTableEnergyExactly) {
  TempDir dir;
  load(dir, scan_table());
  std::vector<double> got;
  double e = 1.0, step = 0;  // below the table
  int nstep = 0;
  for (int k = 0; k < 10; ++k) {
    tabsca(3.3, e, step, nstep, 0);
    got.push_back(e);
    if (step == 0) break;
    e += step;  // the caller's next request, rounded in binary
  }
  EXPECT_EQ(got, scan_e);  // bit for bit the energies read from the file
}

TEST(XsdataTabsca, InverseKinematicsScalesByTheMassRatio) {
  TempDir dir;
  load(dir, scan_table());
  blank.amass(1) = 2.0;  // table energies are amass(2)/amass(1) = 4 times the dialogue's
  blank.amass(2) = 8.0;
  double e = 0.3, step = 0;
  int nstep = 0;
  tabsca(3.3 / 4.0, e, step, nstep, 1);
  EXPECT_DOUBLE_EQ(e, 1.37 / 4.0);
  EXPECT_DOUBLE_EQ(step, (2.05 - 1.37) / 4.0);
}

// ---------------------------------------------------------------------------------------------
// tabdat: projectile-energy ranges clamped to the table.

TEST(XsdataTabdat, RangeClampedToTheTable) {
  struct C { double e, step; int iinv; double e_out, etop; };
  const std::vector<C> cases{
      {3.0, 2.0, 0, 3.0, 5.0},    // maximum below the start acts as an increment
      {3.0, -2.0, 0, 3.0, 5.0},   // its sign is ignored
      {1.5, 10.0, 0, 1.5, 6.0},   // maximum above etmax
      {0.5, 4.0, 0, 1.0, 4.0},    // start below etmin
      {0.2, 10.0, 1, 0.5, 3.0},   // inverse kinematics: table limits 1..6 are 0.5..3 here
  };
  TempDir dir;
  for (const auto& c : cases) {
    reset_state();
    blank.amass(1) = 3.0;
    blank.amass(2) = 6.0;
    std::vector<TabRow> rows;
    for (int k = 1; k <= 6; ++k) rows.push_back({double(k), 5.0, {1.0}});
    load(dir, table_text(1.0, 6.0, -1, -1, rows));
    double e = c.e, etop = 0, dekev = 0, yfac = 0;
    int iover = 0, kstep = 0;
    tabdat(e, c.step, etop, c.iinv, iover, dekev, yfac, kstep);
    EXPECT_DOUBLE_EQ(e, c.e_out) << c.e;
    EXPECT_DOUBLE_EQ(etop, c.etop) << c.e;
  }
}

TEST(XsdataTabdatDeathTest, RangeOutsideTheTableStops) {
  TempDir dir;
  std::vector<TabRow> rows;
  for (int k = 1; k <= 6; ++k) rows.push_back({double(k), 5.0, {1.0}});
  load(dir, table_text(1.0, 6.0, -1, -1, rows));
  double e = 7.0, etop = 0, dekev = 0, yfac = 0;
  int iover = 0, kstep = 0;
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        tabdat(e, 8.0, etop, 0, iover, dekev, yfac, kstep);
      },
      ::testing::ExitedWithCode(1),
      "^ Desired energies Outside LEGENDRE tables\n NO cross section DATA\n");  // one blank
}

// ---------------------------------------------------------------------------------------------
// The table is entered at every energy; its records are kept while the file is unchanged.

namespace {
// Sigma0 of the row at 2 MeV as readtb at 2 MeV loads it.
double sigma0_read() {
  int npts = 0, idleg = 0;
  readtb(npts, 2.0, idleg);
  return int_.legtab(2, 2);
}

std::string table_with_sigma0(double s) {
  std::vector<TabRow> rows;
  for (int k = 1; k <= 6; ++k) rows.push_back({double(k), s, {1.0}});
  return table_text(1.0, 6.0, -1, -1, rows);
}

const auto an_hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
}  // namespace

TEST(XsdataReadtb, EveryEntrySeesTheTableAsItIsNow) {
  TempDir dir;
  // An old table, entered twice: the second entry may come from memory.
  load(dir, table_with_sigma0(5.0));
  std::filesystem::last_write_time("leg.tab", an_hour_ago);
  EXPECT_EQ(sigma0_read(), 5.0);
  EXPECT_EQ(sigma0_read(), 5.0);
  // Rewritten with rows of the same length (same size): a new modification time is seen.
  dir.write("leg.tab", table_with_sigma0(7.0));
  std::filesystem::last_write_time("leg.tab", an_hour_ago + std::chrono::seconds(1));
  EXPECT_EQ(sigma0_read(), 7.0);
  // A file written just now may be written again within the same tick of the file clock: it
  // is read again at every entry, even with the same size and time.
  dir.write("leg.tab", table_with_sigma0(8.0));
  EXPECT_EQ(sigma0_read(), 8.0);
  const auto t = std::filesystem::last_write_time("leg.tab");
  dir.write("leg.tab", table_with_sigma0(9.0));
  std::filesystem::last_write_time("leg.tab", t);
  EXPECT_EQ(sigma0_read(), 9.0);
  // The same name in another directory is another file, even with the same size and time.
  std::filesystem::last_write_time("leg.tab", an_hour_ago);
  EXPECT_EQ(sigma0_read(), 9.0);
  {
    TempDir other;
    load(other, table_with_sigma0(3.0));
    std::filesystem::last_write_time("leg.tab", an_hour_ago);
    EXPECT_EQ(sigma0_read(), 3.0);
  }
}
