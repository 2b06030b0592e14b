// 7Li(p,n)7Be on the shipped tables as users compare it: monoprod's 0-degree laboratory cross
// sections and integrated cross sections against the recommended values of H. Liskien and
// A. Paulsen, At. Data Nucl. Data Tables 15 (1975) 57 (LP), the 7Be* shape against Elbakr et al.,
// Nucl. Instr. Meth. 105 (1972) 519, the joins of the merged table, and the inverse entry
// H(7Li,n)7Be with its frame turned. The values are recorded here with their source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "harness.h"

using namespace suite;

namespace {

bool have_shipped_data() {
  return std::filesystem::exists(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / "setyie.tab");
}

// One energy of a monoprod listing with one angle: the beam energy, the integrated cross
// section, and of the angle line the laboratory cross section, the centre-of-mass angle and
// cross section.
struct Result {
  double e, sigma, lab, thcm, cm;
};

// monoprod on the shipped tables, entry id, every energy with the one angle (negative count:
// a centre-of-mass angle).
std::vector<Result> monoprod(const std::string& id, const std::vector<double>& energies, const std::string& angle,
                             bool cm = false) {
  std::string keys = id + "\n";
  for (double e : energies) keys += fstr("(F9.6)", e).substr(0, 9) + "\n\n" + (cm ? "-1" : "1") + "\n" + angle + "\n";
  keys += "\n";
  const RunResult r = run_program("monoprod", shipped_data(), keys, 60);
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.screen.find("ERROR"), std::string::npos) << r.screen;
  std::vector<Result> out;
  const std::vector<std::string> l = lines_of(r.files.at("for002.dat"));
  const std::string head = " INCIDENT LAB ENERGY";
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (l[i].rfind(head, 0) != 0) continue;
    Result x{};
    x.e = std::stod(l[i].substr(head.size(), 12));
    x.sigma = std::stod(l[i].substr(l[i].find("= ") + 2));
    // the angle line: the first line after the heading "SECTION ... SECTION" that has numbers
    std::size_t k = i + 1;
    while (k < l.size() && l[k].find("SECTION") == std::string::npos) ++k;
    k += 2;
    if (k >= l.size()) break;
    std::istringstream line(l[k]);
    double thlab = 0, elab = 0;
    line >> thlab >> x.lab >> elab >> x.thcm >> x.cm;
    out.push_back(x);
  }
  EXPECT_EQ(out.size(), energies.size());
  return out;
}

// LP, ground state: laboratory 0-degree cross section (mb/sr, section D) and integrated cross
// section (mb, section B, 0 where LP give none) from 1.95 to 5.40 MeV. Left out: 4.70 MeV (27.8)
// and 5.00 MeV (39.9), which break the run of their neighbours (transcription errors).
struct Lp {
  double e, d0, b;
};
const Lp kLp[] = {
    {1.95, 58.8, 269}, {2.00, 37.8, 269}, {2.05, 27.2, 275}, {2.15, 44.6, 392}, {2.20, 88.5, 478},
    {2.25, 145, 582},  {2.30, 149, 498},  {2.35, 124, 413},  {2.40, 104, 342},  {2.45, 89.3, 310},
    {2.50, 78.7, 292}, {2.60, 65.6, 277}, {2.70, 57.2, 265}, {2.80, 53.5, 0},   {2.90, 50.9, 0},
    {3.00, 48.8, 0},   {3.10, 47.1, 0},   {3.20, 45.7, 0},   {3.30, 44.4, 0},   {3.40, 43.2, 0},
    {3.50, 42.1, 0},   {3.60, 41.1, 0},   {3.70, 40.3, 0},   {3.80, 39.6, 0},   {3.90, 38.8, 0},
    {4.00, 38.3, 0},   {4.10, 38.7, 0},   {4.20, 40.1, 0},   {4.30, 42.6, 0},   {4.40, 45.6, 0},
    {4.50, 48.9, 0},   {4.60, 52.8, 0},   {4.80, 62.8, 0},   {4.90, 67.3, 0},   {5.10, 67.8, 0},
    {5.20, 63.5, 0},   {5.30, 58.9, 0},   {5.40, 55.5, 0},
};

