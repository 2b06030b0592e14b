// The shipped tables of data/: Q-values, Legendre rows, cross sections against Bosch-Hale,
// stopping powers against the Bethe formula (and PSTAR when the raw tables are at hand), setup
// tables that point at existing files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "common/io.h"

using namespace suite;

namespace {

// Absolute paths built from the source directory macro, so the tests find the tables whatever the
// working directory; the trailing slash lets a bare file name be appended.
const std::string data_dir = std::string(SUITE_SOURCE_DIR) + "/data/";
const std::string raw_dir = std::string(SUITE_SOURCE_DIR) + "/../shared/data/";

// A file that cannot be opened only records a failure here and yields an empty vector, so callers
// fetch the first line with at(0), which throws instead of reading out of bounds.
std::vector<std::string> lines_of_file(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> v;
  std::string l;
  while (read_record(in, l)) v.push_back(l);
  return v;
}

// Rest energies from mass.tab, keyed by (Z, A).
std::map<std::pair<int, int>, double> mass_table() {
  std::map<std::pair<int, int>, double> m;
  std::vector<std::string> l = lines_of_file(data_dir + "mass.tab");
  int edition = 0;
  EXPECT_TRUE(read_fields(l.at(0), "(I4)", edition));
  EXPECT_EQ(edition, 2020);
  for (std::size_t i = 1; i < l.size(); ++i) {
    int z = 0, a = 0;
    double j = 0, e = 0;
    EXPECT_TRUE(read_fields(l[i], "(I3,I3,F4.1,F14.7)", z, a, j, e)) << "mass.tab line " << i + 1;
    m[{z, a}] = e;
  }
  return m;
}

// The coefficients are normalised to sum to 1. Since P_l(1) = 1 for every l, s0 is the
// differential cross section at 0 degrees (mb/sr) and c[l] the relative weight of P_l.
struct LegRow {
  double e, s0;
  double c[18];
};
struct LegTable {
  double etmin, etmax, evlo, evhi;
  std::vector<LegRow> rows;
};

// After the header each energy takes two records of ten 8-column fields: energy, s0 and c[0] to
// c[7] on the first, c[8] to c[17] on the second. Only the first four header fields are kept.
LegTable read_leg(const std::string& name) {
  std::vector<std::string> l = lines_of_file(data_dir + name);
  LegTable t{};
  double d[10];
  EXPECT_TRUE(read_fields(l.at(0), "(10F8.0)", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9]));
  t.etmin = d[0];
  t.etmax = d[1];
  t.evlo = d[2];
  t.evhi = d[3];
  for (std::size_t i = 1; i + 1 < l.size(); i += 2) {
    LegRow r{};
    double v[20];
    EXPECT_TRUE(read_fields(l[i], "(10F8.0)", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]))
        << name << " line " << i + 1;
    EXPECT_TRUE(read_fields(l[i + 1], "(10F8.0)", v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17],
                            v[18], v[19]))
        << name << " line " << i + 2;
    r.e = v[0];
    r.s0 = v[1];
    for (int k = 0; k < 18; ++k) r.c[k] = v[k + 2];
    t.rows.push_back(r);
  }
  return t;
}

// Returns bare file names, in the unspecified order of the directory iterator; ext must include
// the dot.
std::vector<std::string> shipped(const std::string& ext) {
  std::vector<std::string> v;
  for (const auto& f : std::filesystem::directory_iterator(data_dir))
    if (f.path().extension() == ext) v.push_back(f.path().filename().string());
  return v;
}

}  // namespace

TEST(DataMassTable, QValuesOfTheSourceReactions) {
  auto m = mass_table();
  // Q = M1 + M2 - M3 - M4 with nuclear rest energies; reference values from the AME2020
  // mass excesses (the electrons cancel).
  struct Case {
    // p is the projectile, t the target and r the residual nucleus. The other product is the
    // neutron in every case, so it has no columns and is looked up as (0, 1). Masses and q are in
    // MeV.
    const char* name;
    int zp, ap, zt, at, zr, ar;
    double q;
  } cases[] = {
      {"T(p,n)3He", 1, 1, 1, 3, 2, 3, -0.763755},
      {"D(d,n)3He", 1, 2, 1, 2, 2, 3, 3.268909},
      {"T(d,n)4He", 1, 2, 1, 3, 2, 4, 17.589300},
      {"7Li(p,n)7Be", 1, 1, 3, 7, 4, 7, -1.644240},
  };
  for (const Case& c : cases) {
    const double q = m.at({c.zp, c.ap}) + m.at({c.zt, c.at}) - m.at({0, 1}) - m.at({c.zr, c.ar});
    EXPECT_NEAR(q, c.q, 2e-6) << c.name;
  }
}

