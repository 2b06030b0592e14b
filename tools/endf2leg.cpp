// endf2leg: a Legendre coefficient table from one reaction (MT) of an ENDF-6 file.
//
// Input: MF=3 (cross section) and MF=6 LAW=2 (centre-of-mass angular distribution of the
// neutron, LANG=0 Legendre coefficients or LANG=12 tabulated in mu) of the same MT.
// Output: the table the programs read with 10F8.0 records: a header (lowest and highest
// energy, validity range) and per energy one row of two records: E (MeV), the 0-degree
// cross section s0 (mb/sr), the normalised coefficients c0..c17 (a_l = c_l * s0 mb/sr, so
// that dsigma/dOmega = sum a_l P_l(cos theta)).
//
// With the file's distribution f(mu) = sum_l (2l+1)/2 b_l P_l(mu), integral 1, and
// dsigma/dOmega = sigma(E)/(2 pi) f(mu), the absolute coefficients are
// a_l = sigma(E) (2l+1) b_l / (4 pi). The series is cut after l = 17, and s0 is the 0-degree
// value of the kept series, s0 = sum a_l, so the written c_l add up to 1. A tabulated
// distribution is projected exactly (Gauss-Legendre on each linear piece) onto P0..P17.
//
// The rows start at the evaluated energies; then the programs' own interpolation in energy
// (readtb_rows and legint of xsdata/) is replayed on the rows as written, and rows are added
// where it strays from the evaluation, until it passes at every energy checked. Near the
// threshold of an endothermic reaction the cross section may come from the reverse reaction by
// detailed balance (--reverse); 7Li(p,n)7Be and 7Be* may take the measured angular distributions
// (--measured). The table is written only once it passes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "common/program.h"
#include "common/records.h"
#include "run/run.h"
#include "xsdata/xsdata.h"

using namespace suite;

namespace {

constexpr int kLmax = 17;  // orders 0..17 are kept
// A row carries (writes even where it is 0) every order that reaches this share of the 0-degree
// value in one of the rows whose window it may end (see replay_interpolation).
constexpr double kCarried = 1e-4;
constexpr double kPi = 3.14159265358979323846;

const char* const kUsage =
    "usage: endf2leg [options] ENDF-FILE MT OUT-FILE\n"
    "  Makes the Legendre coefficient table of reaction MT (MF=3 cross section, MF=6 LAW=2\n"
    "  centre-of-mass neutron angular distribution) of an ENDF-6 file.\n"
    "options:\n"
    "  --emin E, --emax E   energy range of the table in MeV (default: the whole evaluation)\n"
    "  --valid LO HI        validity range written into the header, MeV; inside the table it\n"
    "                       splits it into segments (rows at LO-0.0001, LO, HI, HI+0.0001 are\n"
    "                       added). Default: the whole table is valid\n"
    "  --title TEXT         text written after column 80 of the header (not read by the programs)\n"
    "  --masses FILE ZP,AP,ZT,AT,ZR,AR[,EX]\n"
    "                       mass table (mkmass layout) and the reaction projectile + target ->\n"
    "                       neutron + residual (excitation EX MeV); for an endothermic reaction\n"
    "                       the table starts with a zero row at the threshold of these masses,\n"
    "                       followed by rows of the s-wave law sigma ~ sqrt(E - E_thr) up to the\n"
    "                       first evaluated energy with a cross section (or, with --reverse, by\n"
    "                       rows of the reverse reaction)\n"
    "  --reverse FILE MT    near the threshold of an endothermic reaction, the cross section by\n"
    "                       detailed balance from reaction MT (MF=3, neutron energies in eV) of\n"
    "                       FILE, the reverse reaction neutron + residual -> projectile + target,\n"
    "                       up to the energy where the two evaluations agree best\n"
    "  --inverse            the table serves the inverse-kinematics entry (beam and target\n"
    "                       exchanged; energies stay those of the normal reaction)\n"
    "  --measured LP EXFOR  7Li(p,n)7Be (MT50) and 7Li(p,n)7Be* (MT51) with the measured angular\n"
    "                       distributions: LP the Liskien-Paulsen recommendation (sections A, B,\n"
    "                       D), EXFOR the measurements (sections R, S, T); see data/README.md\n"
    "Rows are made at every energy of MF=3 and MF=6 in the range (rows closer than the energy\n"
    "field resolves are dropped), then the programs' interpolation in energy is replayed and rows\n"
    "are added until it follows the evaluation: integrated cross section within 0.5 % (or 0.1 %\n"
    "of the largest), 0, 90 and 180 degrees within 1 % of their largest value. A table that cannot\n"
    "meet this is not written. Per tabulated distribution the deviation of the 18-order series\n"
    "from the tabulated f(mu) is reported; the last lines sum up the check and what was written.\n";

std::string g_file;

[[noreturn]] void fail(int line, const std::string& what) {
  std::cerr << "endf2leg: " << g_file;
  if (line > 0) std::cerr << " line " << line;
  std::cerr << ": " << what << "\n";
  std::exit(1);
}

// One section (MF, MT) of the file, records with their line numbers.
struct Section {
  std::vector<std::string> text;
  std::vector<int> line_no;
  std::size_t next = 0;
  int mf = 0;

