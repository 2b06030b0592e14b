// mkstop: a stopping-power table for one reaction's target.
//
// The table gives S = 597.63 * eps at a list of table energies, eps being the stopping cross
// section per reacting target nucleus in 1e-15 eV cm2. With that unit the yield factor
// 3.7301 * dE[keV] * elfac / S turns mb/sr into neutrons/(sr pC): a thickness dE/eps * 1e18
// nuclei/cm2, 1 pC = 6.241509e6 singly charged ions and 1 mb = 1e-27 cm2 give
// yield = 6.241509e-3 * dE * sigma / eps, and 3.7301 / 6.241509e-3 = 597.63.
//
// Sources: NIST PSTAR/ASTAR mass stopping powers (MeV cm2/g, per material id; turned into
// a cross section per atom or molecule with the molar mass NIST used) and the ICRU-49 proton
// coefficients (per atom, for elements without a table). A compound target adds its parts
// per reacting nucleus (Bragg additivity): TiT2 is one T plus half a Ti. Deuterons and tritons
// are protons of the same velocity: S_d(E) = S_p(E m_p/m_d). A 7Li beam is a proton of the same
// velocity times its squared effective charge 9 g^2, g^2 = 1 - exp(-(0.7138 + 0.002797 T +
// 1.348e-6 T^2)), T in keV/u. Table energies: for projectile and target mass numbers summing
// to at most 5 and a beam other than a triton, the programs enter the table at 2.9945/A_p
// times the beam energy; the table is written on that scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "common/fmt.h"
#include "common/io.h"
#include "tools/tool_error.h"

using namespace suite;

namespace {

constexpr double kUnitFactor = 597.63;  // S per (1e-15 eV cm2 per reacting nucleus)
constexpr double kAvogadro = 6.02214076e23;
// Rest energies, MeV (CODATA 2018; 7Li nucleus from its AME2020 atomic mass).
constexpr double kMp = 938.27208816, kMd = 1875.61294257, kMt = 2808.92113298;
constexpr double kMalpha = 3727.3794066, kMli7 = 6533.8328;
constexpr double kMevPerU = 931.49410242;

const char* const kUsage =
    "usage: mkstop [options] --beam p|d|t|a|li7 --system AP AT --add PART [--add PART...] OUT-FILE\n"
    "  PART  SOURCE:ID:COUNT[:MOLAR-MASS]: COUNT atoms or molecules of a material per reacting\n"
    "        target nucleus. SOURCE pstar or astar (ID the NIST material number; the molar mass\n"
    "        in g/mol is known for 1 H, 2 He, 4 Be, 6 C, 22 Ti, 185 LiF, 906 graphite) or icru49\n"
    "        (ID the element Z; protons and hydrogen isotopes only)\n"
    "  --system AP AT   mass numbers of projectile and target of the reaction (they fix the\n"
    "                   energy scale of the table)\n"
    "options:\n"
    "  --dir DIR        folder with PSTAR.dat, pstarEng.dat, ASTAR.dat, astarEng.dat,\n"
    "                   icru49_proton_coefficients.txt (default .)\n"
    "  --emin E --emax E  beam energy range in MeV (default 0.001 to 30); at most 100 points\n"
    "  --title TEXT     description written after the table (not read by the programs)\n"
    "The table energies are the source grid (PSTAR, or ASTAR for alphas) in the range, taken\n"
    "to the beam by velocity scaling. The last line sums up what was written.\n";

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
  fail_input("mkstop", file, line, what);
}

[[noreturn]] void usage_error(const std::string& what) {
  std::cerr << "mkstop: " << what << "\n";
  std::exit(2);
}

double number_arg(const std::string& opt, const std::string& t) {
  double v = 0;
  if (t.empty() || !parse_real_field(t, 0, v)) usage_error(opt + ": '" + t + "' is not a number");
  return v;
}

// List of numbers, one or more per line, from a file; every non-number names its line.
struct NumFile {
  std::string name;
  std::vector<std::string> lines;
};

NumFile load(const std::string& path) {
  NumFile f;
  f.name = path;
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot be opened");
  std::string l;
  while (read_record(in, l)) f.lines.push_back(l);
  return f;
}

double num_at(const NumFile& f, std::size_t i) {
  if (i >= f.lines.size()) fail(f.name, static_cast<int>(f.lines.size()), "ends too early");
  double v = 0;
  std::string t = f.lines[i];
  t.erase(0, t.find_first_not_of(" \t"));
  t.erase(t.find_last_not_of(" \t") + 1 > t.size() ? t.size() : t.find_last_not_of(" \t") + 1);
  if (t.empty() || !parse_real_field(t, 0, v))
    fail(f.name, static_cast<int>(i + 1), "'" + f.lines[i] + "' is not a number");
  return v;
}