std::vector<double> lp_energies(double lo, double hi) {
  std::vector<double> e;
  for (const Lp& p : kLp)
    if (p.e >= lo - 1e-9 && p.e <= hi + 1e-9) e.push_back(p.e);
  return e;
}

// Energies from lo to hi in steps of de (MeV).
std::vector<double> steps(double lo, double hi, double de) {
  std::vector<double> e;
  for (int i = 0; lo + i * de <= hi + 1e-9; ++i) e.push_back(lo + i * de);
  return e;
}

}  // namespace

// Lithium metal (ID 7) and LiF (ID 8) share the table: from 1.95 to 2.70 MeV the 0-degree value
// within 5 % of LP's and the integrated one within 10 % of theirs; from 2.80 to 5.20 MeV within
// 10 % of LP's 0-degree values (the tables carry them to 0.3 %; the old evaluation-only tables
// were off by factors 0.33 to 1.9 here).
TEST(DataLipn, ZeroDegreesAndIntegratedAsRecommended) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const std::vector<double> es = lp_energies(1.95, 5.40);
  for (const char* id : {"7", "8"}) {
    SCOPED_TRACE(std::string("ID ") + id);
    const std::vector<Result> r = monoprod(id, es, "0");
    ASSERT_EQ(r.size(), es.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      const Lp& p = *std::find_if(std::begin(kLp), std::end(kLp), [&](const Lp& q) { return q.e == es[i]; });
      SCOPED_TRACE(p.e);
      EXPECT_NEAR(r[i].e, p.e, 1e-6);
      if (p.e <= 2.70 + 1e-9) {
        EXPECT_NEAR(r[i].lab / p.d0, 1.0, 0.05);
        EXPECT_NEAR(r[i].sigma / p.b, 1.0, 0.10);
      } else if (p.e <= 5.20 + 1e-9) {
        EXPECT_NEAR(r[i].lab / p.d0, 1.0, 0.10);
      }
      // What the tables are made to give: within 1 % throughout.
      EXPECT_NEAR(r[i].lab / p.d0, 1.0, 0.01);
    }
  }
}

// Between two of LP's energies the 0-degree value stays between the values at those two
// energies (within 0.25 %, the tables' own tolerance at 0 degrees there); at the joins
// (detailed balance into LP below 1.95 MeV, LP's shape into Burke's above 2.70, Elbakr's into
// the evaluation above 5.40) it changes by at most 2 % from one keV to the next.
TEST(DataLipn, NoOvershootBetweenTheRecommendedValuesAndNoStepAtTheJoins) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const std::vector<double> es = steps(1.93, 5.52, 0.001);
  const std::vector<Result> r = monoprod("7", es, "0");
  ASSERT_EQ(r.size(), es.size());
  std::map<long, double> lab;  // by keV
  for (const Result& x : r) lab[std::lround(x.e * 1000)] = x.lab;
  const std::vector<double> lp = lp_energies(1.95, 5.40);
  for (std::size_t i = 0; i + 1 < lp.size(); ++i) {
    const long a = std::lround(lp[i] * 1000), b = std::lround(lp[i + 1] * 1000);
    const double lo = std::min(lab.at(a), lab.at(b)), hi = std::max(lab.at(a), lab.at(b));
    for (long k = a + 1; k < b; ++k) {
      EXPECT_LE(lab.at(k), hi * 1.0025) << k << " keV, between " << a << " and " << b;
      EXPECT_GE(lab.at(k), lo * 0.9975) << k << " keV, between " << a << " and " << b;
    }
  }
  for (const auto& [from, to] : {std::pair<long, long>{1930, 2000}, {2600, 2900}, {5380, 5520}})
    for (long k = from; k < to; ++k)
      EXPECT_NEAR(lab.at(k + 1) / lab.at(k), 1.0, 0.02) << k << " to " << k + 1 << " keV";
}