  int here() const { return next < line_no.size() ? line_no[next] : (line_no.empty() ? 0 : line_no.back()); }
  const std::string& take() {
    if (next >= text.size()) fail(here(), "MF=" + std::to_string(mf) + " section ends too early");
    return text[next++];
  }
};

std::string field_of(const std::string& rec, int k) {
  std::string f = rec.size() > static_cast<std::size_t>(11 * k) ? rec.substr(11 * k, 11) : "";
  return f;
}

double real_field(const std::string& rec, int k, int line) {
  double v = 0;
  if (!parse_real_field(field_of(rec, k), 0, v))
    fail(line, "columns " + std::to_string(11 * k + 1) + "-" + std::to_string(11 * k + 11) +
                   " are not a number: '" + field_of(rec, k) + "'");
  return v;
}

long int_field(const std::string& rec, int k, int line) {
  long long v = 0;
  if (!parse_int_field(field_of(rec, k), v))
    fail(line, "columns " + std::to_string(11 * k + 1) + "-" + std::to_string(11 * k + 11) +
                   " are not an integer: '" + field_of(rec, k) + "'");
  return static_cast<long>(v);
}

struct Cont {
  double c1, c2;
  long l1, l2, n1, n2;
  int line;
};

Cont read_cont(Section& s) {
  int line = s.here();
  const std::string& r = s.take();
  return {real_field(r, 0, line), real_field(r, 1, line), int_field(r, 2, line),
          int_field(r, 3, line),  int_field(r, 4, line),  int_field(r, 5, line), line};
}

// n numbers, six fields to a record, each read by field(record, k, line).
template <class T, class Field>
std::vector<T> read_numbers(Section& s, long n, Field field) {
  std::vector<T> v;
  if (n < 0 || n > 10000000) fail(s.here(), "impossible item count " + std::to_string(n));
  while (static_cast<long>(v.size()) < n) {
    int line = s.here();
    const std::string& r = s.take();
    for (int k = 0; k < 6 && static_cast<long>(v.size()) < n; ++k) v.push_back(field(r, k, line));
  }
  return v;
}
std::vector<double> read_reals(Section& s, long n) { return read_numbers<double>(s, n, real_field); }
std::vector<long> read_ints(Section& s, long n) { return read_numbers<long>(s, n, int_field); }

// A tabulated function with ENDF interpolation regions.
struct Tab1 {
  std::vector<long> nbt, law;
  std::vector<double> x, y;
};

Tab1 read_tab1(Section& s, Cont& head) {
  head = read_cont(s);
  Tab1 t;
  if (head.n1 < 1 || head.n2 < 1) fail(head.line, "TAB1 record without interpolation regions or points");
  std::vector<long> ir = read_ints(s, 2 * head.n1);
  for (long i = 0; i < head.n1; ++i) {
    t.nbt.push_back(ir[2 * i]);
    t.law.push_back(ir[2 * i + 1]);
    if (ir[2 * i + 1] < 1 || ir[2 * i + 1] > 6)
      fail(head.line, "interpolation law " + std::to_string(ir[2 * i + 1]) + " is not an ENDF law 1-6");
  }
  if (t.nbt.back() != head.n2) fail(head.line, "interpolation regions do not end at the last point");
  std::vector<double> xy = read_reals(s, 2 * head.n2);
  for (long i = 0; i < head.n2; ++i) {
    t.x.push_back(xy[2 * i]);
    t.y.push_back(xy[2 * i + 1]);
    if (i > 0 && t.x[i] < t.x[i - 1]) fail(head.line, "energies of the TAB1 record are not ascending");
  }
  return t;
}

// Value of a TAB1 at x with its interpolation laws; threshold t for law 6 (charged particles).
double eval_tab1(const Tab1& t, double x, double thr) {
  const std::size_t n = t.x.size();
  if (x <= t.x.front()) return t.y.front();
  if (x >= t.x.back()) return t.y.back();
  // last interval [i-1, i] with x(i) >= x; at a discontinuity (equal energies) the upper value
  std::size_t i = static_cast<std::size_t>(std::upper_bound(t.x.begin(), t.x.end(), x) - t.x.begin());
  if (i >= n) i = n - 1;
  if (t.x[i - 1] == x) return t.y[i - 1 + (i < n && t.x[i] == x ? 1 : 0)];
  long law = t.law.back();
  for (std::size_t r = 0; r < t.nbt.size(); ++r)
    if (static_cast<long>(i) + 1 <= t.nbt[r]) {
      law = t.law[r];
      break;
    }
  const double x1 = t.x[i - 1], x2 = t.x[i], y1 = t.y[i - 1], y2 = t.y[i];
  if (x2 == x1) return y2;
  switch (law) {
    case 1: return y1;
    case 2: return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    case 3: return y1 + (y2 - y1) * std::log(x / x1) / std::log(x2 / x1);
    case 4:
      if (y1 <= 0 || y2 <= 0) return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
      return y1 * std::exp(std::log(y2 / y1) * (x - x1) / (x2 - x1));
    case 5:
      if (y1 <= 0 || y2 <= 0) return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
      return y1 * std::exp(std::log(y2 / y1) * std::log(x / x1) / std::log(x2 / x1));
    default: {
      // sigma = A/E exp(-B/sqrt(E-T))
      if (y1 <= 0 || y2 <= 0 || x1 <= thr) return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
      const double s1 = 1 / std::sqrt(x1 - thr), s2 = 1 / std::sqrt(x2 - thr);
      const double b = std::log((x2 * y2) / (x1 * y1)) / (s1 - s2);
      const double a = x1 * y1 * std::exp(b * s1);
      return a / x * std::exp(-b / std::sqrt(x - thr));
    }
  }
}

// P_0..P_kLmax at x by the upward recurrence.
void legendre(double x, double* p) {
  p[0] = 1;
  p[1] = x;
  for (int n = 2; n <= kLmax; ++n) p[n] = ((2 * n - 1) * x * p[n - 1] - (n - 1) * p[n - 2]) / n;
}

// b_l = integral of f(mu) P_l(mu) over [-1, 1] for a piecewise linear f: ten-point
// Gauss-Legendre on each piece is exact for the degree-18 integrand.
std::vector<double> project(const std::vector<double>& mu, const std::vector<double>& f) {
  static const double gx[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                               0.8650633666889845, 0.9739065285171717};
  static const double gw[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                               0.1494513491505806, 0.0666713443086881};
  std::vector<double> b(kLmax + 1, 0.0);
  double p[kLmax + 1];
  for (std::size_t i = 1; i < mu.size(); ++i) {
    const double h = (mu[i] - mu[i - 1]) / 2, c = (mu[i] + mu[i - 1]) / 2;
    if (h <= 0) continue;
    for (int k = 0; k < 10; ++k) {
      const double t = k < 5 ? -gx[4 - k] : gx[k - 5];
      const double w = k < 5 ? gw[4 - k] : gw[k - 5];
      const double x = c + h * t;
      const double fx = f[i - 1] + (f[i] - f[i - 1]) * (x - mu[i - 1]) / (mu[i] - mu[i - 1]);
      legendre(x, p);
      for (int l = 0; l <= kLmax; ++l) b[l] += h * w * fx * p[l];
    }
  }
  return b;
}

// One angular distribution of MF=6: b_0..b_17 normalised to b_0 = 1.
struct Dist {
  double e = 0;             // eV
  std::vector<double> b;    // kLmax + 1 values
};

// A value in eight columns. Every field starts with a blank (so that the columns stay apart for
// the eye) when that still gives the value to within tol; otherwise the eight columns are
// used in full for as many digits as they hold. Fixed point or x.xxxE-n, whichever is closer.
struct Written {
  std::string text;
  double back = 0;
};

Written put8(double v, double tol) {
  Written best_blank, best_any;
  double err_blank = -1, err_any = -1;
  auto consider = [&](const std::string& lay) {
    std::string s = fstr(Layout::runtime("(" + lay + ")"), v);
    s.pop_back();  // the record end
    if (s.size() != 8 || s.find('*') != std::string::npos) return;
    double r = 0;
    if (!parse_real_field(s, 0, r)) return;
    const double err = std::fabs(r - v);
    if (err_any < 0 || err < err_any * (1 - 1e-9)) {
      err_any = err;
      best_any = {s, r};
    }
    if (s[0] == ' ' && (err_blank < 0 || err < err_blank * (1 - 1e-9))) {
      err_blank = err;
      best_blank = {s, r};
    }
  };
  for (int d = 0; d <= 7; ++d) consider("F8." + std::to_string(d));
  if (v != 0) {
    for (int d = 1; d <= 4; ++d) {
      consider("1PE8." + std::to_string(d) + "E1");
      consider("1PE8." + std::to_string(d) + "E2");
    }
  }
  if (err_any < 0) fail(0, "a value does not fit in eight columns");
  if (err_blank >= 0 && err_blank <= tol) return best_blank;
  return best_any;
}

// Tolerances: energies to 1e-5 MeV (relative above 1 MeV), cross sections to 1e-5 relative,
// the coefficients to 5e-6 (c0 carries the rounding of the sum).
Written put_energy(double e) { return put8(e, 1e-5 * std::max(1.0, std::fabs(e))); }
// Energies at and just above a threshold are written with every digit the eight columns hold.
Written put_fine_energy(double e) { return put8(e, 1e-9 * std::max(1.0, std::fabs(e))); }
Written put_sigma(double s) { return put8(s, 1e-5 * std::fabs(s)); }
double as_written(double e) { return put_energy(e).back; }

// Rest energy (MeV) and ground-state spin of a nuclide of the mass table.
struct Nuclide {
  double rest = 0, spin = 0;
};

// Rest energies and spins of a mass table in the layout of mkmass, keyed by (Z, A).
std::map<std::pair<int, int>, Nuclide> read_masses(const std::string& name) {
  std::ifstream in(name);
  if (!in) {
    std::cerr << "endf2leg: " << name << ": cannot be opened\n";
    std::exit(1);
  }
  std::map<std::pair<int, int>, Nuclide> m;
  std::string rec;
  int n = 0;
  while (read_record(in, rec)) {
    if (++n == 1) continue;  // edition line
    int z = 0, a = 0;
    double j = 0, e = 0;
    if (!read_fields(rec, "(I3,I3,F4.1,F14.7)", z, a, j, e) || e <= 0) {
      std::cerr << "endf2leg: " << name << " line " << n << ": not a nuclide line\n";
      std::exit(1);
    }
    m[{z, a}] = {e, j};
  }
  return m;
}

// The MF=3 and MF=6 records of reaction mt in the file g_file, with their line numbers.
void collect_sections(int mt, Section& mf3, Section& mf6) {
  mf3.mf = 3;
  mf6.mf = 6;
  std::ifstream in(g_file);
  if (!in) fail(0, "cannot be opened");
  std::string rec;
  int n = 0;
  while (read_record(in, rec)) {
    ++n;
    if (rec.size() < 75) continue;  // tape head or short line: no section
    long long mf = 0, m = 0;
    if (!parse_int_field(rec.substr(70, 2), mf) || !parse_int_field(rec.substr(72, 3), m)) {
      if (n == 1) continue;
      fail(n, "columns 71-75 (MF, MT) are not numbers: '" + rec.substr(70, 5) + "'");
    }
    if (m != mt) continue;
    Section* sec = mf == 3 ? &mf3 : mf == 6 ? &mf6 : nullptr;
    if (!sec) continue;
    sec->text.push_back(rec.substr(0, 66));
    sec->line_no.push_back(n);
  }
}

}  // namespace

// The lowest table energy the programs evaluate for this reaction: their threshold as their own
// search finds it (bisection with its offsets), in the energies of this table.
double program_threshold(double m1, double m2, double m3, double m4, bool inverse) {
  reset_state();
  blank.degrad = std::atan(1.0) / 45;
  const int irecip = 0, iinv = inverse ? 1 : 0;
  blank.amass(1) = inverse ? m2 : m1;
  blank.amass(2) = inverse ? m1 : m2;
  blank.amass(3) = m3;
  blank.amass(4) = m4;
  allgdt.q_value = blank.amass(1) + blank.amass(2) - blank.amass(3) - blank.amass(4);
  reatyp(irecip, iinv);
  // The inverse reaction enters the table at its beam energy times m(target)/m(projectile).
  return inverse ? allgdt.ethr * m1 / m2 : allgdt.ethr;
}

// What the command line asks for.
struct Options {
  double emin = -1, emax = -1;  // energy range of the table, MeV (-1: the whole evaluation)
  double vlo = -1, vhi = -1;    // validity range, MeV (-1: the whole table)
  std::string title, mass_file, reaction, reverse_file;
  std::string lp_file, exfor_file;  // --measured
  int reverse_mt = 0;
  bool inverse = false;
  std::string file, out_name;  // the ENDF-6 file and the table to write
  int mt = 0;
};

// The options of the command line; --help prints the usage and ends the run, a bad call says
// why and exits with status 2.
Options parse_options(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> pos;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto number = [&](const std::string& opt) {
      if (i + 1 >= args.size()) {
        std::cerr << "endf2leg: " << opt << " needs a value\n";
        std::exit(2);
      }
      double v = 0;
      const std::string& t = args[++i];
      if (!parse_real_field(t, 0, v) || t.empty()) {
        std::cerr << "endf2leg: " << opt << ": '" << t << "' is not a number\n";
        std::exit(2);
      }
      return v;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (a == "--emin") {
      o.emin = number(a);
    } else if (a == "--emax") {
      o.emax = number(a);
    } else if (a == "--valid") {
      o.vlo = number(a);
      o.vhi = number(a);
      if (o.vhi <= o.vlo) {
        std::cerr << "endf2leg: --valid: the upper limit must lie above the lower one\n";
        std::exit(2);
      }
    } else if (a == "--masses") {
      if (i + 2 >= args.size()) {
        std::cerr << "endf2leg: --masses needs a mass table and a reaction\n";
        std::exit(2);
      }
      o.mass_file = args[++i];
      o.reaction = args[++i];
    } else if (a == "--inverse") {
      o.inverse = true;
    } else if (a == "--reverse") {
      if (i + 2 >= args.size()) {
        std::cerr << "endf2leg: --reverse needs an ENDF file and an MT\n";
        std::exit(2);
      }
      o.reverse_file = args[++i];
      long long m = 0;
      if (!parse_int_field(args[++i], m) || m <= 0 || m > 999) {
        std::cerr << "endf2leg: --reverse: MT '" << args[i] << "' is not a reaction number 1-999\n";
        std::exit(2);
      }
      o.reverse_mt = static_cast<int>(m);
    } else if (a == "--measured") {
      if (i + 2 >= args.size()) {
        std::cerr << "endf2leg: --measured needs the recommended values and the measurements\n";
        std::exit(2);
      }
      o.lp_file = args[++i];
      o.exfor_file = args[++i];
    } else if (a == "--title") {
      if (i + 1 >= args.size()) {
        std::cerr << "endf2leg: --title needs a text\n";
        std::exit(2);
      }
      o.title = args[++i];
    } else if (a.size() > 1 && a[0] == '-' && a.find_first_not_of("0123456789") != std::string::npos) {
      std::cerr << "endf2leg: unknown option " << a << "\n" << kUsage;
      std::exit(2);
    } else {
      pos.push_back(a);
    }
  }
  if (pos.size() != 3) {
    std::cerr << kUsage;
    std::exit(2);
  }
  o.file = pos[0];
  long long mt_ll = 0;
  if (!parse_int_field(pos[1], mt_ll) || mt_ll <= 0 || mt_ll > 999) {
    std::cerr << "endf2leg: MT '" << pos[1] << "' is not a reaction number 1-999\n";
    std::exit(2);
  }
  o.mt = static_cast<int>(mt_ll);
  o.out_name = pos[2];
  // The setup tables give the Legendre table's name in ten columns.
  const std::string base_name = o.out_name.substr(o.out_name.find_last_of('/') + 1);
  if (base_name.empty() || base_name.size() > 10) {
    std::cerr << "endf2leg: output name '" << base_name << "' has " << base_name.size()
              << " characters; the setup table's field for it holds 1 to 10\n";
    std::exit(2);
  }
  if (!o.lp_file.empty() && (o.mass_file.empty() || (o.mt != 50 && o.mt != 51))) {
    std::cerr << "endf2leg: --measured needs --masses and MT 50 or 51 (7Li(p,n)7Be, 7Li(p,n)7Be*)\n";
    std::exit(2);
  }
  if (!o.reverse_file.empty() && o.mass_file.empty()) {
    std::cerr << "endf2leg: --reverse needs --masses (the detailed balance takes their masses and spins)\n";
    std::exit(2);
  }
  return o;
}

