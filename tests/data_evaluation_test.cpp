// The Legendre tables against their evaluations: the programs' interpolation between the rows
// follows the evaluation (endf2leg replays it and adds rows), the near-threshold rows of
// T(p,n)3He come from the 3He(n,p)T standard by detailed balance, the converters refuse what
// they cannot do without leaving half-written tables, and the shipped setup entries of the
// added channels and the yield unit of the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "common/io.h"
#include "common/records.h"
#include "harness.h"
#include "tests/data_fixture.h"
#include "tests/capture.h"
#include "tests/converters.h"
#include "tests/masses.h"
#include "xsdata/xsdata.h"

using namespace suite;

namespace {

constexpr double pi = 3.14159265358979323846;

bool have_shipped_data() {
  return std::filesystem::exists(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / "setyie.tab");
}

// The integrated cross section (mb) the programs interpolate at en from the Legendre table
// file `name` of the current directory: 4 pi a0 of the interpolated window.
double interpolated_sigma(const std::string& name, double en) {
  char_.legfile = name;
  char_.legfile.resize(10, ' ');
  int npts = 0, idleg = 0, ifail = 0;
  ScreenCapture screen;
  readtb(npts, en, idleg);
  legint(en, npts, idleg, ifail);
  EXPECT_EQ(screen.str(), "") << name << " at " << en << " MeV";
  return 4 * pi * int_.legtab(1, 3);
}

struct Point {
  double e, s;  // eV, barn
};

// A TAB1 of (x, y) with one interpolation law, values as an ENDF-6 file lists them.
double tab_value(const std::vector<Point>& t, int law, double e) {
  if (e <= t.front().e) return t.front().s;
  std::size_t i = 1;
  while (i + 1 < t.size() && t[i].e < e) ++i;
  const Point a = t[i - 1], b = t[i];
  if (law == 5)
    return a.s * std::exp(std::log(b.s / a.s) * std::log(e / a.e) / std::log(b.e / a.e));
  return a.s + (b.s - a.s) * (e - a.e) / (b.e - a.e);
}

// Rows of a Legendre table text: energy and the integrated cross section 4 pi c0 s0 (mb).
std::vector<std::pair<double, double>> row_sigmas(const std::string& text) {
  std::vector<std::string> l = lines_of(text);
  std::vector<std::pair<double, double>> v;
  for (std::size_t i = 1; i + 1 < l.size(); i += 2) {
    double e = 0, s0 = 0, c0 = 0;
    EXPECT_TRUE(read_fields(l[i], "(3F8.0)", e, s0, c0)) << l[i];
    v.emplace_back(e, 4 * pi * s0 * c0);
  }
  return v;
}

// The number (digits and points, after blanks) that follows `before` in text and is followed by
// `after`, at the first place where both stand; empty when there is none. Plain string search,
// not <regex>: gcc 12 warns falsely inside <regex> in the sanitizer build.
std::string number_between(const std::string& text, const std::string& before,
                           const std::string& after) {
  for (std::size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
    const std::size_t b = text.find_first_not_of(' ', at + before.size());
    if (b == std::string::npos) break;
    const std::size_t e = std::min(text.find_first_not_of("0123456789.", b), text.size());
    if (e != b && text.compare(e, after.size(), after) == 0) return text.substr(b, e - b);
  }
  return "";
}

// The line of text that begins with start (from start on), or empty.
std::string line_from(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

}  // namespace

TEST(DataEvaluation, ConverterAddsRowsUntilTheInterpolationFollowsTheEvaluation) {
  // A narrow lin-lin peak (100 mb to 1 b and back within 0.2 MeV) and a point repeated 10 eV
  // on (3.0 and 3.00001 MeV, as 7Li(p,n) has at 2.0091 MeV). Through the evaluated energies
  // alone the programs' spline rings on both sides of the peak; the converter adds rows until
  // the replayed interpolation is within 0.5 % of the lin-lin value or 0.1 % of the largest
  // (1 b), and drops the repeated point. Reference: lin-lin between the fixture's points.
  TempDir d;
  const std::vector<Point> pts{{1e6, 0.1}, {2e6, 0.1}, {2.1e6, 1.0}, {2.2e6, 0.1}, {3e6, 0.1}, {3.00001e6, 0.1}, {4e6, 0.1}};
  copy_fixture("narrow-peak.endf", "p.endf");
  ASSERT_EQ(run_converter("endf2leg p.endf 50 p.leg").status, 0) << d.read("err.txt");
  const std::string t = d.read("p.leg");
  const auto rows = row_sigmas(t);
  EXPECT_GT(rows.size(), 12u) << "rows must have been added around the peak";
  for (const auto& [e, s] : rows) EXPECT_NE(e, 3.00001) << "the repeated point is dropped";
  for (double en = 1.0007; en < 4.0; en += 0.0031) {
    const double want = 1000 * tab_value(pts, 2, en * 1e6);
    EXPECT_NEAR(interpolated_sigma("p.leg", en), want, std::max(0.005 * want, 1.0)) << en << " MeV";
  }
  EXPECT_NE(d.read("out.txt").find("interpolation check of p.leg"), std::string::npos) << d.read("out.txt");
}

TEST(DataEvaluation, ConvertersRefuseBadInputAndLeaveTheOldTable) {
  TempDir d;
  // A step (two points at 2.5 MeV) cannot be followed by any spline: no rows help. The
  // converter names the table and an energy at the step, exits 1 and leaves the old file.
  copy_fixture("step.endf", "s.endf");
  d.write("s.leg", "the old table\n");
  d.write("m.tab", "2020 test masses\n" + mass::line(0, 1, 0.5, mass::n) + mass::line(1, 1, 0.5, mass::p));
  // Measured 7Li(p,n) files (--measured) with a line that is not numbers, and one with A and B at
  // different energies.
  d.write("t.tab", tpn_masses);
  d.write("lp.txt", "# LP\nA  1.95   1.125  -0.125   0.000\nA  2.00   1.425  -0.430   0.005\nB  1.95   269.\nB  2.00   2x9.\nD  1.95   58.8\n");
  d.write("lp2.txt", "A  1.95   1.125  -0.125   0.000\nA  2.00   1.425  -0.430   0.005\nB  1.95   269.\nB  2.05   275.\nD  1.95   58.8\n");
  d.write("ex.txt", "R  2.09    311.2   -107.2    -33.1\nR  2.10    320.5   -112.1    -23.7\n"
                    "S  2.60  19.00  17.30   4.50   0.00\nS  2.80  19.10  14.00   2.80   0.00\n"
                    "T  3.20   4.25  -0.90  -0.70  -0.20\nT  3.40   4.26  -1.10  -0.50  -0.20\n");
  struct Case {
    const char* cmd;
    int status;
    std::vector<const char*> said;  // in the error text
  } cases[] = {
      {"endf2leg s.endf 50 s.leg", 1, {"s.leg", "cannot lie closer"}},
      {"endf2leg s.endf 50 elevenchars", 2, {"elevenchars", "10"}},
      {"endf2leg --masses m.tab 1,1,1,3,2,3 s.endf 50 s.leg", 1, {"m.tab", "Z=1 A=3", "s.leg"}},
      {"mkstop --beam p --system 1 3 --add pstar:1:1 thirteen-char", 2, {"thirteen-char", "12"}},
      {"endf2leg --measured lp.txt ex.txt s.endf 50 s.leg", 2, {"--measured needs --masses"}},
      {"endf2leg --masses t.tab 1,1,1,3,2,3 --measured lp.txt ex.txt s.endf 50 s.leg", 1, {"lp.txt line 5", "'2x9.'"}},
      {"endf2leg --masses t.tab 1,1,1,3,2,3 --measured lp2.txt ex.txt s.endf 50 s.leg", 1, {"not at the same energies"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    EXPECT_EQ(run_converter(c.cmd).status, c.status);
    const std::string err = d.read("err.txt");
    for (const char* s : c.said) EXPECT_NE(err.find(s), std::string::npos) << err;
    EXPECT_EQ(d.read("s.leg"), "the old table\n");
    EXPECT_FALSE(std::filesystem::exists(d.dir / "s.leg.tmp"));
    if (err.find("cannot lie closer") != std::string::npos) {
      const std::string at = number_between(err, "at ", " MeV");
      ASSERT_FALSE(at.empty()) << err;
      EXPECT_NEAR(std::stod(at), 2.5, 1e-3) << "the energy named is that of the step";
    }
  }
  // The whole set: make-data.sh stops at the first converter that fails (here: no AME file)
  // and leaves what OUT-DIR held.
  std::filesystem::create_directories(d.dir / "raw" / "endf-b-viii.1");
  std::filesystem::create_directories(d.dir / "out");
  d.write("out/mass.tab", "the old masses\n");
  EXPECT_NE(run_script("make-data.sh raw " + std::string(SUITE_BIN_DIR) + " out").status, 0);
  EXPECT_EQ(d.read("out/mass.tab"), "the old masses\n");
  EXPECT_FALSE(std::filesystem::exists(d.dir / "out" / ".make-data.new"));
  EXPECT_FALSE(std::filesystem::exists(d.dir / "out" / "make-data.log"));
}

TEST(DataEvaluation, NearThresholdRowsComeFromTheReverseReactionByDetailedBalance) {
  // Excerpts of ENDF/B-VIII.1: T(p,n)3He MF=3 MT50 of p-001_H_003 (lin-lin, 1.025 to 2 MeV,
  // distributions made isotropic here) and the 3He(n,p)T standard MF=3 MT103 of std-002_He_003
  // (log-log; twelve of its points from 1e-5 eV to 1 MeV). With all spins 1/2, detailed
  // balance at equal invariant mass W is sigma(p,n) = sigma(n,p) p_n^2 / p_p^2, the centre-of-
  // mass momenta p^2 = (W^2 - (ma + mb)^2)(W^2 - (ma - mb)^2) / (4 W^2). The detailed-balance
  // values cross the proton evaluation between 1.4 MeV (1.2 % below it) and 1.6 MeV (1.9 %
  // above); that is the join, lower crossings there are none.
  TempDir d;
  const double mn = mass::n, mp = mass::p, mt = mass::t, mhe = mass::he3;
  d.write("mass.tab", tpn_masses);
  const std::vector<Point> np{{1e-5, 2.6745e5}, {1, 844.5301}, {10, 266.22},   {100, 83.357},
                              {1e3, 25.552},   {1e4, 7.3426}, {1e5, 1.8156},  {2e5, 1.2187},
                              {4e5, 0.98597},  {6e5, 0.91234}, {8e5, 0.85066}, {1e6, 0.83839}};
  const std::vector<Point> pn{{1.025e6, 0}, {1.2e6, 0.215}, {1.3e6, 0.246}, {1.4e6, 0.274},
                              {1.6e6, 0.328}, {1.8e6, 0.380}, {2.0e6, 0.432}};
  copy_fixture("he3np-excerpt.endf", "he3.endf");
  copy_fixture("tpn-excerpt.endf", "tpn.endf");
  ASSERT_EQ(run_converter("endf2leg --masses mass.tab 1,1,1,3,2,3 --reverse he3.endf 103 tpn.endf 50 t.leg").status, 0)
      << d.read("err.txt");
  auto p2 = [](double w2, double a, double b) { return (w2 - (a + b) * (a + b)) * (w2 - (a - b) * (a - b)) / (4 * w2); };
  // mb at proton energy e (MeV); thermal: the (n,p) cross section the thermal one times 1/v
  auto balance = [&](double e, bool thermal = false) {
    const double w2 = (mp + mt) * (mp + mt) + 2 * mt * e;
    const double en = (w2 - (mn + mhe) * (mn + mhe)) / (2 * mhe);
    const double barn = thermal ? tab_value(np, 5, 0.0253) * std::sqrt(0.0253 / (en * 1e6)) : tab_value(np, 5, en * 1e6);
    return 1000 * barn * p2(w2, mn, mhe) / p2(w2, mp, mt);
  };
  auto proton = [&](double e) { return 1000 * tab_value(pn, 2, e * 1e6); };
  const std::string log = d.read("out.txt");
  const std::string up_to = number_between(log, "detailed balance from he3.endf MT103 up to ", " MeV");
  ASSERT_FALSE(up_to.empty()) << log;
  const double join = std::stod(up_to);
  EXPECT_GT(join, 1.4);
  EXPECT_LT(join, 1.6);
  // No step at the join: both sources give the same cross section there.
  EXPECT_NEAR(balance(join) / proton(join), 1.0, 1e-3);
  const auto rows = row_sigmas(d.read("t.leg"));
  ASSERT_GT(rows.size(), 20u);
  EXPECT_EQ(rows[0].second, 0.0);  // the zero row at the threshold of the masses
  // The first row above the zero row is the lowest energy the table resolves, from which recipx
  // scales by 1/v: it carries the thermal value scaled by 1/v (1.87 eV neutrons here).
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto [e, s] = rows[i];
    const double want = e < join ? balance(e, i == 1) : proton(e);
    EXPECT_NEAR(s, want, 1e-4 * want + 1e-7) << e << " MeV";
  }
  // Between the rows, the programs' interpolation follows detailed balance within 0.5 % from
  // 1e-5 MeV above the threshold (10 eV neutrons) up to the join.
  for (double e = 1.018978 + 1e-5; e < join; e *= 1.013)
    EXPECT_NEAR(interpolated_sigma("t.leg", e), balance(e), 0.005 * balance(e)) << e << " MeV";
}

TEST(DataEvaluation, ShippedTablesInterpolateToTheEvaluationBetweenAndAtTheirRows) {
  // Integrated cross sections of ENDF/B-VIII.1 (MF=3 of the MT, lin-lin between its points),
  // recorded; where an energy lies between evaluated points the value is the lin-lin one.
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  struct Case {
    const char* table;
    double mev, mb;
    const char* source;
  } cases[] = {
      // (below 5.5 MeV lipn.leg follows the measurements: data_lipn_test.cpp)
      {"lipn.leg", 6.25, 174.5, "p-003_Li_007 MT50"},
      {"lipn.leg", 7.0, 121.0, "p-003_Li_007 MT50"},
      {"tpn.leg", 3.25, 547.5, "p-001_H_003 MT50"},
      {"tpn.leg", 11.0, 167.0, "p-001_H_003 MT50"},
      {"bea1.leg", 3.0, 55.983, "a-004_Be_009 MT51, 12C* 4.439 MeV"},
      {"bea1.leg", 5.5, 286.7, "a-004_Be_009 MT51"},
      {"bea2.leg", 4.148, 47.507, "a-004_Be_009 MT52, 12C* 7.654 MeV"},
      {"bea2.leg", 5.06, 51.5, "a-004_Be_009 MT52"},
      {"bepn.leg", 4.3, 156.0, "p-004_Be_009 MT50"},
      {"bepn.leg", 5.0, 116.0, "p-004_Be_009 MT50"},
      {"lidn.leg", 0.5, 43.72, "d-003_Li_006 MT50"},
      {"lidn.leg", 1.0, 68.961, "d-003_Li_006 MT50"},
      {"lidn.leg", 2.0, 55.429, "d-003_Li_006 MT50"},
  };
  TempDir d;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + ", " + c.source);
    d.write(c.table, source_file(std::string("data/") + c.table));
    EXPECT_NEAR(interpolated_sigma(c.table, c.mev), c.mb, 0.005 * c.mb) << c.mev << " MeV";
  }
}