// H(7Li,n)7Be (ID 13, table in the proton energies of 7Li(p,n)7Be) at the same invariant mass,
// T(7Li) = T(p) m(7Li)/m(p): the same centre-of-mass cross sections, the frame turned (the
// neutron's centre-of-mass 0 degrees in the proton frame is 180 degrees in the 7Li frame).
TEST(DataLipn, InverseEntryGivesTheSameCrossSectionsWithTheFrameTurned) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  // Rest energies of mass.tab (AME2020 nuclear masses, mkmass)
  double mp = 0, mli = 0;
  for (const std::string& l : lines_of(source_file("data/mass.tab"))) {
    int z = 0, a = 0;
    double j = 0, m = 0;
    if (!read_fields(l, "(I3,I3,F4.1,F14.7)", z, a, j, m)) continue;
    if (z == 1 && a == 1) mp = m;
    if (z == 3 && a == 7) mli = m;
  }
  ASSERT_GT(mp, 0);
  ASSERT_GT(mli, 0);
  const std::vector<double> ep = {1.95, 2.05, 2.25, 2.5, 2.7, 3.0, 4.0, 5.0, 5.4, 6.0};
  std::vector<double> eli;
  for (double e : ep) eli.push_back(e * mli / mp);
  for (const auto& [normal, turned] : {std::pair<const char*, const char*>{"0", "180"}, {"90", "90"}, {"180", "0"}}) {
    SCOPED_TRACE(std::string("CM angle ") + normal);
    const std::vector<Result> a = monoprod("7", ep, normal, true), b = monoprod("13", eli, turned, true);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].thcm, std::stod(normal));
      EXPECT_EQ(b[i].thcm, std::stod(turned));
      EXPECT_NEAR(b[i].cm, a[i].cm, 0.0015 + 2e-5 * a[i].cm) << ep[i] << " MeV protons";  // F10.3
      EXPECT_NEAR(b[i].sigma, a[i].sigma, 2e-5 * a[i].sigma) << ep[i] << " MeV protons";
    }
  }
}

// 7Be* (IDs 9 and 10): the shape at 0 degrees, 4 pi sigma_cm(0) / sigma, within 10 % of Elbakr's
// (section T of the measurements, dsigma/dOmega_cm = sum A_l P_l: the shape is sum A_l / A0);
// the evaluation alone gave 1.68 at 3.2 MeV.
TEST(DataLipn, ExcitedStateShapeAsMeasured) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  struct T {
    double e, a0, a1, a2, a3;
  };
  const T kElbakr[] = {{3.2, 4.25, -0.90, -0.70, -0.20}, {3.4, 4.26, -1.10, -0.50, -0.20}, {3.6, 3.79, -1.20, 0.20, 0.00},
                       {3.8, 3.70, -1.30, 0.60, -0.20},  {4.0, 3.20, -1.20, 0.70, -0.20},  {4.2, 3.13, -1.30, 1.10, -0.50},
                       {4.4, 2.96, -1.30, 1.10, -0.50},  {4.6, 2.88, -1.40, 1.30, -0.50},  {4.8, 2.89, -1.30, 1.40, -0.80},
                       {5.0, 2.76, -1.20, 1.50, -0.90},  {5.2, 2.91, -0.80, 1.60, -1.10},  {5.4, 2.28, 0.10, 1.00, -0.70}};
  std::vector<double> es;
  for (const T& t : kElbakr) es.push_back(t.e);
  for (const char* id : {"9", "10"}) {
    SCOPED_TRACE(std::string("ID ") + id);
    const std::vector<Result> r = monoprod(id, es, "0", true);
    ASSERT_EQ(r.size(), es.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      const T& t = kElbakr[i];
      const double shape = 4 * std::numbers::pi * r[i].cm / r[i].sigma;
      EXPECT_NEAR(shape / ((t.a0 + t.a1 + t.a2 + t.a3) / t.a0), 1.0, 0.10) << t.e << " MeV";
    }
  }
}