// One distribution record of the neutron (LIST of MF=6 LAW=2 at energy l.c2, values v) as
// normalised Legendre coefficients b_0..b_17; writes to report (orders left out, how well 18
// orders follow a tabulated distribution) and fits (energy, that deviation).
Dist read_distribution(const Cont& l, const std::vector<double>& v, std::vector<std::string>& report,
                       std::vector<std::pair<double, double>>& fits) {
  Dist d;
  d.e = l.c2;
  if (l.l1 == 0) {
    if (l.n2 != l.n1) fail(l.line, "LANG=0 record: NW differs from NL");
    d.b.assign(kLmax + 1, 0.0);
    d.b[0] = 1;
    double dropped = 0;
    for (long i = 0; i < l.n2; ++i) {
      if (i + 1 <= kLmax) d.b[i + 1] = v[i];
      else dropped = std::max(dropped, std::fabs((2 * i + 3) * v[i]));
    }
    if (l.n2 > kLmax)
      report.push_back(fstr("(F12.6,' MeV: Legendre orders 18 to ',I3,' left out, largest (2l+1)a_l ',1PE10.3)",
                            d.e * 1e-6, static_cast<int>(l.n2), dropped));
  } else if (l.l1 == 12) {
    if (l.n1 != 2 * l.n2 || l.n2 < 2) fail(l.line, "LANG=12 record: NW must be 2*NL with NL >= 2");
    std::vector<double> mu, f;
    for (long i = 0; i < l.n2; ++i) {
      mu.push_back(v[2 * i]);
      f.push_back(v[2 * i + 1]);
      if (i > 0 && mu[i] < mu[i - 1]) fail(l.line, "cosines of the LANG=12 record are not ascending");
    }
    if (std::fabs(mu.front() + 1) > 1e-6 || std::fabs(mu.back() - 1) > 1e-6)
      fail(l.line, "LANG=12 record does not cover mu from -1 to 1");
    d.b = project(mu, f);
    const double norm = d.b[0];
    if (norm <= 0) fail(l.line, "LANG=12 distribution with a non-positive integral");
    for (double& x : d.b) x /= norm;
    // How well do 18 orders represent it: largest deviation over the tabulated cosines and
    // the middles of the pieces, relative to the peak of f.
    double peak = 0, dev = 0, at = 0;
    double p[kLmax + 1];
    for (std::size_t i = 0; i < mu.size(); ++i) peak = std::max(peak, f[i] / norm);
    for (std::size_t i = 0; i < mu.size(); ++i)
      for (int half = 0; half < 2; ++half) {
        if (half && i + 1 == mu.size()) continue;
        const double x = half ? (mu[i] + mu[i + 1]) / 2 : mu[i];
        const double fx = (half ? (f[i] + f[i + 1]) / 2 : f[i]) / norm;
        legendre(x, p);
        double s = 0;
        for (int ll = 0; ll <= kLmax; ++ll) s += (2 * ll + 1) / 2.0 * d.b[ll] * p[ll];
        if (std::fabs(s - fx) > dev) {
          dev = std::fabs(s - fx);
          at = x;
        }
      }
    const double rel = peak > 0 ? dev / peak : 0;
    fits.emplace_back(d.e, rel);
    report.push_back(fstr("(F12.6,' MeV: ',I4,' cosines, integral ',F9.6,', 18 orders deviate by ',F7.3,'% of the peak at most (mu ',F7.4,')')",
                          d.e * 1e-6, static_cast<int>(l.n2), norm, 100 * rel, at));
  } else {
    fail(l.line, "LANG=" + std::to_string(l.l1) + ": only LANG=0 (Legendre) and LANG=12 (tabulated) are read");
  }
  return d;
}

// What the file gives for reaction mt: MF=3 sigma(E) in barn (E in eV) with the energy below
// which an endothermic reaction has none, and of MF=6 the neutron's yield and its distributions
// with their interpolation regions; what the reading reports on the distributions.
struct Evaluation {
  Tab1 sig;
  double thr = 0;  // eV
  Tab1 yield;
  std::vector<Dist> dists;
  std::vector<long> dnbt, dlaw;
  std::vector<std::string> report;
  std::vector<std::pair<double, double>> fits;  // energy (eV), deviation of the 18 orders
};

Evaluation read_evaluation(int mt) {
  Evaluation ev;
  // Collect the MF=3 and MF=6 sections of the reaction.
  Section mf3, mf6;
  collect_sections(mt, mf3, mf6);
  if (mf3.text.empty()) fail(0, "has no MF=3 cross section for MT=" + std::to_string(mt));

  // MF=3: HEAD, TAB1 sigma(E) in barn.
  Cont h3 = read_cont(mf3);
  Cont t3;
  ev.sig = read_tab1(mf3, t3);
  const double qi = t3.c2;                      // eV
  const double awr = h3.c2;                     // target mass / neutron mass
  // Threshold for the charged-particle law: the first energy (sigma is 0 below it).
  ev.thr = qi < 0 ? ev.sig.x.front() * (1 - 1e-12) : 0.0;
  (void)awr;

  // MF=6: HEAD; the neutron subsection (ZAP 1) with LAW 2.
  if (mf6.text.empty()) fail(0, "has no MF=6 angular distribution for MT=" + std::to_string(mt));
  Cont h6 = read_cont(mf6);
  if (h6.l2 != 2)
    fail(h6.line, "LCT=" + std::to_string(h6.l2) + ": the angular data are not in the centre-of-mass frame");
  bool found = false;
  for (long k = 0; k < h6.n1 && !found; ++k) {
    Cont ty;
    ev.yield = read_tab1(mf6, ty);
    const long law = ty.l2;
    const bool neutron = ty.c1 == 1.0;
    if (law != 2) {
      if (neutron)
        fail(ty.line, "the neutron distribution has LAW=" + std::to_string(law) + "; only LAW=2 (two-body) is read");
      fail(ty.line, "a subsection with LAW=" + std::to_string(law) + " comes before the neutron");
    }
    Cont t2 = read_cont(mf6);
    std::vector<long> ir = read_ints(mf6, 2 * t2.n1);
    // Only the neutron's own interpolation regions are kept: a product listed before it has
    // regions of its own.
    for (long i = 0; neutron && i < t2.n1; ++i) {
      ev.dnbt.push_back(ir[2 * i]);
      ev.dlaw.push_back(ir[2 * i + 1]);
      if (ir[2 * i + 1] != 1 && ir[2 * i + 1] != 2)
        fail(t2.line, "interpolation law " + std::to_string(ir[2 * i + 1]) +
                          " between angular distributions: only 1 and 2 are supported");
    }
    for (long ie = 0; ie < t2.n2; ++ie) {
      Cont l = read_cont(mf6);
      std::vector<double> v = read_reals(mf6, l.n1);
      if (!neutron) continue;
      if (!ev.dists.empty() && l.c2 <= ev.dists.back().e) fail(l.line, "energies of the distributions are not ascending");
      ev.dists.push_back(read_distribution(l, v, ev.report, ev.fits));
    }
    found = neutron;
  }
  if (!found || ev.dists.empty()) fail(mf6.here(), "no neutron (ZAP=1) subsection in MF=6");
  return ev;
}

// What the table is to give at an energy: the integrated cross section (mb) and the
// normalised Legendre coefficients b_l of the distribution.
struct Target {
  double s;
  std::vector<double> b;
};

// A row as written (two records) and the values the programs read back from it.
struct Row {
  std::string text;
  std::array<double, 20> v;
  double s;  // integrated cross section of the target
};

// The row at energy e (MeV; fine: written to 1e-6 MeV) for target t; worst_sum becomes the
// largest miss of the written coefficients' sum from 1 so far. Orders 1 to carry are written
// even where they are 0: as 0.00001, the least the field shows (the programs sum the series only
// up to the last order that is not 0 in the highest row of their window).
Row make_row(double e, const Target& t, bool fine, double& worst_sum, int carry = 0) {
  if (t.s < 0) fail(0, "negative cross section at " + std::to_string(e) + " MeV");
  double s0 = 0;
  for (int l = 0; l <= kLmax; ++l) s0 += (2 * l + 1) * t.b[l];
  if (s0 <= 0)
    fail(0, fstr("('at ',F10.6,' MeV the 18-order series is not positive at 0 degrees')", e).substr(0, 60));
  Row r;
  r.s = t.s;
  const Written we = fine ? put_fine_energy(e) : put_energy(e);
  const Written ws = put_sigma(t.s * s0 / (4 * kPi));
  r.v[0] = we.back;
  r.v[1] = ws.back;
  // c1..c17 as written; c0 takes up the rounding so that the written values add up to 1.
  // Orders below 1e-7 of the 0-degree value are rounding noise of the data (an isotropic
  // tabulated distribution projects onto 1e-16 values): written as 0.
  std::vector<std::string> txt(kLmax + 1);
  double sum = 0;
  for (int l = 1; l <= kLmax; ++l) {
    double c = (2 * l + 1) * t.b[l] / s0;
    if (std::fabs(c) < 1e-7) c = 0;
    Written w = put8(c, 5e-6);
    if (t.s > 0 && l <= carry && w.back == 0) w = put8(c < 0 ? -1e-5 : 1e-5, 0);
    txt[l] = w.text;
    r.v[static_cast<std::size_t>(l + 2)] = w.back;
    sum += w.back;
  }
  const Written c0 = put8(1 - sum, 5e-6);
  txt[0] = c0.text;
  r.v[2] = c0.back;
  worst_sum = std::max(worst_sum, std::fabs(c0.back + sum - 1));
  r.text = we.text + ws.text;
  for (int l = 0; l <= 7; ++l) r.text += txt[l];
  r.text += "\n";
  for (int l = 8; l <= kLmax; ++l) r.text += txt[l];
  r.text += "\n";
  return r;
}

