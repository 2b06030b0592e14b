// Endothermic Legendre tables near their threshold: the zero row sits at the threshold of the
// shipped masses, the rows above it follow the s-wave law sigma ~ sqrt(E - E_thr) or come from
// the reverse reaction, and the reciprocal (n,p) cross sections computed from them by recipx
// fall as 1/v and follow the neutron evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/records.h"
#include "harness.h"
#include "tests/data_fixture.h"
#include "run/run.h"
#include "tests/capture.h"
#include "tests/converters.h"
#include "tests/kinematics_closed_form.h"
#include "tests/masses.h"

using namespace suite;

namespace {

struct Row {
  double e, s0;
  std::vector<double> c;
};

std::vector<Row> leg_rows(const std::string& text) {
  std::vector<std::string> l = lines_of(text);
  std::vector<Row> rows;
  for (std::size_t i = 1; i + 1 < l.size(); i += 2) {
    double v[20];
    EXPECT_TRUE(read_fields(l[i], "(10F8.0)", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]));
    EXPECT_TRUE(read_fields(l[i + 1], "(10F8.0)", v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19]));
    rows.push_back({v[0], v[1], std::vector<double>(v + 2, v + 20)});
  }
  return rows;
}

std::map<std::pair<int, int>, double> masses(const std::string& text) {
  std::map<std::pair<int, int>, double> m;
  std::vector<std::string> l = lines_of(text);
  for (std::size_t i = 1; i < l.size(); ++i) {
    int z = 0, a = 0;
    double j = 0, e = 0;
    if (read_fields(l[i], "(I3,I3,F4.1,F14.7)", z, a, j, e)) m[{z, a}] = e;
  }
  return m;
}

// Closed form: the laboratory energy at which the invariant mass reaches m3 + m4.
double threshold(double m1, double m2, double m3, double m4) {
  return static_cast<double>(cf::threshold({m1, m2, m3, m4}));
}

// Rows from the zero row up to (not including) the anchor must have an integrated cross section
// (4 pi s0 c0) of k sqrt(E - E_thr) with one k, and carry the anchor's normalised coefficients
// (same_shape) or, where the shape goes from isotropic at the threshold to a measured one, be
// isotropic within 1e-3 there. The anchor is the last row of that law; rows are compared with
// the written precision (s0 to 5 digits, c0 to 5e-6, energies to 1e-6 MeV).
void expect_sqrt_law(const std::vector<Row>& rows, double e_thr, std::size_t anchor, const std::string& what,
                     bool same_shape = true) {
  SCOPED_TRACE(what);
  ASSERT_LT(anchor, rows.size());
  const double k = rows[anchor].s0 * rows[anchor].c[0] / std::sqrt(rows[anchor].e - e_thr);
  EXPECT_EQ(rows[0].s0, 0.0);
  for (std::size_t i = 1; i < anchor; ++i) {
    const double d = rows[i].e - e_thr;
    ASSERT_GT(d, 0) << rows[i].e;
    // 5e-7 MeV of rounding in the written energy, 5e-5 relative in s0 and c0
    const double tol = k * std::sqrt(d) * (1e-4 + 0.5 * 5e-7 / d);
    EXPECT_NEAR(rows[i].s0 * rows[i].c[0], k * std::sqrt(d), tol) << "row at " << rows[i].e;
    for (std::size_t l = 0; l < 18; ++l) {
      if (same_shape)
        EXPECT_EQ(rows[i].c[l], rows[anchor].c[l]) << rows[i].e << " c" << l;
      else
        EXPECT_NEAR(rows[i].c[l], l == 0 ? 1.0 : 0.0, 1e-3) << rows[i].e << " c" << l;
    }
  }
}

bool have_shipped_data() {
  return std::filesystem::exists(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / "setrec.tab");
}

}  // namespace