// An energy grid file: the count, then the energies.
std::vector<double> read_grid(const std::string& path) {
  NumFile f = load(path);
  const double n = num_at(f, 0);
  if (n < 2 || n != std::floor(n)) fail(path, 1, "the count must be a whole number of at least 2");
  std::vector<double> e;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(n); ++i) {
    e.push_back(num_at(f, i));
    if (e.size() > 1 && e.back() <= e[e.size() - 2])
      fail(path, static_cast<int>(i + 1), "energies are not ascending");
  }
  return e;
}

// Block "#id:x:n" of a PSTAR/ASTAR file.
std::vector<double> read_block(const std::string& path, int id, std::size_t n) {
  NumFile f = load(path);
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const std::string& l = f.lines[i];
    if (l.empty() || l[0] != '#') continue;
    std::size_t c1 = l.find(':', 1);
    std::size_t c2 = c1 == std::string::npos ? c1 : l.find(':', c1 + 1);
    long long bid = 0, cnt = 0;
    if (c2 == std::string::npos || !parse_int_field(l.substr(1, c1 - 1), bid) ||
        !parse_int_field(l.substr(c2 + 1), cnt))
      fail(path, static_cast<int>(i + 1), "block head '" + l + "' is not #id:x:count");
    if (bid != id) continue;
    if (static_cast<std::size_t>(cnt) != n)
      fail(path, static_cast<int>(i + 1), "block has " + std::to_string(cnt) + " values, the grid " + std::to_string(n));
    std::vector<double> v;
    for (std::size_t k = 0; k < n; ++k) {
      v.push_back(num_at(f, i + 1 + k));
      if (!(v.back() > 0)) fail(path, static_cast<int>(i + 2 + k), "stopping power not positive");
    }
    return v;
  }
  fail(path, 0, "has no block for material " + std::to_string(id));
}

struct Icru {
  double a2 = 0, a3 = 0, a4 = 0, a5 = 0;
  int z = 0;
};

Icru read_icru(const std::string& path, int z) {
  NumFile f = load(path);
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const std::string& l = f.lines[i];
    if (l.find_first_not_of(' ') == std::string::npos || l[l.find_first_not_of(' ')] == '#') continue;
    std::string why;
    int zz = 0;
    double a1 = 0;
    Icru c;
    // Free-format numbers: read them one by one.
    std::vector<double> v;
    std::size_t p = 0;
    while (p < l.size()) {
      std::size_t b = l.find_first_not_of(" \t", p);
      if (b == std::string::npos) break;
      std::size_t e = l.find_first_of(" \t", b);
      std::string tok = l.substr(b, e == std::string::npos ? std::string::npos : e - b);
      double x = 0;
      if (!parse_real_field(tok, 0, x)) fail(path, static_cast<int>(i + 1), "'" + tok + "' is not a number");
      v.push_back(x);
      p = e == std::string::npos ? l.size() : e;
    }
    if (v.size() != 6) fail(path, static_cast<int>(i + 1), "a coefficient line needs Z and A1..A5");
    zz = static_cast<int>(v[0]);
    a1 = v[1];
    (void)a1;
    if (zz != z) continue;
    c.z = zz;
    c.a2 = v[2];
    c.a3 = v[3];
    c.a4 = v[4];
    c.a5 = v[5];
    return c;
  }
  fail(path, 0, "has no coefficients for Z=" + std::to_string(z));
}

// ICRU-49 electronic stopping of protons, 1e-15 eV cm2 per atom, at T keV/u.
double icru_eps(const Icru& c, double t) {
  const double tlow = c.z == 6 ? 40.0 : 10.0;
  auto s = [&](double tt) {
    const double slow = c.a2 * std::pow(tt, 0.45);
    const double shigh = c.a3 / tt * std::log(1 + c.a4 / tt + c.a5 * tt);
    return slow * shigh / (slow + shigh);
  };
  if (t < tlow) return s(tlow) * std::sqrt(t / tlow);
  return s(t);
}

double molar_mass(int id) {
  switch (id) {
    case 1: return 1.00794;
    case 2: return 4.002602;
    case 4: return 9.012182;
    case 6: return 12.0107;
    case 22: return 47.867;
    case 185: return 25.9394;
    case 906: return 12.0107;
    default: return 0;
  }
}

struct Part {
  std::string source;
  int id = 0;
  double count = 0, molar = 0;
};