TEST(DataLegendreTables, EveryRowSumsToOneAndEnergiesAscend) {
  std::vector<std::string> names = shipped(".leg");
  // Without this, an empty directory listing would pass with nothing checked.
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    LegTable t = read_leg(n);
    // Fatal, because front() and back() below need a non-empty table.
    ASSERT_GE(t.rows.size(), 4u) << n;
    EXPECT_EQ(t.etmin, t.rows.front().e) << n;
    EXPECT_EQ(t.etmax, t.rows.back().e) << n;
    EXPECT_LE(t.evlo, t.evhi) << n;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      double s = 0;
      for (double c : t.rows[i].c) s += c;
      EXPECT_NEAR(s, 1.0, 1e-5) << n << " row at " << t.rows[i].e << " MeV";
      // Only the first row may have no cross section: the threshold row of an endothermic
      // reaction (its place is checked in data_threshold_test.cpp).
      if (i == 0) EXPECT_GE(t.rows[i].s0, 0) << n;
      else EXPECT_GT(t.rows[i].s0, 0) << n << " row at " << t.rows[i].e << " MeV";
      if (i > 0) {
        EXPECT_GT(t.rows[i].e, t.rows[i - 1].e) << n;
      }
    }
  }
}

// Bosch-Hale: sigma = S(E) / (E exp(B_G / sqrt(E))) mb, E the centre-of-mass energy in keV.
static double bosch_hale(double e, double bg, const double a[5], const double b[4]) {
  // Both polynomials are in Horner form. With all b zero, as for D(d,n), den is 1 and S(E) is the
  // plain polynomial num.
  const double num = a[0] + e * (a[1] + e * (a[2] + e * (a[3] + e * a[4])));
  const double den = 1 + e * (b[0] + e * (b[1] + e * (b[2] + e * b[3])));
  return num / den / (e * std::exp(bg / std::sqrt(e)));
}

TEST(DataLegendreTables, IntegratedDdAndDtCrossSectionsFollowBoschHale) {
  auto m = mass_table();
  const double md = m.at({1, 2}), mt = m.at({1, 3});
  struct Case {
    // bg is in sqrt(keV), and ecm_max is the centre-of-mass energy in keV above which rows are not
    // compared.
    const char* table;
    double m_target, bg, a[5], b[4], ecm_max;
  } cases[] = {
      {"ddn.leg", md, 31.3970, {5.3701e4, 3.3027e2, -1.2706e-1, 2.9327e-5, -2.5151e-9}, {0, 0, 0, 0}, 4900},
      {"tdn.leg", mt, 34.3827, {6.927e4, 7.454e8, 2.050e6, 5.2002e4, 0}, {6.38e1, -9.95e-1, 6.981e-5, 1.728e-4}, 550},
  };
  for (const Case& c : cases) {
    LegTable t = read_leg(c.table);
    int checked = 0;
    for (const LegRow& r : t.rows) {
      // Table energies are deuteron beam energies in MeV. With equal masses in D(d,n), 1 MeV gives
      // 500 keV; for a tritium target the factor is about 0.6, so 0.1 MeV gives about 60 keV.
      const double ecm = 1000 * r.e * c.m_target / (md + c.m_target);  // keV, non-relativistic
      if (ecm < 0.5 || ecm > c.ecm_max) continue;
      const double sigma = 4 * M_PI * r.c[0] * r.s0;  // mb: the P0 term over the sphere
      EXPECT_NEAR(sigma / bosch_hale(ecm, c.bg, c.a, c.b), 1.0, 0.05) << c.table << " at " << r.e << " MeV";
      ++checked;
    }
    // Guards against the energy window skipping nearly every row and leaving the comparison empty.
    EXPECT_GT(checked, 20) << c.table;
  }
}

struct StopTable {
  std::vector<double> e, s;
};