TEST(DataThreshold, ConverterStartsAnEndothermicTableAtTheThresholdOfTheMasses) {
  TempDir d;
  // T(p,n)3He masses: threshold 1.0189781 MeV (closed form below). The evaluation has its zero
  // at 1.0 MeV, below it (dropped), and its first cross section at 2 MeV, the anchor.
  d.write("mass.tab", tpn_masses);
  copy_fixture("tabulated-mu-endothermic.endf", "f.endf");
  ASSERT_EQ(run_converter("endf2leg --masses mass.tab 1,1,1,3,2,3 f.endf 50 f.leg").status, 0) << d.read("err.txt");
  const std::string t = d.read("f.leg");
  const double e_thr = threshold(mass::p, mass::t, mass::n, mass::he3);
  EXPECT_NEAR(e_thr, 1.0189781, 1e-7);
  // The zero row: the threshold rounded up to the 1e-6 MeV the columns hold (still below the
  // lowest energy the programs evaluate, threshold + 1e-6 MeV).
  EXPECT_EQ(t.substr(0, 8), "1.018979");
  std::vector<Row> rows = leg_rows(t);
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[0].e, 1.018979);
  std::size_t anchor = 0;
  while (anchor < rows.size() && rows[anchor].e < 2.0) ++anchor;
  ASSERT_LT(anchor, rows.size());
  EXPECT_EQ(rows[anchor].e, 2.0);
  // At 2 MeV, halfway between f = (1 + mu)/2 and isotropic (lin-lin): by hand c0 = 1/1.5,
  // s0 = 100 mb / (4 pi) x 1.5 = 11.9366 mb/sr.
  EXPECT_NEAR(rows[anchor].s0, 11.9366, 1e-4);
  EXPECT_GE(anchor, 6u);  // a handful of rows of the law between threshold and anchor
  expect_sqrt_law(rows, e_thr, anchor, "fixture");
  EXPECT_NE(d.read("out.txt").find("zero row at 1.018979"), std::string::npos) << d.read("out.txt");
}

TEST(DataThreshold, ShippedEndothermicTablesStartAtTheMassThreshold) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  auto m = masses(source_file("data/mass.tab"));
  const double mp = m.at({1, 1}), mn = m.at({0, 1}), mt = m.at({1, 3}), mhe = m.at({2, 3});
  const double mli = m.at({3, 7}), mbe = m.at({4, 7}), mbe9 = m.at({4, 9}), mb9 = m.at({5, 9});
  const double ma = m.at({2, 4}), mc = m.at({6, 12});
  // swave: rows of the s-wave law up to the first evaluated cross section. The others take
  // their near-threshold rows from the reverse reaction by detailed balance (checked against
  // the evaluations in data_evaluation_test.cpp).
  struct Case {
    const char* file;
    double m1, m2, m3, m4;
    bool inverse, swave;
  } cases[] = {
      {"tpn.leg", mp, mt, mn, mhe, false, false},          {"ptn.leg", mp, mt, mn, mhe, true, false},
      {"lipn.leg", mp, mli, mn, mbe, false, false},        {"pli.leg", mp, mli, mn, mbe, true, false},
      {"lipx.leg", mp, mli, mn, mbe + 0.4291, false, true}, {"bea2.leg", ma, mbe9, mn, mc + 7.654, false, true},
      {"bepn.leg", mp, mbe9, mn, mb9, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<Row> rows = leg_rows(source_file(std::string("data/") + c.file));
    ASSERT_GE(rows.size(), 10u);
    const double e_thr = threshold(c.m1, c.m2, c.m3, c.m4);
    // Within one unit of the last column of the threshold, rounded up where the programs allow:
    // the programs' own threshold search (with its offsets; for the inverse entries the beam
    // threshold of the inverse reaction, times m1/m2 into the proton energies of the table)
    // gives the lowest energy at which they enter the table.
    EXPECT_LE(std::fabs(rows[0].e - e_thr), 1e-6 + 1e-12);
    reset_state();
    blank.degrad = std::atan(1.0) / 45;
    blank.amass(1) = c.inverse ? c.m2 : c.m1;
    blank.amass(2) = c.inverse ? c.m1 : c.m2;
    blank.amass(3) = c.m3;
    blank.amass(4) = c.m4;
    allgdt.q_value = blank.amass(1) + blank.amass(2) - blank.amass(3) - blank.amass(4);
    const int irecip = 0, iinv = c.inverse ? 1 : 0;
    reatyp(irecip, iinv);
    const double lowest = c.inverse ? allgdt.ethr * c.m1 / c.m2 : allgdt.ethr;
    EXPECT_LE(rows[0].e, lowest);
    // Rounded up unless that would pass the programs' lowest energy.
    if (std::ceil(e_thr * 1e6) / 1e6 <= lowest) {
      EXPECT_GE(rows[0].e, e_thr - 1e-12);
    }
    EXPECT_EQ(rows[0].s0, 0.0);
    if (!c.swave) continue;
    // The s-wave law up to the first row whose coefficients differ or whose s0 leaves the law:
    // at least through every row within 1e-4 MeV of the threshold.
    std::size_t anchor = 1;
    while (anchor + 1 < rows.size() && rows[anchor + 1].e - e_thr < 1e-4) ++anchor;
    ++anchor;
    // lipx.leg: the measured 7Be* shape, isotropic at the threshold.
    expect_sqrt_law(rows, e_thr, anchor, c.file, std::string(c.file) != "lipx.leg");
    EXPECT_GE(anchor, 6u);
  }
}