// What the command line asks for.
struct Options {
  std::string beam, dir = ".", title, out_name;
  int ap = 0, at = 0;  // mass numbers of projectile and target of the reaction
  double emin = 0.001, emax = 30;  // beam energy range, MeV
  std::vector<Part> parts;
};

// One --add value, SOURCE:ID:COUNT[:MOLAR-MASS].
Part parse_part(const std::string& s) {
  std::vector<std::string> f;
  std::size_t p = 0;
  while (true) {
    std::size_t c = s.find(':', p);
    f.push_back(s.substr(p, c == std::string::npos ? std::string::npos : c - p));
    if (c == std::string::npos) break;
    p = c + 1;
  }
  if (f.size() < 3 || f.size() > 4) usage_error("--add " + s + ": expected SOURCE:ID:COUNT[:MOLAR-MASS]");
  Part pt;
  pt.source = f[0];
  pt.id = static_cast<int>(number_arg("--add", f[1]));
  pt.count = number_arg("--add", f[2]);
  if (pt.source != "pstar" && pt.source != "astar" && pt.source != "icru49")
    usage_error("--add " + s + ": source must be pstar, astar or icru49");
  if (pt.count <= 0) usage_error("--add " + s + ": the count must be positive");
  if (pt.source != "icru49") {
    pt.molar = f.size() == 4 ? number_arg("--add", f[3]) : molar_mass(pt.id);
    if (pt.molar <= 0) usage_error("--add " + s + ": give the molar mass of material " + f[1]);
  }
  return pt;
}

// The options of the command line; --help prints the usage and ends the run, a call without
// an output file, a beam, a part or the system prints it and exits with status 2.
Options parse_options(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) usage_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (a == "--beam") {
      o.beam = value();
    } else if (a == "--system") {
      o.ap = static_cast<int>(number_arg(a, value()));
      o.at = static_cast<int>(number_arg(a, value()));
    } else if (a == "--dir") {
      o.dir = value();
    } else if (a == "--emin") {
      o.emin = number_arg(a, value());
    } else if (a == "--emax") {
      o.emax = number_arg(a, value());
    } else if (a == "--title") {
      o.title = value();
    } else if (a == "--add") {
      o.parts.push_back(parse_part(value()));
    } else if (!a.empty() && a[0] == '-') {
      usage_error("unknown option " + a);
    } else {
      if (!o.out_name.empty()) usage_error("more than one output file given");
      o.out_name = a;
    }
  }
  if (o.out_name.empty() || o.beam.empty() || o.parts.empty() || o.ap <= 0 || o.at <= 0) {
    std::cerr << kUsage;
    std::exit(2);
  }
  return o;
}

// The rest energy of the beam (MeV), once the options are checked against each other.
double check_options(const Options& o) {
  // The setup tables give the stopping table's name in twelve columns.
  const std::string base_name = o.out_name.substr(o.out_name.find_last_of('/') + 1);
  if (base_name.empty() || base_name.size() > 12)
    usage_error("output name '" + base_name + "' has " + std::to_string(base_name.size()) +
                " characters; the setup table's field for it holds 1 to 12");
  double m_beam = 0;
  if (o.beam == "p") m_beam = kMp;
  else if (o.beam == "d") m_beam = kMd;
  else if (o.beam == "t") m_beam = kMt;
  else if (o.beam == "a") m_beam = kMalpha;
  else if (o.beam == "li7") m_beam = kMli7;
  else usage_error("--beam must be p, d, t, a or li7");
  const bool alpha = o.beam == "a";
  for (const Part& p : o.parts) {
    if (alpha && p.source != "astar") usage_error("an alpha beam takes its stopping from astar parts");
    if (!alpha && p.source == "astar") usage_error("astar parts serve alpha beams only");
  }
  if (o.emax <= o.emin || o.emin <= 0) usage_error("--emin must be positive and below --emax");
  return m_beam;
}

// The source tables: the energy of the source particle at each grid point (MeV) and per part
// its PSTAR/ASTAR block or its ICRU-49 coefficients.
struct Sources {
  std::vector<double> src_e;
  std::vector<std::vector<double>> blocks;
  std::vector<Icru> icru;
};

Sources read_sources(const Options& o) {
  const bool alpha = o.beam == "a";
  // Source grid: proton energies (MeV) or alpha energies (MeV per nucleon, times 4).
  const std::string grid_file = o.dir + (alpha ? "/astarEng.dat" : "/pstarEng.dat");
  const std::string data_file = o.dir + (alpha ? "/ASTAR.dat" : "/PSTAR.dat");
  Sources src;
  const std::vector<double> grid = read_grid(grid_file);
  src.src_e = grid;
  if (alpha)
    for (double& e : src.src_e) e *= 4;
  src.blocks.resize(o.parts.size());
  src.icru.resize(o.parts.size());
  for (std::size_t k = 0; k < o.parts.size(); ++k) {
    if (o.parts[k].source == "icru49") src.icru[k] = read_icru(o.dir + "/icru49_proton_coefficients.txt", o.parts[k].id);
    else src.blocks[k] = read_block(data_file, o.parts[k].id, grid.size());
  }
  return src;
}