// The table: the header line and the rows, each two records. Written to a temporary file
// beside the table and renamed at the end: a failed run leaves the old table in place.
void write_table(const std::string& out_name, const std::string& header, const std::vector<std::string>& rows) {
  const std::string tmp_name = out_name + ".tmp";
  std::ofstream out(tmp_name, std::ios::binary);
  if (!out) {
    std::cerr << "endf2leg: " << tmp_name << ": cannot be written\n";
    std::exit(1);
  }
  out << header << "\n";
  for (const std::string& r : rows) out << r;
  out.close();
  if (!out || std::rename(tmp_name.c_str(), out_name.c_str()) != 0) {
    std::remove(tmp_name.c_str());
    std::cerr << "endf2leg: " << out_name << ": could not be written completely\n";
    std::exit(1);
  }
}

// The largest misses of the programs' interpolation from the evaluation, and where.
struct Worst {
  double rel = 0, rel_e = 0, abs = 0, abs_e = 0, ang = 0, ang_e = 0, used = 0, used_e = 0;
  std::string what;
};

// The line that sums up the interpolation check of the table, at `checked` energies.
void report_check(const std::string& out_name, std::size_t checked, const Worst& worst) {
  std::cout << "endf2leg: interpolation check of " << out_name << " at " << checked << " energies: integrated cross section within "
            << fstr("(F6.3)", 100 * worst.rel).substr(0, 6) << "% of the evaluation";
  if (worst.rel_e > 0) std::cout << " (worst at " << fstr("(F10.6)", worst.rel_e).substr(0, 10) << " MeV)";
  std::cout << " or " << fstr("(F6.3)", 100 * worst.abs).substr(0, 6) << "% of its largest value";
  if (worst.abs_e > 0) std::cout << " (worst at " << fstr("(F10.6)", worst.abs_e).substr(0, 10) << " MeV)";
  std::cout << ", 0/90/180 degrees within " << fstr("(F6.3)", 100 * worst.ang).substr(0, 6) << "% of their largest";
  if (worst.ang_e > 0) std::cout << " (worst at " << fstr("(F10.6)", worst.ang_e).substr(0, 10) << " MeV)";
  std::cout << "; " << fstr("(F5.1)", 100 * worst.used).substr(0, 5) << "% of the tolerance at most\n";
}

// The worst fit among the tabulated distributions (energy in eV, deviation) inside the table's
// range, etmin to etmax MeV, added to the last line.
void report_worst_fit(const std::vector<std::pair<double, double>>& fits, double etmin, double etmax) {
  double worst_fit = 0, worst_fit_e = 0;
  for (const auto& [e, rel] : fits)
    if (e * 1e-6 >= etmin * (1 - 1e-9) && e * 1e-6 <= etmax * (1 + 1e-9) && rel > worst_fit) {
      worst_fit = rel;
      worst_fit_e = e;
    }
  if (worst_fit_e > 0)
    std::cout << ", tabulated distributions fitted within " << fstr("(F6.3)", 100 * worst_fit).substr(0, 6)
              << "% of their peak (worst at " << put_energy(worst_fit_e * 1e-6).text << " MeV)";
}

// The masses of the reaction (--masses): rest energies of projectile, target, neutron and
// residual (with its excitation) and the spin factor (2J3+1)(2J4+1) / ((2J1+1)(2J2+1)) of
// detailed balance; for an endothermic reaction its threshold e_thr, exact (relativistic, in
// the energies of this table: those of the normal reaction), and e_zero, the energy of the zero
// row as the eight columns hold it. Without --masses all 0 and the spin factor 1.
struct ReactionMasses {
  double m1 = 0, m2 = 0, m3 = 0, m4 = 0, spin_factor = 1;
  double e_thr = 0, e_zero = 0;
};

ReactionMasses reaction_masses(const Options& o) {
  ReactionMasses r;
  if (!o.mass_file.empty()) {
    std::map<std::pair<int, int>, Nuclide> mass = read_masses(o.mass_file);
    std::vector<double> v;
    std::string item;
    for (std::size_t k = 0; k <= o.reaction.size(); ++k) {
      if (k == o.reaction.size() || o.reaction[k] == ',') {
        double x = 0;
        if (item.empty() || !parse_real_field(item, 0, x)) {
          std::cerr << "endf2leg: --masses: '" << o.reaction << "' is not ZP,AP,ZT,AT,ZR,AR[,EX]\n";
          std::exit(2);
        }
        v.push_back(x);
        item.clear();
      } else {
        item += o.reaction[k];
      }
    }
    if (v.size() != 6 && v.size() != 7) {
      std::cerr << "endf2leg: --masses: '" << o.reaction << "' is not ZP,AP,ZT,AT,ZR,AR[,EX]\n";
      std::exit(2);
    }
    auto rest = [&](double z, double a) {
      auto it = mass.find({static_cast<int>(z), static_cast<int>(a)});
      if (it == mass.end()) {
        std::cerr << "endf2leg: " << o.mass_file << " has no nuclide Z=" << z << " A=" << a
                  << " (reaction " << o.reaction << ", table " << o.out_name << ")\n";
        std::exit(1);
      }
      return it->second;
    };
    const Nuclide n1 = rest(v[0], v[1]), n2 = rest(v[2], v[3]), n3 = rest(0, 1), n4 = rest(v[4], v[5]);
    r.m1 = n1.rest;
    r.m2 = n2.rest;
    r.m3 = n3.rest;
    r.m4 = n4.rest + (v.size() == 7 ? v[6] : 0.0);
    r.spin_factor = (2 * n3.spin + 1) * (2 * n4.spin + 1) / ((2 * n1.spin + 1) * (2 * n2.spin + 1));
    if (r.m3 + r.m4 > r.m1 + r.m2) {
      r.e_thr = ((r.m3 + r.m4) * (r.m3 + r.m4) - (r.m1 + r.m2) * (r.m1 + r.m2)) / (2 * r.m2);
      // The zero row is the threshold rounded up to the last column: no energy below the true
      // threshold then carries a cross section, so the reciprocal reaction's source energies
      // of the slowest neutrons fall below the table (and are flagged there) instead of
      // meeting a finite cross section that detailed balance turns into a 1/E divergence.
      // It may not lie above the lowest energy the programs evaluate, their threshold as found
      // by the same search the programs run (for the inverse entries the beam threshold of the
      // inverse reaction, as the table energy m1/m2 of it).
      const double unit = r.e_thr < 10 ? 1e-6 : 1e-5;
      const double lowest = program_threshold(r.m1, r.m2, r.m3, r.m4, o.inverse);
      r.e_zero = std::ceil(r.e_thr / unit) * unit;
      if (r.e_zero > lowest) r.e_zero = std::floor(r.e_thr / unit) * unit;
      r.e_zero = put_fine_energy(r.e_zero).back;
    }
  }
  return r;
}

// The interpolation is replayed as the continuous-spectrum program runs it: a miss of 5 % in the
// coefficient sums ends a series and the replay goes on without asking.
const Program suite::program = Program::contspec;

// Measured 7Li(p,n)7Be angular distributions (--measured).
//
// The recommended values of Liskien & Paulsen (LP) and the measurements behind them, each line a
// section letter and numbers:
//   A  Ep  A0 A1 A2   LP, ground state: dsigma/dOmega_cm = dsigma/dOmega_cm(0) sum A_l P_l,
//                     A0 + A1 + A2 = 1
//   B  Ep  sigma      LP, ground state, integrated (mb)
//   D  Ep  sigma0     LP, ground state, laboratory 0 degrees (mb/sr); a value marked "?" is left
//                     out
//   R  Ep  a0 a1 a2   Burke et al., ground state: dsigma/dOmega_cm = (1/4 pi) sum a_l P_l (mb)
//   S, T  Ep A0..A3   Elbakr et al., ground state (S), 7Be* (T): dsigma/dOmega_cm = sum A_l P_l
// Every shape is kept as b_l = A_l / ((2l + 1) A0), the normalised coefficients of the tables'
// convention (b_0 = 1).
struct Measured {
  struct Point {
    double e;
    std::vector<double> v;
  };
  std::vector<Point> a, b, d, r, s, t;
  std::vector<std::string> left_out;  // values not used, as the report names them
};

// The sections of one file; line numbers for the messages.
static void read_measured_file(const std::string& name, Measured& m) {
  std::ifstream in(name);
  if (!in) {
    std::cerr << "endf2leg: " << name << ": cannot be opened\n";
    std::exit(1);
  }
  std::string rec;
  int n = 0;
  while (read_record(in, rec)) {
    ++n;
    std::istringstream line(rec);
    std::string letter;
    if (!(line >> letter) || letter[0] == '#') continue;
    std::vector<Measured::Point>* into = letter == "A" ? &m.a : letter == "B" ? &m.b : letter == "D" ? &m.d
                                       : letter == "R" ? &m.r : letter == "S" ? &m.s : letter == "T" ? &m.t
                                                                                              : nullptr;
    const std::size_t want = letter == "A" || letter == "R" ? 4 : letter == "B" || letter == "D" ? 2 : 5;
    std::vector<double> v;
    std::string item;
    bool doubtful = false;
    while (line >> item) {
      if (item.back() == '?') {
        doubtful = true;
        item.pop_back();
      }
      double x = 0;
      if (!parse_real_field(item, 0, x) || item.empty()) {
        std::cerr << "endf2leg: " << name << " line " << n << ": '" << item << "' is not a number\n";
        std::exit(1);
      }
      v.push_back(x);
    }
    if (!into || v.size() != want) {
      std::cerr << "endf2leg: " << name << " line " << n << ": not a line of sections A, B, D, R, S or T\n";
      std::exit(1);
    }
    if (!into->empty() && v[0] <= into->back().e) {
      std::cerr << "endf2leg: " << name << " line " << n << ": energies of section " << letter << " are not ascending\n";
      std::exit(1);
    }
    if (doubtful) {
      std::string what = letter + fstr("(F6.2,' MeV (',F6.1,')')", v[0], v[1]);
      what.pop_back();  // the record end
      m.left_out.push_back(what);
      continue;
    }
    into->push_back({v[0], std::vector<double>(v.begin() + 1, v.end())});
  }
}

static Measured read_measured(const Options& o) {
  Measured m;
  read_measured_file(o.lp_file, m);
  read_measured_file(o.exfor_file, m);
  if (m.a.size() < 2 || m.a.size() != m.b.size() || m.d.empty() || m.r.size() < 2 || m.s.size() < 2 || m.t.size() < 2) {
    std::cerr << "endf2leg: --measured: the files lack sections A, B (at the same energies), D, R, S or T\n";
    std::exit(1);
  }
  for (std::size_t i = 0; i < m.a.size(); ++i)
    if (m.a[i].e != m.b[i].e) {
      std::cerr << "endf2leg: --measured: sections A and B are not at the same energies\n";
      std::exit(1);
    }
  return m;
}