TEST(DataEvaluation, LogShowsEveryTableWithinToleranceAndTheReadmeItsRows) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const std::string log = source_file("data/make-data.log");
  const std::string readme = source_file("data/README.md");
  int tables = 0;
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(SUITE_SOURCE_DIR) / "data")) {
    if (f.path().extension() != ".leg") continue;
    const std::string name = f.path().filename().string();
    SCOPED_TRACE(name);
    ++tables;
    const std::string check = line_from(log, "interpolation check of " + name + " at ");
    ASSERT_NE(check.find(" energies:"), std::string::npos) << check;
    const std::string worst = number_between(check, "; ", "% of the tolerance at most");
    ASSERT_FALSE(worst.empty()) << check;
    EXPECT_LE(std::stod(worst), 100.0);
    const std::string wrote = number_between(line_from(log, "wrote " + name + ": MT="), ", ", " rows");
    ASSERT_FALSE(wrote.empty());
    const int rows = std::stoi(wrote);
    EXPECT_EQ(static_cast<int>(lines_of(source_file("data/" + name)).size()), 1 + 2 * rows);
    // data/README.md lists the rows of every table (the tabulated-energy series steps by them).
    const std::string listed = number_between(readme, "| `" + name + "` | ", " |");
    ASSERT_FALSE(listed.empty()) << "no row count in data/README.md";
    EXPECT_EQ(std::stoi(listed), rows);
  }
  EXPECT_EQ(tables, 12);
}