namespace {

// Integrated cross section (mb) of each energy of a recipx run with one angle of 0 degrees.
std::vector<double> recipx_sigmas(const std::string& id, const std::vector<std::string>& energies,
                                  std::string& screen) {
  std::map<std::string, std::string> files;
  for (const char* n : {"setrec.tab", "mass.tab", "tpn.leg", "lipn.leg", "tpn-t2.stp", "lipn-li.stp"})
    files[n] = source_file(std::string("data/") + n);
  std::string keys = id + "\n";
  for (const std::string& e : energies) keys += e + "\n1\n0\n";
  keys += "\n";
  RunResult r = run_program("recipx", files, keys);
  EXPECT_EQ(r.status, 0) << r.screen;
  screen = r.screen;
  std::vector<double> s;
  // The number after each "INTEGR. CROSS SECTION:" of the listing.
  const std::string key = "INTEGR. CROSS SECTION:";
  const std::string& listing = r.files["for002.dat"];
  for (std::size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at)) {
    at = listing.find_first_not_of(" \t\n", at + key.size());
    const std::size_t end = listing.find_first_not_of("-+0123456789.E", at);
    if (at != std::string::npos && end != at) s.push_back(std::stod(listing.substr(at, end - at)));
  }
  return s;
}

}  // namespace