// The count comes from a fixed-format first record; the list reader then continues on the same
// stream. All n energies precede all n stopping values, so the two loops must keep this order, and
// e[i] pairs with s[i].
static StopTable read_stop(const std::string& name) {
  std::ifstream in(data_dir + name);
  std::string first;
  EXPECT_TRUE(read_record(in, first)) << name;
  int n = 0;
  EXPECT_TRUE(read_fields(first, "(I8)", n)) << name;
  StopTable t;
  ListReader r(in, name);
  for (int i = 0; i < n; ++i) {
    double v = 0;
    EXPECT_EQ(r.next(v), ListReader::ok) << name;
    t.e.push_back(v);
  }
  for (int i = 0; i < n; ++i) {
    double v = 0;
    EXPECT_EQ(r.next(v), ListReader::ok) << name;
    t.s.push_back(v);
  }
  return t;
}

TEST(DataStoppingTables, CountsEnergiesAndValuesAreUsable) {
  for (const std::string& n : shipped(".stp")) {
    StopTable t = read_stop(n);
    EXPECT_GE(t.e.size(), 2u) << n;
    EXPECT_LE(t.e.size(), 100u) << n;
    for (std::size_t i = 0; i < t.e.size(); ++i) {
      EXPECT_GT(t.s[i], 0) << n;
      if (i > 0) {
        EXPECT_GT(t.e[i], t.e[i - 1]) << n;
      }
    }
  }
}

// Bethe formula for protons in hydrogen (I = 19.2 eV), MeV cm2/g; 5-25 MeV, where shell and
// density corrections are below a per cent.
static double bethe_hydrogen(double t_mev) {
  const double mp = 938.272, me = 0.51099895, k = 0.307075;
  // At 10 MeV gamma is 1.01066 and beta2 0.02098; tmax, the largest energy passed to an electron
  // in one collision, is then about 0.0219 MeV and the result about 101.9 MeV cm2/g.
  const double gamma = 1 + t_mev / mp, beta2 = 1 - 1 / (gamma * gamma);
  const double tmax = 2 * me * beta2 * gamma * gamma / (1 + 2 * gamma * me / mp + (me / mp) * (me / mp));
  // In MeV like the other energies, so that the argument of the logarithm is dimensionless.
  const double i = 19.2e-6;
  return k / 1.00794 / beta2 *
         (0.5 * std::log(2 * me * beta2 * gamma * gamma * tmax / (i * i)) - beta2);
}

TEST(DataStoppingTables, ProtonsInHydrogenFollowBetheInTheTableUnit) {
  // tpn-t2.stp: protons in tritium gas per T atom, table energy 2.9945 x beam energy,
  // S = 597.63 eps, eps in 1e-15 eV cm2 per atom = S[MeV cm2/g] * 1.00794 / N_A * 1e21.
  StopTable t = read_stop("tpn-t2.stp");
  int checked = 0;
  for (std::size_t i = 0; i < t.e.size(); ++i) {
    // Back to the proton beam energy: a table energy of 29.945 is 10 MeV.
    const double ep = t.e[i] / 2.9945;
    if (ep < 5 || ep > 25) continue;
    // The factor 1e21 is 1e6 eV per MeV times 1e15 for the unit of 1e-15 eV cm2. At 10 MeV, 101.9
    // MeV cm2/g becomes eps = 0.1706.
    const double eps = bethe_hydrogen(ep) * 1.00794 / 6.02214076e23 * 1e21;
    EXPECT_NEAR(t.s[i] / (597.63 * eps), 1.0, 0.015) << "at " << ep << " MeV";
    ++checked;
  }
  EXPECT_GT(checked, 3);
}