// Normalised coefficients b_0..b_17 of sum_l c_l P_l (c_0 the isotropic term).
static std::vector<double> shape_of(const std::vector<double>& c) {
  std::vector<double> b(kLmax + 1, 0.0);
  for (std::size_t l = 0; l < c.size(); ++l) b[l] = c[l] / ((2 * l + 1) * c[0]);
  return b;
}

// The shape of one of the sections R, S, T at e, linear in b_l between its energies, held at
// its ends (the normalisations of the sections differ, the normalised shapes do not).
static std::vector<double> shape_at(const std::vector<Measured::Point>& sec, double e) {
  auto b_of = [](const Measured::Point& p) { return shape_of(p.v); };
  if (e <= sec.front().e) return b_of(sec.front());
  if (e >= sec.back().e) return b_of(sec.back());
  std::size_t i = 1;
  while (sec[i].e < e) ++i;
  const double t = (e - sec[i - 1].e) / (sec[i].e - sec[i - 1].e);
  const std::vector<double> lo = b_of(sec[i - 1]), hi = b_of(sec[i]);
  std::vector<double> b(kLmax + 1);
  for (int l = 0; l <= kLmax; ++l) b[l] = lo[l] + t * (hi[l] - lo[l]);
  return b;
}

// Monotone piecewise-cubic interpolation (Fritsch-Carlson): between two points the value stays
// between theirs, with a continuous slope.
struct Pchip {
  std::vector<double> x, y, m;

  Pchip() = default;
  Pchip(std::vector<double> xs, std::vector<double> ys) : x(std::move(xs)), y(std::move(ys)), m(x.size(), 0.0) {
    const std::size_t n = x.size();
    std::vector<double> d(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) d[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i) {
      if (d[i - 1] * d[i] <= 0) continue;
      const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
      const double w1 = 2 * h1 + h0, w2 = h1 + 2 * h0;
      m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
    }
    // The end slopes keep the end intervals monotone as well.
    for (std::size_t i : {std::size_t{0}, n - 1}) {
      const double di = d[i == 0 ? 0 : n - 2];
      if (m[i] * di <= 0) m[i] = 0;
      if (std::fabs(m[i]) > 3 * std::fabs(di)) m[i] = 3 * di;
    }
  }
  double operator()(double e) const {
    if (e <= x.front()) return y.front();
    if (e >= x.back()) return y.back();
    std::size_t i = 1;
    while (x[i] < e) ++i;
    const double h = x[i] - x[i - 1], t = (e - x[i - 1]) / h;
    const double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
    const double h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
    return h00 * y[i - 1] + h10 * h * m[i - 1] + h01 * y[i] + h11 * h * m[i];
  }
};