// The table: energies on the programs' scale (f_scale times the beam energy) and S.
struct Table {
  std::vector<double> t_e, t_s;
  double f_scale = 1;
};

Table make_rows(const Options& o, const Sources& src, double m_beam) {
  Table t;
  // Table energy scale of the programs.
  t.f_scale = (o.ap + o.at <= 5 && o.ap != 3) ? 2.9945 / o.ap : 1.0;
  const double src_mass = o.beam == "a" ? kMalpha : kMp;
  for (std::size_t i = 0; i < src.src_e.size(); ++i) {
    const double e_beam = src.src_e[i] * m_beam / src_mass;  // same velocity
    if (e_beam < o.emin * (1 - 1e-12) || e_beam > o.emax * (1 + 1e-12)) continue;
    double eps = 0;  // 1e-15 eV cm2 per reacting nucleus, for the source particle
    for (std::size_t k = 0; k < o.parts.size(); ++k) {
      if (o.parts[k].source == "icru49") {
        eps += o.parts[k].count * icru_eps(src.icru[k], src.src_e[i] * 1000 / (kMp / kMevPerU));
      } else {
        // MeV cm2/g * g/mol / (1/mol) = MeV cm2 per atom; 1e21 turns it into 1e-15 eV cm2.
        eps += o.parts[k].count * src.blocks[k][i] * o.parts[k].molar / kAvogadro * 1e21;
      }
    }
    if (o.beam == "li7") {
      const double tk = src.src_e[i] * 1000 / (kMp / kMevPerU);
      const double g2 = 1 - std::exp(-(0.7138 + 0.002797 * tk + 1.348e-6 * tk * tk));
      eps *= 9 * g2;
    }
    t.t_e.push_back(e_beam * t.f_scale);
    t.t_s.push_back(kUnitFactor * eps);
  }
  if (t.t_e.size() < 2) usage_error("fewer than two grid energies in the beam energy range");
  if (t.t_e.size() > 100)
    usage_error("the range holds " + std::to_string(t.t_e.size()) +
                " grid energies; the programs take at most 100: narrow --emin/--emax");
  return t;
}

// Written to a temporary file beside the table and renamed at the end: a failed run leaves
// the old table in place.
void write_table(const Options& o, const Table& t) {
  const std::string tmp_name = o.out_name + ".tmp";
  std::ofstream out(tmp_name, std::ios::binary);
  if (!out) fail(tmp_name, 0, "cannot be written");
  write_record(out, "(I8)", static_cast<int>(t.t_e.size()));
  std::vector<FItem> ie(t.t_e.begin(), t.t_e.end()), is(t.t_s.begin(), t.t_s.end());
  write_records(out, "(1P5E14.6)", ie);
  write_records(out, "(1P5E14.6)", is);
  out << "\n";
  if (!o.title.empty()) out << o.title << "\n";
  out << "Unit: 597.63 * stopping cross section per reacting nucleus in 1e-15 eV cm2.\n";
  out << "Table energy: " << (t.f_scale == 1.0 ? std::string("the beam energy")
                                                : fstr("(F8.5)", t.f_scale).substr(0, 8) + " times the beam energy")
      << ".\n";
  out.close();
  if (!out || std::rename(tmp_name.c_str(), o.out_name.c_str()) != 0) {
    std::remove(tmp_name.c_str());
    fail(o.out_name, 0, "could not be written completely");
  }
}

// The last line: what was written.
void report(const Options& o, const Table& t) {
  std::cout << "mkstop: wrote " << o.out_name << ": " << t.t_e.size() << " points, beam " << o.beam << " "
            << fstr("(1PE10.3)", t.t_e.front() / t.f_scale).substr(0, 10) << " to "
            << fstr("(1PE10.3)", t.t_e.back() / t.f_scale).substr(0, 10) << " MeV, table energy "
            << (t.f_scale == 1.0 ? std::string("= beam energy") : "= " + fstr("(F7.5)", t.f_scale).substr(0, 7) + " x beam energy")
            << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  const double m_beam = check_options(o);
  const Sources src = read_sources(o);
  const Table t = make_rows(o, src, m_beam);
  write_table(o, t);
  report(o, t);
  return 0;
}