TEST(DataThreshold, ReciprocalNpCrossSectionsFallAsOneOverV) {
  // Near threshold sigma(n,p) = sigma(p,n) (p_p/p_n)^2 g with sigma(p,n) ~ p_n: 1/v. From 1e-5 eV
  // (scaled by 1/v from the lowest energy the tables resolve, 1.87 eV for 3He(n,p)T and 1.15 eV
  // for 7Be(n,p)7Li) up to 1 keV, every step up in energy must give a smaller cross section.
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  for (const char* id : {"1", "4"}) {
    SCOPED_TRACE(std::string("recipx ID ") + id);
    std::vector<std::string> energies;
    for (double e = 1e-11; e <= 1e-3; e *= 1.3) energies.push_back(fstr("(1PE12.5)", e).substr(0, 12));
    std::string screen;
    std::vector<double> s = recipx_sigmas(id, energies, screen);
    ASSERT_EQ(s.size(), energies.size()) << screen;
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_LT(s[i], s[i - 1]) << energies[i];
    EXPECT_EQ(screen.find("out of range"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Interpolation ERROR"), std::string::npos) << screen;
  }
}

TEST(DataThreshold, ReciprocalNpCrossSectionsFollowTheNeutronEvaluations) {
  // recipx on the shipped tables against the reverse evaluations themselves (recorded values,
  // MF=3 with the files' own interpolation laws):
  //   3He(n,p)T: ENDF/B-VIII.1 standards std-002_He_003, MT103 (log-log); within 3 % from 10 eV
  //   to 50 keV, where the near-threshold rows come from it, and within 6 % up to 5 MeV, where
  //   the table follows the proton evaluation p-001_H_003 (the two differ by up to 5 %).
  //   7Be(n,p0)7Li: ENDF/B-VIII.1 n-004_Be_007, MT600 (lin-lin between its points); within 10 %
  //   from 10 eV to 100 keV (above 63 keV the table follows p-003_Li_007, 6 % apart at 100 keV).
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  struct Case {
    const char* id;
    const char* mev;
    double barn, tol;
  } cases[] = {
      {"1", "0.00001", 266.22, 0.03},  {"1", "0.0001", 83.357, 0.03}, {"1", "0.001", 25.552, 0.03},
      {"1", "0.01", 7.3426, 0.03},     {"1", "0.05", 2.810, 0.03},    {"1", "1.0", 0.83839, 0.06},
      {"1", "2.0", 0.83298, 0.06},     {"1", "5.0", 0.3720, 0.06},    {"4", "0.00001", 1792.70, 0.10},
      {"4", "0.0001", 547.145, 0.10},  {"4", "0.001", 156.724, 0.10}, {"4", "0.01", 36.9853, 0.10},
      {"4", "0.1", 5.75935, 0.10},
  };
  for (const std::string id : {"1", "4"}) {
    std::vector<std::string> energies;
    std::vector<const Case*> of_id;
    for (const Case& c : cases)
      if (c.id == id) {
        energies.push_back(c.mev);
        of_id.push_back(&c);
      }
    std::string screen;
    std::vector<double> s = recipx_sigmas(id, energies, screen);
    ASSERT_EQ(s.size(), energies.size()) << screen;
    for (std::size_t i = 0; i < s.size(); ++i)
      EXPECT_NEAR(s[i] / (1000 * of_id[i]->barn), 1.0, of_id[i]->tol) << "recipx ID " << id << " at " << energies[i] << " MeV";
  }
}

TEST(DataThreshold, ReciprocalNpCrossSectionsDownToThermalEnergies) {
  // Below the lowest energy the table resolves, recipx scales by 1/v from there and says so in
  // one screen line per energy. Recorded values of the evaluations, MF=3 with their own
  // interpolation laws (barn):
  //   3He(n,p)T, ENDF/B-VIII.1 standards std-002_He_003 MT103 (log-log): 5316 at 0.0253 eV (its
  //   point), 2673.3 at 0.1 eV (its point), 1194.70 at 0.5 eV, 844.530 at 1 eV (its point),
  //   689.172 at 1.5 eV, 267450 at 1e-5 eV (its point);
  //   7Be(n,p0)7Li, ENDF/B-VIII.1 n-004_Be_007 MT600 (lin-lin): 36553.2, 18067.2, 8266.17,
  //   5781.82, 4846.01 at the same energies, 1807931 at 1e-5 eV.
  // Within 2 % (7Be(n,p): its points wiggle about 1/v by up to 2 % below 2 eV).
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  struct Case {
    const char* id;
    double ev, barn;
  } cases[] = {
      {"1", 1e-5, 267450},   {"1", 0.0253, 5316.0},  {"1", 0.1, 2673.3},   {"1", 0.5, 1194.70},
      {"1", 1.0, 844.530},   {"1", 1.5, 689.172},    {"4", 1e-5, 1807931}, {"4", 0.0253, 36553.2},
      {"4", 0.1, 18067.2},   {"4", 0.5, 8266.17},    {"4", 1.0, 5781.82},  {"4", 1.5, 4846.01},
  };
  // The lowest energy each table resolves: the neutron energy of its first row above the zero row.
  const std::map<std::string, double> e_r = {{"1", 1.867}, {"4", 1.150}};
  for (const std::string id : {"1", "4"}) {
    SCOPED_TRACE("recipx ID " + id);
    std::vector<std::string> energies;
    std::vector<const Case*> of_id;
    for (const Case& c : cases)
      if (c.id == id) {
        energies.push_back(fstr("(1PE12.5)", c.ev * 1e-6).substr(0, 12));
        of_id.push_back(&c);
      }
    std::string screen;
    std::vector<double> s = recipx_sigmas(id, energies, screen);
    ASSERT_EQ(s.size(), energies.size()) << screen;
    std::size_t scaled = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const Case& c = *of_id[i];
      EXPECT_NEAR(s[i] / (1000 * c.barn), 1.0, 0.02) << c.ev << " eV";
      const std::string line = fstr("(' 1/v from the lowest resolved energy Er=',1PE10.3,' eV to E=',E10.3,' eV')",
                                    e_r.at(id), c.ev);
      const bool below = c.ev < e_r.at(id);
      EXPECT_EQ(screen.find(line) != std::string::npos, below) << line << screen;
      scaled += below;
    }
    // one line per energy below E_r, no more
    std::size_t lines = 0;
    for (std::size_t at = screen.find(" 1/v from"); at != std::string::npos; at = screen.find(" 1/v from", at + 1)) ++lines;
    EXPECT_EQ(lines, scaled);
    EXPECT_EQ(screen.find("out of range"), std::string::npos) << screen;
  }
}