// 0 at a, 1 at b, with zero slope at both ends.
static double smoothstep(double e, double a, double b) {
  const double t = std::clamp((e - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The energies that divide the merged 7Li(p,n) table, MeV.
constexpr double kLpLow = 1.95;       // LP's lowest energy; below it the shape goes to isotropic
constexpr double kLpHigh = 2.70;      // LP's highest energy of sections A and B
constexpr double kBalanceTop = 1.93;  // detailed balance alone below, blended into LP's B above
constexpr double kBurkeFull = 2.80;   // LP's shape (2.70) blended into Burke's up to here
constexpr double kElbakrFrom = 3.60;  // Burke's shape blended into Elbakr's from here ...
constexpr double kElbakrFull = 3.80;  // ... to here (the end of Burke's data)
constexpr double kMeasuredTop = 5.40; // the end of Elbakr's data, blended into the evaluation ...
constexpr double kEvaluationFrom = 5.50;  // ... up to here
constexpr double kTight0 = 0.0025;    // ground state, kLpLow to kMeasuredTop: 0 degrees within 0.25 %
constexpr double kStarFull = 3.20;    // 7Be*: Elbakr's lowest energy; isotropic at the threshold

// What the table is made from: the evaluation of the file, the masses of the reaction and, with
// --reverse, the cross section of the reverse reaction (MF=3 in barn over the neutron energy in
// eV on the residual at rest).
struct Source {
  const Evaluation& ev;
  const ReactionMasses& masses;
  Tab1 rsig;
  bool have_reverse = false;

  // Angular coefficients at energy e (eV), interpolated between the distributions; below the
  // lowest distribution its coefficients, above the highest those of the highest.
  std::vector<double> b_at(double e) const {
    const std::vector<Dist>& dists = ev.dists;
    const std::vector<long> &dnbt = ev.dnbt, &dlaw = ev.dlaw;
    if (e <= dists.front().e) return dists.front().b;
    if (e >= dists.back().e) return dists.back().b;
    std::size_t i = 1;
    while (dists[i].e < e) ++i;
    long law = dlaw.back();
    for (std::size_t r = 0; r < dnbt.size(); ++r)
      if (static_cast<long>(i) + 1 <= dnbt[r]) {
        law = dlaw[r];
        break;
      }
    if (dists[i].e == e) return dists[i].b;
    const double t = law == 1 ? 0.0 : (e - dists[i - 1].e) / (dists[i].e - dists[i - 1].e);
    std::vector<double> b(kLmax + 1);
    for (int l = 0; l <= kLmax; ++l) b[l] = dists[i - 1].b[l] + t * (dists[i].b[l] - dists[i - 1].b[l]);
    return b;
  }

  // MF=3 at e MeV (barn), zero below the threshold of the file.
  double sigma_at(double e_mev) const { return eval_tab1(ev.sig, e_mev * 1e6, ev.thr); }
  // Evaluated cross section (mb) at e MeV: MF=3 times the neutron yield of MF=6.
  double sigma_mb(double e) const {
    return 1000 * eval_tab1(ev.sig, e * 1e6, ev.thr) * eval_tab1(ev.yield, e * 1e6, 0);
  }

  // The reverse reaction: at equal invariant mass W, detailed balance gives
  // sigma = sigma_rev g3 g4 / (g1 g2) (p34 / p12)^2 with the centre-of-mass momenta of the two
  // channels, p^2 = (W^2 - (ma + mb)^2)(W^2 - (ma - mb)^2) / (4 W^2).
  static double p2(double w2, double a, double b) {
    return (w2 - (a + b) * (a + b)) * (w2 - (a - b) * (a - b)) / (4 * w2);
  }
  // MeV of the neutron on the residual at the W of the table energy e.
  double neutron_energy(double e) const {
    const double m1 = masses.m1, m2 = masses.m2, m3 = masses.m3, m4 = masses.m4;
    return ((m1 + m2) * (m1 + m2) + 2 * m2 * e - (m3 + m4) * (m3 + m4)) / (2 * m4);
  }
  // At and below the neutron energy one_over_v_top (MeV) the reverse cross section is its
  // thermal value scaled by 1/v (see add_threshold_rows).
  double one_over_v_top = 0;
  static constexpr double kThermal = 0.0253;  // eV
  double sigma_reverse(double e) const {
    const double m1 = masses.m1, m2 = masses.m2, m3 = masses.m3, m4 = masses.m4;
    const double w2 = (m1 + m2) * (m1 + m2) + 2 * m2 * e;
    const double en = neutron_energy(e);
    if (!(en > 0)) return 0.0;
    const double barn = en <= one_over_v_top ? eval_tab1(rsig, kThermal, 0) * std::sqrt(kThermal / (en * 1e6))
                                             : eval_tab1(rsig, en * 1e6, 0);
    return 1000 * barn * masses.spin_factor * p2(w2, m3, m4) / p2(w2, m1, m2);
  }

  // --measured: the recommendation and the measurements, for MT 50 (ground state) or 51 (7Be*).
  const Measured* meas = nullptr;
  int mt = 0;
  Pchip lab0{};      // ground state: laboratory 0-degree cross section (mb/sr), kLpLow to kEvaluationFrom
  Pchip sigma_lp{};  // LP's integrated cross section (mb), kLpLow to kLpHigh
  Pchip a2_lp{};     // LP's A2 (normalised to the 0-degree value)

  // dOmega_cm / dOmega_lab of the neutron at 0 degrees, (p_lab / p_cm)^2: at small angles the
  // two frames share the transverse momentum.
  double cm_per_lab0(double e) const {
    const double m1 = masses.m1, m2 = masses.m2, m3 = masses.m3, m4 = masses.m4;
    const double w2 = (m1 + m2) * (m1 + m2) + 2 * m2 * e, w = std::sqrt(w2);
    const double etot = e + m1 + m2, beta = std::sqrt(e * e + 2 * m1 * e) / etot, gamma = etot / w;
    const double pcm = std::sqrt(p2(w2, m3, m4)), e3 = (w2 + m3 * m3 - m4 * m4) / (2 * w);
    const double plab = gamma * (pcm + beta * e3);
    return (plab / pcm) * (plab / pcm);
  }

  // The monotone interpolations through LP's values: the laboratory 0-degree cross section of
  // sections A and B (which reproduce section D within 0.3 %) up to kLpHigh, section D above.
  void take_measured(const Measured& m, int mt_) {
    meas = &m;
    mt = mt_;
    std::vector<double> x, y, ea, sb, a2;
    for (std::size_t i = 0; i < m.a.size(); ++i) {
      const double e = m.a[i].e, a0 = m.a[i].v[0];
      x.push_back(e);
      y.push_back(cm_per_lab0(e) * m.b[i].v[0] / (4 * kPi * a0));
      ea.push_back(e);
      sb.push_back(m.b[i].v[0]);
      a2.push_back(m.a[i].v[2]);
    }
    for (const Measured::Point& p : m.d)
      if (p.e > x.back() + 1e-9 && p.e <= kEvaluationFrom + 1e-9) {
        x.push_back(p.e);
        y.push_back(p.v[0]);
      }
    lab0 = Pchip(x, y);
    sigma_lp = Pchip(ea, sb);
    a2_lp = Pchip(ea, a2);
  }

  // LP's shape at e (kLpLow to kLpHigh) for integrated cross section s: A0 from s and the
  // 0-degree value, A2 interpolated, A1 = 1 - A0 - A2.
  std::vector<double> lp_shape(double e, double s) const {
    const double sc0 = lab0(e) / cm_per_lab0(e);
    const double a0 = s / (4 * kPi * sc0), a2 = a2_lp(e);
    return shape_of({a0, 1 - a0 - a2, a2});
  }

  static std::vector<double> mix(const std::vector<double>& a, const std::vector<double>& b, double w) {
    std::vector<double> c(a.size());
    for (std::size_t l = 0; l < a.size(); ++l) c[l] = a[l] + w * (b[l] - a[l]);
    return c;
  }

  // The ground state up to kEvaluationFrom (above the zero row): detailed balance blended into
  // LP's integrated value below kLpLow, the shape going from isotropic at the threshold to LP's;
  // LP from kLpLow to kLpHigh; then Burke's, then Elbakr's shapes, scaled to LP's 0-degree
  // values; blended into the evaluation above kMeasuredTop.
  Target ground_target(double e) const {
    if (e < kLpLow) {
      double s = sigma_reverse(e);
      if (e > kBalanceTop)
        s *= 1 + smoothstep(e, kBalanceTop, kLpLow) * (sigma_lp(kLpLow) / sigma_reverse(kLpLow) - 1);
      std::vector<double> b = lp_shape(kLpLow, sigma_lp(kLpLow));
      const double w = std::clamp((e - masses.e_thr) / (kLpLow - masses.e_thr), 0.0, 1.0);
      for (int l = 1; l <= kLmax; ++l) b[l] *= w;
      return {s, b};
    }
    if (e <= kLpHigh) {
      const double s = sigma_lp(e);
      return {s, lp_shape(e, s)};
    }
    const std::vector<double> burke = shape_at(meas->r, e), elbakr = shape_at(meas->s, e);
    std::vector<double> b;
    if (e < kBurkeFull)
      b = mix(lp_shape(kLpHigh, sigma_lp(kLpHigh)), burke, smoothstep(e, kLpHigh, kBurkeFull));
    else
      b = mix(burke, elbakr, smoothstep(e, kElbakrFrom, kElbakrFull));
    double sum = 0;
    for (int l = 0; l <= kLmax; ++l) sum += (2 * l + 1) * b[l];
    Target t{4 * kPi * lab0(e) / cm_per_lab0(e) / sum, b};
    if (e > kMeasuredTop) {
      const double w = smoothstep(e, kMeasuredTop, kEvaluationFrom);
      t.s += w * (sigma_mb(e) - t.s);
      t.b = mix(t.b, b_at(e * 1e6), w);
    }
    return t;
  }

  // The 7Be* shape up to kEvaluationFrom: isotropic at the threshold, going linearly to
  // Elbakr's at kStarFull, Elbakr's up to kMeasuredTop, blended into the evaluation's (own)
  // above.
  std::vector<double> star_shape(double e, const std::vector<double>& own) const {
    if (e < kStarFull) {
      std::vector<double> b = shape_at(meas->t, kStarFull);
      const double w = std::clamp((e - masses.e_thr) / (kStarFull - masses.e_thr), 0.0, 1.0);
      for (int l = 1; l <= kLmax; ++l) b[l] *= w;
      return b;
    }
    return mix(shape_at(meas->t, e), own, smoothstep(e, kMeasuredTop, kEvaluationFrom));
  }
};

// The reverse evaluation of --reverse, read from its own file (named in the messages while it is
// read); none without the option.
static void read_reverse(const Options& opt, Source& src) {
  src.have_reverse = !opt.reverse_file.empty();
  if (!src.have_reverse) return;
  if (!(src.masses.e_thr > 0)) fail(0, "--reverse: the reaction is not endothermic with these masses");
  const std::string own = g_file;
  g_file = opt.reverse_file;
  Section r3, r6;
  collect_sections(opt.reverse_mt, r3, r6);
  if (r3.text.empty()) fail(0, "has no MF=3 cross section for MT=" + std::to_string(opt.reverse_mt));
  read_cont(r3);
  Cont tr;
  src.rsig = read_tab1(r3, tr);
  g_file = own;
}

// The rows of the table and how they came about: energies (MeV, as written), the energies
// written to 1e-6 MeV near the threshold (fine; sqrt_rows those of the s-wave law), the first
// evaluated row with a cross section (anchor), the join with the reverse evaluation and the
// change of the two evaluations' ratio across its interval, and the range of the table.
struct RowPlan {
  std::set<double> grid;
  std::set<double> fine, sqrt_rows;
  double anchor = 0, e_join = 0, join_change = 0;
  bool threshold_rows = false;  // the table starts with a zero row at the threshold
  double fine_top = 0;          // energies below it are written to 1e-6 MeV
  double etmin = 0, etmax = 0, evlo = 0, evhi = 0;

  bool in_fine(double e) const { return e < fine_top - 1e-9 || fine.count(e) > 0; }
  // Rows must lie more than 1e-5 MeV apart, 1e-6 MeV where both are written to 1e-6 MeV.
  double min_gap(double a, double b) const {
    return in_fine(a) && in_fine(b) ? 1e-6 * (1 - 1e-6) : 1e-5 * (1 + 1e-6);
  }
};

// Energy grid (MeV, as written): MF=3 and MF=6 energies inside both tables and the range.
static std::set<double> evaluated_energies(const Options& opt, const Evaluation& ev) {
  const double emin = opt.emin, emax = opt.emax;
  const double lo_ev = std::max(ev.sig.x.front(), ev.dists.front().e);
  const double hi_ev = std::min(ev.sig.x.back(), ev.dists.back().e);
  std::set<double> grid;
  auto add = [&](double e_mev) {
    const double w = as_written(e_mev);
    if (w * 1e6 < lo_ev * (1 - 1e-9) || w * 1e6 > hi_ev * (1 + 1e-9)) return;
    if (emin > 0 && w < emin * (1 - 1e-12)) return;
    if (emax > 0 && w > emax * (1 + 1e-12)) return;
    grid.insert(w);
  };
  for (double x : ev.sig.x) add(x * 1e-6);
  for (const Dist& d : ev.dists) add(d.e * 1e-6);
  return grid;
}

// The join: the lowest crossing of sigma_reverse / sigma - 1 above the anchor in an evaluated
// interval that resolves it, one across which that ratio changes by less than 0.05 (lower
// crossings, where the evaluation's points lie too far apart for its steep rise, are passed
// over). Twenty points per interval locate it, bisection refines it. Sets e_join and
// join_change.
static void find_join(RowPlan& plan, const Source& src, const std::string& reverse_file, double unit) {
  const std::set<double>& grid = plan.grid;
  const double e_thr = src.masses.e_thr, m2 = src.masses.m2, m4 = src.masses.m4;
  auto ratio = [&](double e) { return src.sigma_reverse(e) / src.sigma_mb(e) - 1; };
  // The reverse evaluation's last energy, as an energy of this table: 2 m2 (E - e_thr) = 2 m4 En.
  const double top = std::min(*grid.rbegin(), e_thr + src.rsig.x.back() * 1e-6 * m4 / m2);
  bool found_join = false;
  for (auto it = grid.begin(); !found_join && std::next(it) != grid.end() && *it < top; ++it) {
    const double ga = *it, gb = *std::next(it);
    if (!(src.sigma_mb(ga) > 0) || !(std::fabs(ratio(gb) - ratio(ga)) < 0.05)) continue;
    for (int k = 1; k <= 20 && !found_join; ++k) {
      double a = ga + (gb - ga) * (k - 1) / 20.0, b = ga + (gb - ga) * k / 20.0;
      const double ra = ratio(a), rb = ratio(b);
      if (!((ra <= 0 && rb > 0) || (ra >= 0 && rb < 0))) continue;
      for (int n = 0; n < 60; ++n) {
        const double m = (a + b) / 2;
        if ((ratio(m) > 0) == (rb > 0)) b = m; else a = m;
      }
      plan.e_join = put_fine_energy(std::round((a + b) / 2 / unit) * unit).back;
      plan.join_change = ratio(gb) - ratio(ga);
      found_join = true;
    }
  }
  if (!found_join)
    fail(0, "--reverse: the detailed-balance cross section of " + reverse_file +
                " never meets this evaluation above " + std::to_string(plan.anchor) + " MeV");
}

// Near the threshold of the masses (e_thr > 0): energies of the evaluation at or below the
// zero row are dropped, zero rows of the evaluation above it as well; the first row left
// with a cross section is the anchor. Without a reverse evaluation the rows between the zero
// row and the anchor (sqrt_rows) follow the s-wave law sigma(anchor) sqrt((E - e_thr)/(anchor
// - e_thr)) with the anchor's distribution. With one, the cross section comes from the reverse
// reaction up to the join, an energy above the anchor where the two evaluations cross (no
// step there); the distribution is the evaluation's own, below its lowest energy the lowest
// one.
static void add_threshold_rows(RowPlan& plan, const Source& src, const Options& opt) {
  const double e_thr = src.masses.e_thr, e_zero = src.masses.e_zero;
  const bool have_reverse = src.have_reverse;
  std::set<double>& grid = plan.grid;
  std::set<double>& fine = plan.fine;
  plan.threshold_rows = e_thr > 0 && !(opt.emin > 0 && opt.emin > e_zero);
  if (have_reverse && !plan.threshold_rows) fail(0, "--reverse: the table does not start at the threshold");
  if (!plan.threshold_rows) return;
  const double unit = e_thr < 10 ? 1e-6 : 1e-5;
  while (!grid.empty() && (*grid.begin() <= e_zero + unit / 2 || !(src.sigma_at(*grid.begin()) > 0)))
    grid.erase(grid.begin());
  if (grid.empty()) fail(0, "no energy with a cross section above the threshold");
  plan.anchor = *grid.begin();
  const double anchor = plan.anchor;
  if (have_reverse) {
    if (src.meas && src.mt == 50) {
      // The measured ground state: detailed balance alone up to kBalanceTop, then blended into
      // the recommended integrated cross section at kLpLow.
      plan.e_join = put_fine_energy(kBalanceTop).back;
    } else {
      find_join(plan, src, opt.reverse_file, unit);
    }
    const double e_join = plan.e_join;
    while (!grid.empty() && *grid.begin() < e_join + unit / 2) grid.erase(grid.begin());
    // Starting rows at every unit of the energy field for the first eight units above the
    // threshold (the spline then rises from the zero row without overshooting, so that the
    // reciprocal cross section falls from the first row on), then at doubling distances; the
    // check below adds more.
    for (double d = unit; e_thr + d < e_join; d = d < 7.5 * unit ? d + unit : 2 * d) {
      const double e = put_fine_energy(std::round((e_thr + d) / unit) * unit).back;
      if (e > e_zero + unit / 2 && e < e_join - unit / 2) fine.insert(e);
    }
    fine.insert(e_join);
  } else {
    // Spline nodes for the s-wave law: halving distances from the threshold, and nodes
    // closing in on the anchor, where the law meets the evaluation with a kink in slope.
    const double d1 = anchor - e_thr;
    std::vector<double> dist;
    for (double d = d1 / 2; d >= 1.5 * unit; d /= 2) dist.push_back(d);
    for (int j = 2; j <= 5; ++j) dist.push_back(d1 * (1 - std::ldexp(1.0, -j)));
    for (double d : dist) {
      const double e = put_fine_energy(std::round((e_thr + d) / unit) * unit).back;
      if (e > e_zero + unit / 2 && e < anchor - unit / 2) plan.sqrt_rows.insert(e);
    }
    fine = plan.sqrt_rows;
  }
  fine.insert(e_zero);
  grid.insert(fine.begin(), fine.end());
}

// With --measured: rows at the energies of the measured values and at the ends of every blend;
// in the ground state the evaluation's energies between kLpLow and kEvaluationFrom are no longer
// needed (its values are not used there).
static void add_measured_rows(RowPlan& plan, const Source& src) {
  if (!src.meas) return;
  std::set<double>& grid = plan.grid;
  const Measured& m = *src.meas;
  const double first = *grid.begin(), last = *grid.rbegin();
  auto add = [&](double e) {
    if (e <= kEvaluationFrom + 1e-9 && e > first && e < last) grid.insert(as_written(e));
  };
  if (src.mt == 50) {
    for (auto it = grid.begin(); it != grid.end();)
      it = *it > kLpLow + 1e-9 && *it < kEvaluationFrom - 1e-9 ? grid.erase(it) : std::next(it);
    for (const Measured::Point& p : m.a) add(p.e);
    for (const Measured::Point& p : m.d) add(p.e);
    for (const Measured::Point& p : m.r)
      if (p.e >= kLpHigh - 1e-9 && p.e <= kElbakrFull + 1e-9) add(p.e);
    for (const Measured::Point& p : m.s)
      if (p.e >= kElbakrFrom - 1e-9) add(p.e);
    for (double e : {kLpLow, kLpHigh, kBurkeFull, kElbakrFrom, kElbakrFull, kMeasuredTop, kEvaluationFrom}) add(e);
  } else {
    for (const Measured::Point& p : m.t) add(p.e);
    for (double e : {kStarFull, kMeasuredTop, kEvaluationFrom}) add(e);
  }
}

// Without a threshold row the table starts at the first written energy with a cross section
// (a row of cross section 0 would give the programs a 0-degree value of 0 at the table start).
static void drop_leading_zero_rows(RowPlan& plan, const Source& src) {
  std::set<double>& grid = plan.grid;
  while (!plan.threshold_rows && grid.size() >= 2 && !(src.sigma_at(*grid.begin()) > 0)) {
    const double first = *grid.begin(), second = *std::next(grid.begin());
    grid.erase(grid.begin());
    if (src.sigma_at(second) > 0) {
      const double up = as_written(first + 1e-5);
      if (up < second && src.sigma_at(up) > 0) grid.insert(up);
      break;
    }
  }
}

// Energies below fine_top are written to 1e-6 MeV; elsewhere rows must lie more than
// 1e-5 MeV apart (closer evaluated energies, such as a repeated point 10 eV on, make the
// spline ring): of two such, the later is dropped, the last row of the table kept.
static void drop_close_rows(RowPlan& plan, bool have_reverse) {
  plan.fine_top = have_reverse ? plan.e_join : plan.threshold_rows ? plan.anchor : 0.0;
  std::vector<double> keep;
  for (double e : plan.grid) {
    if (!keep.empty() && e - keep.back() < plan.min_gap(keep.back(), e)) {
      if (e != *plan.grid.rbegin()) continue;
      keep.pop_back();
    }
    keep.push_back(e);
  }
  plan.grid = std::set<double>(keep.begin(), keep.end());
}

// The range of the table and its validity range (--valid), with the rows that split the table
// at the ends of the validity range.
static void add_validity_rows(RowPlan& plan, const Options& opt) {
  std::set<double>& grid = plan.grid;
  if (grid.size() < 4) fail(0, "fewer than four energies in the chosen range");
  plan.etmin = *grid.begin();
  plan.etmax = *grid.rbegin();
  plan.evlo = plan.etmin;
  plan.evhi = plan.etmax;
  if (opt.vlo > 0) {
    plan.evlo = as_written(std::max(opt.vlo, plan.etmin));
    plan.evhi = as_written(std::min(opt.vhi, plan.etmax));
    if (plan.evlo > plan.etmin) {
      grid.insert(plan.evlo);
      grid.insert(as_written(plan.evlo - 0.0001));
    }
    if (plan.evhi < plan.etmax) {
      grid.insert(plan.evhi);
      grid.insert(as_written(plan.evhi + 0.0001));
    }
  }
}

// What the table is to give at e MeV: the zero row, the reverse reaction below the join, the
// s-wave law below the anchor, the evaluation above.
static Target evaluated_target(const RowPlan& plan, const Source& src, double e) {
  const bool have_reverse = src.have_reverse;
  const double e_thr = src.masses.e_thr, e_zero = src.masses.e_zero;
  if (plan.threshold_rows && e <= e_zero) return {0.0, src.b_at((have_reverse ? e_zero : plan.anchor) * 1e6)};
  if (have_reverse && e < plan.e_join) return {src.sigma_reverse(e), src.b_at(e * 1e6)};
  if (plan.threshold_rows && !have_reverse && e < plan.anchor)
    return {src.sigma_mb(plan.anchor) * std::sqrt((e - e_thr) / (plan.anchor - e_thr)), src.b_at(plan.anchor * 1e6)};
  return {src.sigma_mb(e), src.b_at(e * 1e6)};
}

// With --measured the 7Li(p,n) channels take the measured shapes (and, in the ground state, the
// measured cross sections) up to kEvaluationFrom; isotropic at the zero row.
static Target target_at(const RowPlan& plan, const Source& src, double e) {
  if (!src.meas || e >= kEvaluationFrom) return evaluated_target(plan, src, e);
  if (plan.threshold_rows && e <= src.masses.e_zero) {
    std::vector<double> iso(kLmax + 1, 0.0);
    iso[0] = 1;
    return {0.0, iso};
  }
  if (src.mt == 50) return src.ground_target(e);
  Target t = evaluated_target(plan, src, e);
  t.b = src.star_shape(e, t.b);
  return t;
}

// The table's rows as made, and the outcome of the replayed interpolation over them: the
// largest misses, the number of energies checked, the largest miss of a row's coefficient sum
// from 1.
struct Replay {
  std::map<double, Row> made;
  Worst worst;
  std::size_t checked = 0;
  double worst_sum = 0;
};

// The cosines at which the angular cross sections are checked: 0, 90 and 180 degrees.
static const double kMus[3] = {1, 0, -1};

// The programs' interpolation at en over the rows as written, against the target t: the share
// of its tolerance the worst of its misses uses (2 where the interpolated coefficient sums fail)
// and what it is; worst takes in the misses.
static double check_energy(double en, const LegRows& table, const Target& t, bool strict, bool strict0, double smax,
                           const double amax[3], Worst& worst, std::string& what) {
  int npts = 0, idleg = 0, ifail = 0;
  std::ostringstream said;
  std::streambuf* screen = std::cout.rdbuf(said.rdbuf());
  readtb_rows(table, npts, en, idleg);
  legint(en, npts, idleg, ifail);
  std::cout.rdbuf(screen);
  // The programs sum the series up to the last order that is not 0 in the highest row loaded
  // (lcal), whatever the interpolated row holds beyond it.
  int nterm = 1;
  for (int j = 20; j >= 3; --j)
    if (std::fabs(int_.legtab(npts, j)) > 0) {
      nterm = j - 2;
      break;
    }
  const double s_int = int_.legtab(1, 3) * 4 * kPi;
  const double d = std::fabs(s_int - t.s);
  const double tol = strict ? 0.005 * t.s : std::max(0.005 * t.s, 0.001 * smax);
  double used = tol > 0 ? d / tol : (d > 0 ? 2.0 : 0.0);
  what = "integrated cross section";
  if (strict || 0.005 * t.s >= 0.001 * smax) {
    if (t.s > 0 && d / t.s > worst.rel) worst.rel = d / t.s, worst.rel_e = en;
  } else if (d / smax > worst.abs) {
    worst.abs = d / smax, worst.abs_e = en;
  }
  for (int k = 0; k < 3; ++k) {
    double p[kLmax + 1], v = 0, vi = 0;
    legendre(kMus[k], p);
    for (int l = 0; l <= kLmax; ++l) {
      v += (2 * l + 1) * t.b[l] * p[l];
      if (l < nterm) vi += int_.legtab(1, l + 3) * p[l];
    }
    const double da = std::fabs(vi - t.s * v / (4 * kPi));
    if (amax[k] > 0 && da / amax[k] > worst.ang) worst.ang = da / amax[k], worst.ang_e = en;
    // Where the table carries the measured 0-degree values, 0 degrees within kTight0 of its own
    // value as well.
    if (k == 0 && strict0 && std::fabs(t.s * v) > 0 && da / (kTight0 * std::fabs(t.s * v / (4 * kPi))) > used) {
      used = da / (kTight0 * std::fabs(t.s * v / (4 * kPi)));
      what = "0-degree cross section";
    }
    if (amax[k] > 0 && da / (0.01 * amax[k]) > used) {
      used = da / (0.01 * amax[k]);
      what = k == 0 ? "0-degree cross section" : k == 1 ? "90-degree cross section" : "180-degree cross section";
    }
  }
  if (!said.str().empty()) {
    used = std::max(used, 2.0);
    what = "sum of the interpolated coefficients";
  }
  return used;
}

// The programs' interpolation replayed: window and spline of the programs' own code over the
// rows as written. Checked at every row midpoint and eleven points per row interval, and at
// the energies of the reverse evaluation: the integrated cross section within 0.5 % of the
// target or 0.1 % of the table's largest (near the threshold, from 1e-5 MeV above it up to
// the join, within 0.5 % alone: there the reciprocal cross section is what the rows are for);
// 0, 90 and 180 degrees within 1 % of their largest value. The interval from the zero row to
// the next row lies below what the energy field resolves and is not checked. Where it misses,
// a row is added in the middle of the interval and the whole table checked again.
static Replay replay_interpolation(RowPlan& plan, const Source& src, const std::string& out_name) {
  const bool have_reverse = src.have_reverse;
  const double e_thr = src.masses.e_thr, e_zero = src.masses.e_zero;
  const double m2 = src.masses.m2, m4 = src.masses.m4;
  std::set<double>& grid = plan.grid;
  auto target = [&](double e) { return target_at(plan, src, e); };
  Replay rp;
  // The programs sum the series of an energy only up to the last order that is not 0 in the
  // highest row they load, the tenth at most above the lowest: a row carries every order that
  // reaches kCarried of the 0-degree value in itself or one of the nine rows below it.
  std::map<double, int> carried;  // the orders each made row carries
  auto make_row_at = [&](double e, int carry) {
    carried[e] = carry;
    return make_row(e, target(e), plan.in_fine(e), rp.worst_sum, carry);
  };
  auto highest_order = [&](double e) {
    const Target t = target(e);
    double s0 = 0;
    for (int l = 0; l <= kLmax; ++l) s0 += (2 * l + 1) * t.b[l];
    for (int l = kLmax; l >= 1; --l)
      if (s0 > 0 && std::fabs((2 * l + 1) * t.b[l] / s0) >= kCarried) return l;
    return 0;
  };
  std::map<double, int> orders;  // highest_order of each energy, once

  std::vector<double> extra_checks;
  if (have_reverse)
    for (double x : src.rsig.x) {
      const double e = e_thr + (x * 1e-6) * m4 / m2;  // the same W: 2 m2 (E - e_thr) = 2 m4 En
      if (e > e_zero && e < plan.e_join) extra_checks.push_back(e);
    }
  LegRows table;
  for (int pass = 0;; ++pass) {
    table.rows.clear();
    std::vector<double> es(grid.begin(), grid.end());
    double smax = 0, amax[3] = {0, 0, 0};
    for (std::size_t i = 0; i < es.size(); ++i) {
      const double e = es[i];
      int carry = 0;
      for (std::size_t j = i >= 9 ? i - 9 : 0; j <= i; ++j) {
        auto o = orders.find(es[j]);
        if (o == orders.end()) o = orders.emplace(es[j], highest_order(es[j])).first;
        carry = std::max(carry, o->second);
      }
      auto it = rp.made.find(e);
      if (it != rp.made.end() && carried.at(e) != carry) {
        rp.made.erase(it);
        it = rp.made.end();
      }
      if (it == rp.made.end()) it = rp.made.emplace(e, make_row_at(e, carry)).first;
      table.rows.push_back(it->second.v);
      smax = std::max(smax, it->second.s);
      const Target t = target(e);
      for (int k = 0; k < 3; ++k) {
        double p[kLmax + 1], v = 0;
        legendre(kMus[k], p);
        for (int l = 0; l <= kLmax; ++l) v += (2 * l + 1) * t.b[l] * p[l];
        amax[k] = std::max(amax[k], std::fabs(t.s * v / (4 * kPi)));
      }
    }
    table.etmin = table.rows.front()[0];
    table.etmax = table.rows.back()[0];
    table.evlo = rp.made.at(plan.evlo).v[0];
    table.evhi = rp.made.at(plan.evhi).v[0];
    rp.worst = Worst{};
    rp.checked = 0;
    std::set<double> split;
    for (std::size_t i = 0; i + 1 < es.size(); ++i) {
      if (plan.threshold_rows && i == 0) continue;
      std::vector<double> at;
      for (int k = 1; k <= 11; ++k) at.push_back(es[i] + (es[i + 1] - es[i]) * k / 12.0);
      for (double x : extra_checks)
        if (x > es[i] && x < es[i + 1]) at.push_back(x);
      bool bad = false;
      double bad_used = 0, bad_e = 0;  // the worst miss inside this interval
      std::string bad_what;
      for (double en : at) {
        ++rp.checked;
        const bool strict = have_reverse && en < plan.e_join && en - e_thr >= 1e-5;
        std::string what;
        const bool strict0 = src.meas && src.mt == 50 && en >= kLpLow && en <= kMeasuredTop;
        const double used = check_energy(en, table, target(en), strict, strict0, smax, amax, rp.worst, what);
        if (used > rp.worst.used) rp.worst.used = used, rp.worst.used_e = en, rp.worst.what = what;
        if (used > 1) bad = true;
        if (used > bad_used) bad_used = used, bad_e = en, bad_what = what;
      }
      if (!bad) continue;
      const double mid = std::round((es[i] + es[i + 1]) / 2 / 1e-6) * 1e-6;
      const double m = plan.in_fine(mid) ? put_fine_energy(mid).back : as_written(mid);
      if (!(m - es[i] >= plan.min_gap(es[i], m) && es[i + 1] - m >= plan.min_gap(m, es[i + 1])) || pass > 60) {
        fail(0, "table " + out_name + ": at " + fstr("(F10.6)", bad_e).substr(0, 10) + " MeV the " + bad_what +
                    " of the programs' interpolation misses the evaluation by " +
                    fstr("(F6.2)", bad_used).substr(0, 6) + " times the tolerance, and the rows there cannot lie closer");
      }
      split.insert(m);
    }
    if (split.empty()) break;
    grid.insert(split.begin(), split.end());
  }
  return rp;
}

// The table written, then what the reading and the check found and what was written.
static void write_and_report(const RowPlan& plan, const Source& src, const Replay& rp, const Options& opt) {
  const std::string &out_name = opt.out_name, &reverse_file = opt.reverse_file;
  const double e_thr = src.masses.e_thr, e_zero = src.masses.e_zero;
  auto energy_text = [&](double e) { return plan.in_fine(e) ? put_fine_energy(e).text : put_energy(e).text; };
  std::string header = energy_text(plan.etmin) + energy_text(plan.etmax) + energy_text(plan.evlo) +
                       energy_text(plan.evhi) + std::string(48, ' ');
  if (!opt.title.empty()) header += "  " + opt.title;
  std::vector<std::string> rows;
  for (double e : plan.grid) rows.push_back(rp.made.at(e).text);
  write_table(out_name, header, rows);
  for (const std::string& s : src.ev.report) std::cout << s;
  if (plan.threshold_rows && !src.have_reverse)
    std::cout << "endf2leg: threshold " << fstr("(F11.7)", e_thr).substr(0, 11) << " MeV: zero row at "
              << put_fine_energy(e_zero).text << ", " << plan.sqrt_rows.size()
              << " rows of the s-wave law up to the first evaluated cross section at " << put_energy(plan.anchor).text
              << " MeV\n";
  if (src.have_reverse)
    std::cout << "endf2leg: threshold " << fstr("(F11.7)", e_thr).substr(0, 11) << " MeV: zero row at "
              << put_fine_energy(e_zero).text << "; detailed balance from " << reverse_file.substr(reverse_file.find_last_of('/') + 1)
              << " MT" << opt.reverse_mt << " up to " << put_fine_energy(plan.e_join).text << " MeV ("
              << fstr("(F9.6)", src.neutron_energy(plan.e_join)).substr(0, 9) << " MeV neutrons), "
              << (src.meas ? fstr("('then blended into the recommended integrated cross section at ',F4.2,' MeV')", kLpLow)
                           : "where the two evaluations cross" +
                                 fstr("(' (their ratio changes by ',F7.4,' across the evaluated interval)')", plan.join_change));
  if (src.have_reverse && src.one_over_v_top > 0)
    std::cout << "endf2leg: first row above the zero row: " << fstr("(F6.3)", src.one_over_v_top * 1e6).substr(0, 6)
              << " eV neutrons, the thermal value "
              << fstr("(1PE11.5)", eval_tab1(src.rsig, Source::kThermal, 0)).substr(0, 11)
              << " b of the reverse evaluation scaled by 1/v\n";
  if (src.meas) {
    if (src.mt == 50)
      std::cout << fstr("('endf2leg: measured: ',F8.6,'-',F4.2,' MeV shape from isotropic to LP''s at ',F4.2,'; ',F4.2,'-',F4.2,' LP A, B; ',F4.2,'-',F4.2,' Burke (from LP''s shape by ',F4.2,'), ',F4.2,'-',F4.2,' Elbakr, scaled to LP''s 0 degrees; evaluation from ',F4.2)",
                        e_thr, kLpLow, kLpLow, kLpLow, kLpHigh, kLpHigh, kElbakrFrom, kBurkeFull, kElbakrFull, kMeasuredTop,
                        kEvaluationFrom);
    else
      std::cout << fstr("('endf2leg: measured: shape from isotropic at ',F8.6,' MeV to Elbakr''s at ',F4.2,', Elbakr''s to ',F4.2,', evaluation from ',F4.2,'; integrated cross section the evaluation''s')",
                        e_thr, kStarFull, kMeasuredTop, kEvaluationFrom);
    for (const std::string& l : src.meas->left_out) std::cout << "endf2leg: measured value left out (marked doubtful): " << l << "\n";
  }
  report_check(out_name, rp.checked, rp.worst);
  std::cout << "endf2leg: wrote " << out_name << ": MT=" << opt.mt << ", " << plan.grid.size() << " rows, "
            << energy_text(plan.etmin) << " to " << energy_text(plan.etmax) << " MeV, coefficient sums within "
            << fstr("(1PE8.1)", rp.worst_sum).substr(0, 8) << " of 1";
  report_worst_fit(src.ev.fits, plan.etmin, plan.etmax);
  std::cout << "\n";
}

int main(int argc, char** argv) {
  const Options opt = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  g_file = opt.file;
  const ReactionMasses masses = reaction_masses(opt);
  const Evaluation ev = read_evaluation(opt.mt);

  RowPlan plan;
  plan.grid = evaluated_energies(opt, ev);
  Source src{ev, masses, {}, false};
  read_reverse(opt, src);
  Measured measured;
  if (!opt.lp_file.empty()) {
    measured = read_measured(opt);
    src.take_measured(measured, opt.mt);
  }
  add_threshold_rows(plan, src, opt);
  // The first row above the zero row is the lowest energy the table resolves, from which recipx
  // scales the reciprocal cross section by 1/v to lower energies: there the reverse cross
  // section is its thermal value scaled by 1/v (its evaluated points wiggle about 1/v by up to
  // 2 % below a few eV), so that recipx gives the thermal value itself.
  if (src.have_reverse) {
    auto first = plan.fine.upper_bound(src.masses.e_zero);
    if (first != plan.fine.end()) src.one_over_v_top = src.neutron_energy(*first) * (1 + 1e-9);
  }
  add_measured_rows(plan, src);
  drop_leading_zero_rows(plan, src);
  drop_close_rows(plan, src.have_reverse);
  add_validity_rows(plan, opt);

  const Replay rp = replay_interpolation(plan, src, opt.out_name);
  write_and_report(plan, src, rp, opt);
  return 0;
}