TEST(DataStoppingTables, ProtonsInHydrogenMatchPstarAtItsEnergies) {
  if (!std::filesystem::exists(raw_dir + "stopping/PSTAR.dat")) GTEST_SKIP() << "no raw PSTAR tables";
  std::vector<std::string> eng = lines_of_file(raw_dir + "stopping/pstarEng.dat");
  std::vector<std::string> pst = lines_of_file(raw_dir + "stopping/PSTAR.dat");
  // The stopping values follow the "#1:" line, one per line. The energy file starts with its
  // count, so energy line i belongs to line head + i.
  std::size_t head = 0;
  while (head < pst.size() && pst[head].rfind("#1:", 0) != 0) ++head;
  ASSERT_LT(head, pst.size());
  std::map<double, double> pstar;  // beam energy -> MeV cm2/g
  const int n = std::stoi(eng.at(0));
  for (int i = 1; i <= n; ++i) pstar[std::stod(eng.at(i))] = std::stod(pst.at(head + i));
  StopTable t = read_stop("tpn-t2.stp");
  for (std::size_t i = 0; i < t.e.size(); ++i) {
    const double ep = t.e[i] / 2.9945;
    // Dividing by 2.9945 can leave ep slightly above the PSTAR energy it came from, and a plain
    // lower_bound would then skip to the next one. Starting a little lower avoids this: for ep =
    // 10.000001 the search begins at 9.999991 and finds 10. The check below rejects a neighbour
    // that is merely the next higher energy.
    auto it = pstar.lower_bound(ep * (1 - 1e-6));
    ASSERT_TRUE(it != pstar.end() && std::fabs(it->first / ep - 1) < 1e-5) << "no PSTAR energy at " << ep;
    const double expect = 597.63 * it->second * 1.00794 / 6.02214076e23 * 1e21;
    EXPECT_NEAR(t.s[i] / expect, 1.0, 1e-6) << "at " << ep << " MeV";
  }
}

TEST(DataSetupTables, BlocksNameExistingTablesThatFitTheirFields) {
  for (const char* setup : {"setyie.tab", "setrec.tab"}) {
    std::vector<std::string> l = lines_of_file(data_dir + setup);
    int nlist = 0;
    ASSERT_TRUE(read_fields(l.at(0), "(I6)", nlist));
    std::map<std::string, std::string> leg_of_prefix;
    std::set<int> ids;
    // Index of the first block: the count line, nlist lines and one more line come before it. With
    // nlist = 5 these are indices 0 to 6, and blocks start at 7.
    std::size_t i = static_cast<std::size_t>(nlist) + 2;
    for (std::size_t k = 1; k < i; ++k) EXPECT_LE(l.at(k).size(), 78u) << setup << " line " << k + 1;
    bool ended = false;
    while (i < l.size()) {
      int id = 0;
      std::string text;
      ASSERT_TRUE(read_fields(l[i], "(I5,3X,A36)", id, text)) << setup << " line " << i + 1;
      if (id == 1000) {
        ended = true;
        break;
      }
      // Not a block, so step over this single line instead of four.
      if (id == 0) {
        ++i;
        continue;
      }
      EXPECT_TRUE(ids.insert(id).second) << setup << ": ID " << id << " twice";
      std::string leg, el;
      int ap = 0, at = 0, zp = 0, zt = 0;
      double ex = 0, elfac = 0;
      // The names occupy indices 8 to 17 and 19 to 30, which is why the checks below look at index
      // 18 and from index 31 on.
      ASSERT_TRUE(read_fields(l.at(i + 1), "(8X,A10,1X,A12)", leg, el));
      ASSERT_TRUE(read_fields(l.at(i + 2), "(5X,I6,I4,I4,I4,F10.4)", ap, at, zp, zt, ex));
      ASSERT_TRUE(read_fields(l.at(i + 3), "(8X,F7.5)", elfac));
      EXPECT_EQ(elfac, 1.0);
      // Padding blanks must go before the names are used as file paths.
      leg = trim_right(leg);
      el = trim_right(el);
      // The whole name must lie inside its field: the character after it is a blank.
      EXPECT_TRUE(l[i + 1].size() <= 18 || l[i + 1][18] == ' ') << setup << " ID " << id;
      EXPECT_TRUE(l[i + 1].size() <= 31 || l[i + 1].substr(31).find_first_not_of(' ') == std::string::npos);
      EXPECT_TRUE(std::filesystem::exists(data_dir + leg)) << leg;
      EXPECT_TRUE(std::filesystem::exists(data_dir + el)) << el;
      // Spectrum files are named after the first four characters of the Legendre table.
      auto [it, fresh] = leg_of_prefix.emplace(leg.substr(0, 4), leg);
      EXPECT_EQ(it->second, leg) << setup << ": " << leg << " and " << it->second << " share a prefix";
      EXPECT_GT(ap + at, 2);
      EXPECT_GE(ex, 0.0);
      i += 4;
    }
    // Running off the end of the file also leaves the loop, so the 1000 line has to be confirmed
    // separately.
    EXPECT_TRUE(ended) << setup << " has no end line";
  }
}