TEST(DataEvaluation, SetupListsTheAddedChannelsAndTheYieldUnit) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const std::vector<std::string> l = lines_of(source_file("data/setyie.tab"));
  int nlist = 0;
  ASSERT_TRUE(read_fields(l.at(0), "(I6)", nlist));
  std::string text;
  for (int i = 1; i <= nlist + 1; ++i) {
    EXPECT_LE(l.at(static_cast<std::size_t>(i)).size(), 78u) << l[static_cast<std::size_t>(i)];
    text += l[static_cast<std::size_t>(i)] + "\n";
  }
  // A pC of singly charged ions: 1e-12 C / 1.602176634e-19 C = 6.2415e6 ions.
  EXPECT_NE(text.find("per pC of a singly charged beam, 6.2415e6 ions"), std::string::npos) << text;
  EXPECT_NE(text.find("He2+"), std::string::npos);
  // Every block by ID: tables, masses and the residual's excitation. IDs 1-13 keep what they
  // had; 14-18 are the added channels.
  struct Block {
    int id;
    const char *leg, *stp;
    int ap, at, zp, zt;
    double ex;
  } want[] = {
      {1, "tpn.leg", "tpn-t2.stp", 1, 3, 1, 1, 0},      {7, "lipn.leg", "lipn-li.stp", 1, 7, 1, 3, 0},
      {9, "lipx.leg", "lipn-li.stp", 1, 7, 1, 3, 0.4291}, {11, "bean.leg", "bean-be.stp", 4, 9, 2, 4, 0},
      {12, "ptn.leg", "ptn-h2.stp", 3, 1, 1, 1, 0},     {13, "pli.leg", "pli-h2.stp", 7, 1, 3, 1, 0},
      {14, "bea1.leg", "bean-be.stp", 4, 9, 2, 4, 4.439}, {15, "bea2.leg", "bean-be.stp", 4, 9, 2, 4, 7.654},
      {16, "bepn.leg", "bepn-be.stp", 1, 9, 1, 4, 0},   {17, "lidn.leg", "lidn-li.stp", 2, 6, 1, 3, 0},
      {18, "lidn.leg", "lidn-lif.stp", 2, 6, 1, 3, 0},
  };
  std::map<int, std::size_t> at_line;
  for (std::size_t i = static_cast<std::size_t>(nlist) + 2; i < l.size(); i += 4) {
    int id = 0;
    ASSERT_TRUE(read_fields(l[i], "(I5)", id));
    if (id == 1000) break;
    at_line[id] = i;
  }
  EXPECT_EQ(at_line.size(), 18u);
  for (const Block& b : want) {
    SCOPED_TRACE("ID " + std::to_string(b.id));
    ASSERT_TRUE(at_line.count(b.id));
    const std::size_t i = at_line[b.id];
    std::string leg, stp;
    int ap = 0, at = 0, zp = 0, zt = 0;
    double ex = -1;
    ASSERT_TRUE(read_fields(l[i + 1], "(8X,A10,1X,A12)", leg, stp));
    ASSERT_TRUE(read_fields(l[i + 2], "(5X,I6,3I4,F10.4)", ap, at, zp, zt, ex));
    EXPECT_EQ(trim_right(leg), b.leg);
    EXPECT_EQ(trim_right(stp), b.stp);
    EXPECT_EQ(ap, b.ap);
    EXPECT_EQ(at, b.at);
    EXPECT_EQ(zp, b.zp);
    EXPECT_EQ(zt, b.zt);
    EXPECT_EQ(ex, b.ex);
  }
}
