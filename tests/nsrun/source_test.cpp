// nsrun source and the sources of nsrun contspec, end to end on the shipped tables. Every
// source file is read back by a reader of its own, built on the transport codes' input rules
// (an XML parser for OpenMC, the card rules of MCNP, the command grammar of Geant4's GPS), and
// each written distribution is sampled here to reproduce the yields and mean energies of the
// angle table. The reference numbers come from the run itself (its spectrum files and tables).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "temp_dir.h"

using namespace suite;
namespace fs = std::filesystem;
using nlohmann::json;

extern char** environ;

namespace {

const std::string kNsrun = SUITE_BIN_DIR "/nsrun";
const std::string kData = SUITE_SOURCE_DIR "/data";
constexpr double kPi = 3.14159265358979323846;

struct Ran {
  int status = -1;
  std::string out, err;
};

Ran nsrun(std::vector<std::string> args, const fs::path& cwd) {
  args.insert(args.begin(), kNsrun);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = cwd / ".out", err = cwd / ".err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  Ran r;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}
std::vector<std::string> fields(const std::string& s) {
  std::vector<std::string> v;
  std::string cur;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) {
      v.push_back(cur);
      cur.clear();
    } else cur += c;
  }
  v.push_back(cur);
  return v;
}

using Points = std::vector<std::pair<double, double>>;

double trapezoid(const Points& p) {
  double s = 0;
  for (std::size_t i = 1; i < p.size(); ++i)
    s += 0.5 * (p[i].second + p[i - 1].second) * (p[i].first - p[i - 1].first);
  return s;
}

// A spectrum file of contspec: its "E,value" records, and its group lines.
Points spc_points(const fs::path& p) {
  Points pts;
  for (const auto& l : lines(slurp(p))) {
    const auto f = fields(l);
    if (f.size() == 2 && !words(f[0]).empty() && l.rfind("!:", 0) != 0)
      pts.push_back({std::stod(f[0]), std::stod(f[1])});
  }
  return pts;
}
bool spc_has_low_group(const fs::path& p) {
  return slurp(p).find("Low  energy group") != std::string::npos;
}
fs::path spc_in(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".spc") return e.path();
  return {};
}

// ------------------------------------------------------------ the three readers

// One source as a transport code would see it: weight, polar band measured from the beam
// (deg) and a point-wise energy density (MeV, linear between the points).
struct Read {
  double weight = 0, theta_lo = 0, theta_hi = 0;
  Points energy;
};

// A minimal XML parser: elements, attributes, text; comments and the declaration skipped.
struct Node {
  std::string name, text;
  std::map<std::string, std::string> attr;
  std::vector<Node> kids;
  const Node* kid(const std::string& n) const {
    for (const auto& k : kids)
      if (k.name == n) return &k;
    return nullptr;
  }
};

struct XmlParser {
  const std::string& s;
  std::size_t i = 0;
  void skip() {
    for (;;) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      if (s.compare(i, 4, "<!--") == 0) {
        const std::size_t e = s.find("-->", i + 4);
        if (e == std::string::npos) throw std::runtime_error("open comment");
        // "--" may not stand inside a comment.
        if (s.substr(i + 4, e - i - 4).find("--") != std::string::npos)
          throw std::runtime_error("-- inside a comment");
        i = e + 3;
      } else if (s.compare(i, 2, "<?") == 0) {
        i = s.find("?>", i) + 2;
      } else {
        return;
      }
    }
  }
  Node element() {
    skip();
    if (s[i] != '<') throw std::runtime_error("element expected at " + std::to_string(i));
    Node n;
    ++i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '>' && s[i] != '/')
      n.name += s[i++];
    for (;;) {
      while (std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      if (s[i] == '/') {
        if (s[i + 1] != '>') throw std::runtime_error("bad />");
        i += 2;
        return n;
      }
      if (s[i] == '>') {
        ++i;
        break;
      }
      const std::size_t eq = s.find('=', i);
      std::string key = s.substr(i, eq - i);
      const char q = s[eq + 1];
      if (q != '"' && q != '\'') throw std::runtime_error("unquoted attribute");
      const std::size_t end = s.find(q, eq + 2);
      if (n.attr.count(key)) throw std::runtime_error("repeated attribute " + key);
      n.attr[key] = s.substr(eq + 2, end - eq - 2);
      i = end + 1;
    }
    for (;;) {
      const std::size_t at = i;
      skip();
      if (s.compare(i, 2, "</") == 0) {
        i += 2;
        const std::size_t e = s.find('>', i);
        if (s.substr(i, e - i) != n.name) throw std::runtime_error("mismatched </" + n.name + ">");
        i = e + 1;
        return n;
      }
      if (s[i] == '<') {
        n.kids.push_back(element());
      } else {
        i = at;
        const std::size_t e = s.find('<', i);
        n.text += s.substr(i, e - i);
        i = e;
      }
    }
  }
};

std::vector<double> numbers(const std::string& text) {
  std::vector<double> v;
  for (const auto& w : words(text)) v.push_back(std::stod(w));
  return v;
}

std::vector<Read> read_openmc(const std::string& xml, json& settings) {
  XmlParser p{xml};
  const Node root = p.element();
  p.skip();
  EXPECT_EQ(p.i, xml.size()) << "text after the root element";
  EXPECT_EQ(root.name, "settings");
  const Node* mode = root.kid("run_mode");
  settings["run_mode"] = mode ? words(mode->text) : std::vector<std::string>{};
  settings["particles"] = root.kid("particles") != nullptr;
  settings["batches"] = root.kid("batches") != nullptr;
  std::vector<Read> out;
  for (const Node& src : root.kids) {
    if (src.name != "source") continue;
    Read r;
    r.weight = std::stod(src.attr.at("strength"));
    EXPECT_EQ(src.attr.at("particle"), "neutron");
    const Node* space = src.kid("space");
    EXPECT_TRUE(space && space->attr.at("type") == "point");
    EXPECT_EQ(numbers(space->kid("parameters")->text), (std::vector<double>{0, 0, 0}));
    const Node* angle = src.kid("angle");
    EXPECT_TRUE(angle && angle->attr.at("type") == "mu-phi");
    EXPECT_EQ(numbers(angle->kid("reference_uvw")->text), (std::vector<double>{0, 0, 1}));
    const Node* mu = angle->kid("mu");
    EXPECT_EQ(mu->attr.at("type"), "uniform");
    const auto ab = numbers(mu->kid("parameters")->text);
    EXPECT_EQ(ab.size(), 2u);
    EXPECT_LT(ab[0], ab[1]);
    r.theta_lo = std::acos(ab[1]) * 180 / kPi;
    r.theta_hi = std::acos(ab[0]) * 180 / kPi;
    const auto phi = numbers(angle->kid("phi")->kid("parameters")->text);
    EXPECT_NEAR(phi.at(0), 0, 1e-12);
    EXPECT_NEAR(phi.at(1), 2 * kPi, 1e-12);
    const Node* en = src.kid("energy");
    EXPECT_EQ(en->attr.at("type"), "tabular");
    EXPECT_EQ(en->attr.at("interpolation"), "linear-linear");
    const auto xp = numbers(en->kid("parameters")->text);
    EXPECT_EQ(xp.size() % 2, 0u);
    const std::size_t n = xp.size() / 2;
    for (std::size_t k = 0; k < n; ++k) r.energy.push_back({xp[k] * 1e-6, xp[n + k] * 1e6});  // eV
    out.push_back(r);
  }
  return out;
}

// MCNP cards: at most 80 columns a line; "c " comment lines; a card continued by five blanks
// in columns 1-5 of the next line or by a trailing "&"; "$" starts an end-of-line comment.
std::map<std::string, std::vector<std::string>> read_mcnp_cards(const std::string& text) {
  std::map<std::string, std::vector<std::string>> cards;
  std::string current;
  bool continued = false;
  for (std::string l : lines(text)) {
    EXPECT_LE(l.size(), 80u) << l;
    if (l.rfind("c ", 0) == 0 || l == "c") continue;
    const std::size_t dollar = l.find('$');
    if (dollar != std::string::npos) l = l.substr(0, dollar);
    const bool blanks5 = l.size() >= 5 && l.substr(0, 5) == "     ";
    auto w = words(l);
    const bool amp = !w.empty() && w.back() == "&";
    if (amp) w.pop_back();
    if (blanks5 || continued) {
      EXPECT_FALSE(current.empty()) << "continuation without a card: " << l;
      cards[current].insert(cards[current].end(), w.begin(), w.end());
    } else {
      EXPECT_FALSE(w.empty());
      current = w[0];
      EXPECT_EQ(cards.count(current), 0u) << "card given twice: " << current;
      cards[current].assign(w.begin() + 1, w.end());
    }
    continued = amp;
  }
  return cards;
}

std::vector<Read> read_mcnp(const std::string& text) {
  auto cards = read_mcnp_cards(text);
  std::string sdef;
  for (const auto& w : cards["SDEF"]) sdef += w + " ";
  for (const char* k : {"POS=0 0 0 ", "VEC=0 0 1 ", "DIR=D1 ", "ERG=FDIR=D2 ", "PAR=1 "})
    EXPECT_NE(sdef.find(k), std::string::npos) << k << " in " << sdef;
  const auto& si1 = cards["SI1"];
  const auto& sp1 = cards["SP1"];
  const auto& ds2 = cards["DS2"];
  EXPECT_EQ(si1.at(0), "H");
  EXPECT_EQ(sp1.at(0), "D");
  EXPECT_EQ(sp1.at(1), "0");  // a histogram's first probability
  EXPECT_EQ(ds2.at(0), "S");
  std::vector<double> edges;
  for (std::size_t k = 1; k < si1.size(); ++k) edges.push_back(std::stod(si1[k]));
  for (std::size_t k = 1; k < edges.size(); ++k) EXPECT_LT(edges[k - 1], edges[k]);
  EXPECT_EQ(sp1.size(), edges.size() + 1);
  EXPECT_EQ(ds2.size(), edges.size());
  std::vector<Read> out;
  for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
    Read r;
    r.weight = std::stod(sp1.at(b + 2));
    r.theta_lo = std::acos(edges[b + 1]) * 180 / kPi;
    r.theta_hi = std::acos(edges[b]) * 180 / kPi;
    const std::string n = ds2.at(b + 1);
    const auto& si = cards["SI" + n];
    const auto& sp = cards["SP" + n];
    EXPECT_EQ(si.at(0), "A");
    EXPECT_EQ(si.size(), sp.size() + 1);
    for (std::size_t k = 1; k < si.size(); ++k) {
      r.energy.push_back({std::stod(si[k]), std::stod(sp.at(k - 1))});
      if (k > 1) {
        EXPECT_LT(r.energy[k - 2].first, r.energy[k - 1].first) << "SI" << n << " A";
      }
    }
    out.push_back(r);
  }
  return out;
}

// GPS macro: the first source takes /gps/source/intensity, each further one starts with
// /gps/source/add; /gps/hist/inter follows the points of its histogram. The direction is
// opposite to the (theta, phi) vector of the angular frame, whose z axis is rot1 x rot2.
std::vector<Read> read_gps(const std::string& text) {
  std::vector<Read> out;
  std::map<std::string, std::vector<std::string>> seen;
  std::vector<double> rot1, rot2;
  bool inter = false;
  const auto close = [&] {
    if (out.empty()) return;
    EXPECT_TRUE(inter) << "no /gps/hist/inter after the points";
    for (const char* c : {"/gps/particle", "/gps/pos/type", "/gps/pos/centre", "/gps/ang/type",
                          "/gps/ene/type", "/gps/hist/type"})
      EXPECT_EQ(seen.count(c), 1u) << c;
    EXPECT_EQ(seen["/gps/particle"], std::vector<std::string>{"neutron"});
    EXPECT_EQ(seen["/gps/pos/type"], std::vector<std::string>{"Point"});
    EXPECT_EQ(seen["/gps/pos/centre"], (std::vector<std::string>{"0", "0", "0", "cm"}));
    EXPECT_EQ(seen["/gps/ang/type"], std::vector<std::string>{"iso"});
    EXPECT_EQ(seen["/gps/ene/type"], std::vector<std::string>{"Arb"});
    EXPECT_EQ(seen["/gps/hist/type"], std::vector<std::string>{"arb"});
    // Frame z axis; the band [min, max] about it is fired about minus that axis.
    const double z[3] = {rot1[1] * rot2[2] - rot1[2] * rot2[1], rot1[2] * rot2[0] - rot1[0] * rot2[2],
                         rot1[0] * rot2[1] - rot1[1] * rot2[0]};
    const double zn = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    const double lo = std::stod(seen["/gps/ang/mintheta"].at(0)), hi = std::stod(seen["/gps/ang/maxtheta"].at(0));
    EXPECT_EQ(seen["/gps/ang/mintheta"].at(1), "deg");
    EXPECT_EQ(seen["/gps/ang/maxtheta"].at(1), "deg");
    const double fired_axis_z = -z[2] / zn;  // the beam is +z
    if (fired_axis_z > 0.999999) {
      out.back().theta_lo = lo;
      out.back().theta_hi = hi;
    } else {
      EXPECT_LT(fired_axis_z, -0.999999) << "frame neither along nor against the beam";
      out.back().theta_lo = 180 - hi;
      out.back().theta_hi = 180 - lo;
    }
  };
  for (const auto& l : lines(text)) {
    if (l.empty() || l[0] == '#') continue;
    auto w = words(l);
    const std::string cmd = w[0];
    w.erase(w.begin());
    if (cmd == "/gps/source/intensity" || cmd == "/gps/source/add") {
      EXPECT_EQ(cmd == "/gps/source/intensity", out.empty()) << l;
      close();
      out.push_back({});
      out.back().weight = std::stod(w.at(0));
      seen.clear();
      inter = false;
      continue;
    }
    if (cmd == "/gps/source/list") continue;
    EXPECT_FALSE(out.empty()) << "command before the first source: " << l;
    if (cmd == "/gps/hist/point") {
      EXPECT_FALSE(inter) << "point after /gps/hist/inter";
      out.back().energy.push_back({std::stod(w.at(0)), std::stod(w.at(1))});
    } else if (cmd == "/gps/hist/inter") {
      EXPECT_EQ(w, std::vector<std::string>{"Lin"});
      inter = true;
    } else if (cmd == "/gps/ang/rot1") {
      rot1 = {std::stod(w.at(0)), std::stod(w.at(1)), std::stod(w.at(2))};
    } else if (cmd == "/gps/ang/rot2") {
      rot2 = {std::stod(w.at(0)), std::stod(w.at(1)), std::stod(w.at(2))};
    } else {
      seen[cmd] = w;
    }
  }
  close();
  return out;
}

// ------------------------------------------------------------ the sampler

// Samples the sources as a transport code does (a source by its weight, the polar cosine
// uniform in its band, the energy from its linear-linear density), with stratified random
// numbers so that the estimates hold well within 1 % for a few 10^5 histories. Per computed
// angle (the band holding the sample): the emitted neutrons per sr and their mean energy.
struct Tally {
  double per_sr = 0, mean = 0;
};
std::map<double, Tally> sample(const std::vector<Read>& src, double total,
                               const std::vector<std::pair<double, std::pair<double, double>>>& bins) {
  const int n = 400000;
  double wsum = 0;
  for (const auto& s : src) wsum += s.weight;
  std::vector<double> count(bins.size(), 0), esum(bins.size(), 0);
  std::uint64_t state = 12345;
  const auto rnd = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
  };
  for (int i = 0; i < n; ++i) {
    // The source: stratified in its number.
    double u = (i + 0.5) / n * wsum;
    std::size_t k = 0;
    while (k + 1 < src.size() && u > src[k].weight) u -= src[k++].weight;
    const Read& s = src[k];
    const double in_stratum = std::clamp(u / s.weight, 0.0, 1.0);  // uniform within the source
    const double mu_lo = std::cos(s.theta_hi * kPi / 180), mu_hi = std::cos(s.theta_lo * kPi / 180);
    const double theta = std::acos(mu_lo + rnd() * (mu_hi - mu_lo)) * 180 / kPi;
    // The energy: a segment by its area, then inside it from the linear density.
    const Points& p = s.energy;
    double area = 0;
    for (std::size_t j = 1; j < p.size(); ++j) area += 0.5 * (p[j].second + p[j - 1].second) * (p[j].first - p[j - 1].first);
    double v = in_stratum * area;
    std::size_t j = 1;
    for (; j + 1 < p.size(); ++j) {
      const double a = 0.5 * (p[j].second + p[j - 1].second) * (p[j].first - p[j - 1].first);
      if (v <= a) break;
      v -= a;
    }
    const double e0 = p[j - 1].first, h = p[j].first - p[j - 1].first;
    const double f0 = p[j - 1].second, f1 = p[j].second;
    const double slope = (f1 - f0) / h;
    const double x = std::fabs(slope) < 1e-300 * (f0 + 1) ? v / f0
                     : (-f0 + std::sqrt(std::max(0.0, f0 * f0 + 2 * slope * v))) / slope;
    const double e = e0 + std::clamp(x, 0.0, h);
    for (std::size_t b = 0; b < bins.size(); ++b)
      if (theta >= bins[b].second.first && theta <= bins[b].second.second) {
        count[b] += 1;
        esum[b] += e;
        break;
      }
  }
  std::map<double, Tally> t;
  for (std::size_t b = 0; b < bins.size(); ++b) {
    const double omega = 2 * kPi * (std::cos(bins[b].second.first * kPi / 180) -
                                    std::cos(bins[b].second.second * kPi / 180));
    t[bins[b].first] = {count[b] / n * total / omega, count[b] > 0 ? esum[b] / count[b] : 0};
  }
  return t;
}

struct AngleRow {
  double angle, yield, mean, lo, hi, strength;
  std::string notes;
};
std::vector<AngleRow> angle_rows(const fs::path& p) {
  std::vector<AngleRow> v;
  const auto ls = lines(slurp(p));
  EXPECT_EQ(fields(ls.at(0)).at(0), "angle_lab_deg");
  for (std::size_t i = 1; i < ls.size(); ++i) {
    const auto f = fields(ls[i]);
    v.push_back({std::stod(f[0]), std::stod(f[1]), std::stod(f[2]), std::stod(f[3]),
                 std::stod(f[4]), std::stod(f[5]), f.at(6)});
  }
  return v;
}

void check_sampled(const std::vector<Read>& src, const std::vector<AngleRow>& rows, double total,
                   const char* code) {
  SCOPED_TRACE(code);
  // The sampler draws the sources by their relative weights (MCNP's SP1 need not be
  // normalised) and scales the counts to the run's total.
  std::vector<std::pair<double, std::pair<double, double>>> bins;
  for (const auto& r : rows) bins.push_back({r.angle, {r.lo, r.hi}});
  const auto t = sample(src, total, bins);
  for (const auto& r : rows) {
    if (r.strength == 0) {
      EXPECT_EQ(t.at(r.angle).per_sr, 0) << r.angle;
      continue;
    }
    EXPECT_NEAR(t.at(r.angle).per_sr / r.yield, 1, 0.01) << r.angle << " deg";
    EXPECT_NEAR(t.at(r.angle).mean / r.mean, 1, 0.01) << r.angle << " deg";
  }
}

}  // namespace

// 7Li(p,n) from 2.5 MeV down to the threshold through the double-valued range, 15-degree
// steps: the tables, the totals and the three codes' files, read back and sampled.
TEST(NsrunSourceTerm, AnglesFromATargetThatStopsTheBeam) {
  TempDir tmp;
  const Ran r = nsrun({"source", "--id", "7", "--beam", "2.5", "--spacing", "0.01", "--thick",
                       "--angle-range", "0:180:15", "--source", "mcnp,openmc,geant4",
                       "--current", "2", "--data", kData, "--out", "run"},
                      tmp.path);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const fs::path run = tmp.path / "run";
  const json rec = json::parse(slurp(run / "run.json"));
  EXPECT_EQ(rec["status"], "ok");

  // The angle-energy table against each angle's own contspec spectrum files: the high group of
  // the run at that angle, and below it the low-energy group of its second run, point for point.
  std::map<double, Points> ae;
  const auto ael = lines(slurp(run / "angle_energy.csv"));
  EXPECT_EQ(ael.at(0), "angle_lab_deg,neutron_energy_MeV,spectrum_n_per_MeV_sr_uC");
  for (std::size_t i = 1; i < ael.size(); ++i) {
    const auto f = fields(ael[i]);
    ae[std::stod(f[0])].push_back({std::stod(f[1]), std::stod(f[2])});
  }
  const auto rows = angle_rows(run / "angles.csv");
  ASSERT_EQ(rows.size(), 13u);
  double total = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.angle);
    const Points& s = ae[row.angle];
    ASSERT_GT(s.size(), 2u);
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_GT(s[i].first, s[i - 1].first);
    for (std::size_t i = 1; i + 1 < s.size(); ++i) EXPECT_GT(s[i].second, 0) << s[i].first;
    EXPECT_NEAR(trapezoid(s) / row.yield, 1, 1e-6);
    const fs::path dir = run / ("angle-" + std::string(row.angle < 10 ? "00" : row.angle < 100 ? "0" : "") +
                                std::to_string(static_cast<int>(row.angle)));
    Points expect = spc_points(spc_in(dir));
    if (fs::exists(dir / "low-group")) {
      const fs::path low = spc_in(dir / "low-group");
      ASSERT_TRUE(spc_has_low_group(low));
      Points both = spc_points(low);
      both.resize(both.size() / 2);  // the low-energy group comes first
      both.insert(both.end(), expect.begin(), expect.end());
      expect = both;
    }
    ASSERT_EQ(s.size(), expect.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      EXPECT_NEAR(s[i].first, expect[i].first, 1e-9 * expect[i].first + 1e-15);
      EXPECT_NEAR(s[i].second, expect[i].second, 1e-9 * expect[i].second);
    }
    // The bins: edges halfway between the computed angles.
    EXPECT_NEAR(row.lo, std::max(0.0, row.angle - 7.5), 1e-9);
    EXPECT_NEAR(row.hi, std::min(180.0, row.angle + 7.5), 1e-9);
    total += row.yield * 2 * kPi * (std::cos(row.lo * kPi / 180) - std::cos(row.hi * kPi / 180));
  }
  // The forward angles of a double-valued range take the low-energy group from a second run.
  EXPECT_TRUE(fs::exists(run / "angle-000" / "low-group"));
  EXPECT_FALSE(fs::exists(run / "angle-120" / "low-group"));
  EXPECT_LT(ae[0].front().first, 0.5 * spc_points(spc_in(run / "angle-000")).front().first);

  // The totals: the 4 pi sum against contspec's own total output of the same series.
  EXPECT_NEAR(rec["total_yield_n_per_uC"].get<double>() / total, 1, 1e-9);
  std::string total_line;
  for (const auto& l : lines(slurp(run / "angle-000" / "screen.txt")))
    if (l.find("abs. TOTAL neutron output=") != std::string::npos) total_line = l;
  const double printed = std::stod(total_line.substr(total_line.find('=') + 1)) * 1e6;
  EXPECT_NEAR(rec["contspec_total_output_n_per_uC"].get<double>() / printed, 1, 1e-9);
  EXPECT_NEAR(total / printed, 1, 0.02);
  EXPECT_NEAR(rec["total_yield_n_per_s"].get<double>() / (2 * total), 1, 1e-9);
  // The series ran to the end the beam can reach: as many steps as listed energies.
  int incident = 0;
  for (const auto& l : lines(slurp(run / "angle-000" / "for002.dat")))
    if (l.rfind(" INCIDENT LAB ENERGY", 0) == 0) ++incident;
  EXPECT_EQ(rec["series"]["steps"].get<int>(), incident);
  EXPECT_NE(r.out.find("in " + std::to_string(incident) + " steps"), std::string::npos) << r.out;

  // OpenMC: a complete fixed-source settings document, one source per bin.
  json settings;
  const auto omc = read_openmc(slurp(run / "settings.xml"), settings);
  EXPECT_EQ(settings["run_mode"], (std::vector<std::string>{"fixed", "source"}));
  EXPECT_TRUE(settings["particles"].get<bool>() && settings["batches"].get<bool>());
  ASSERT_EQ(omc.size(), 13u);
  double omc_sum = 0;
  for (std::size_t k = 0; k < omc.size(); ++k) {
    omc_sum += omc[k].weight;
    EXPECT_NEAR(omc[k].theta_lo, rows[k].lo, 1e-6);
    EXPECT_NEAR(omc[k].theta_hi, rows[k].hi, 1e-6);
    EXPECT_NEAR(omc[k].weight / rows[k].strength, 1, 1e-6);
  }
  EXPECT_NEAR(omc_sum / total, 1, 1e-6);
  check_sampled(omc, rows, total, "openmc");
  // The Python file holds the same sources.
  const std::string py = slurp(run / "source.py");
  std::size_t calls = 0;
  for (std::size_t p = 0; (p = py.find("openmc.IndependentSource(", p)) != std::string::npos; ++p) ++calls;
  EXPECT_EQ(calls, 13u);
  EXPECT_NE(py.find("settings.source = sources"), std::string::npos);

  const auto mcnp = read_mcnp(slurp(run / "source.sdef"));
  ASSERT_EQ(mcnp.size(), 13u);
  double sp_sum = 0;
  for (const auto& s : mcnp) sp_sum += s.weight;
  EXPECT_NEAR(sp_sum / total, 1, 1e-5);
  check_sampled(mcnp, rows, total, "mcnp");
  EXPECT_NE(slurp(run / "source.sdef").find("normalisation:"), std::string::npos);

  const auto gps = read_gps(slurp(run / "source.mac"));
  ASSERT_EQ(gps.size(), 13u);
  check_sampled(gps, rows, total, "geant4");
}

// A beam that starts inside the double-valued range (both groups from one run), one angle per
// contspec run; angles beyond the cone; bad command lines.
TEST(NsrunSourceTerm, OneAngleBothGroupsAndTheCone) {
  TempDir tmp;
  // The series the old --steps 100 broke off: --thick runs it to the threshold.
  const Ran c = nsrun({"contspec", "--id", "7", "--beam", "1.91", "--spacing", "0.002", "--thick",
                       "--angle", "0", "--source", "mcnp,openmc,geant4", "--data", kData, "--out",
                       "one"},
                      tmp.path);
  ASSERT_EQ(c.status, 0) << c.err;
  const fs::path one = tmp.path / "one";
  const fs::path spc = spc_in(one);
  ASSERT_TRUE(spc_has_low_group(spc));
  // The two groups joined point to point: nothing between them, energies rising.
  const Points file = spc_points(spc);
  std::vector<Read> omc;
  json settings;
  omc = read_openmc(slurp(one / "settings.xml"), settings);
  ASSERT_EQ(omc.size(), 1u);
  ASSERT_EQ(omc[0].energy.size(), file.size());
  for (std::size_t i = 0; i < file.size(); ++i)
    EXPECT_NEAR(omc[0].energy[i].first, file[i].first, 1e-9 * file[i].first + 1e-15);
  const auto mcnp = read_mcnp(slurp(one / "source.sdef"));
  ASSERT_EQ(mcnp.size(), 1u);
  EXPECT_EQ(mcnp[0].energy.size(), file.size());
  // The angle is stated, and the strength is the spectrum's integral over the half-degree band.
  std::string stated;  // the MCNP comment lines as one text
  for (const auto& l : lines(slurp(one / "source.sdef")))
    if (l.rfind("c ", 0) == 0)
      for (const auto& w : words(l.substr(2))) stated += w + " ";
  for (const std::string& f : {stated, slurp(one / "settings.xml"), slurp(one / "source.mac")})
    EXPECT_NE(f.find("at the laboratory angle 0 deg"), std::string::npos) << f;
  const double band = 2 * kPi * (1 - std::cos(0.5 * kPi / 180));
  EXPECT_NEAR(omc[0].weight / (trapezoid(file) * band), 1, 1e-6);
  EXPECT_NEAR(omc[0].theta_hi, 0.5, 1e-6);
  EXPECT_EQ(read_gps(slurp(one / "source.mac")).size(), 1u);

  // At 1.91 MeV the cone is narrower than 90 degrees: that bin is empty and says so.
  const Ran s = nsrun({"source", "--id", "7", "--beam", "1.91", "--spacing", "0.002", "--thick",
                       "--angles", "15,30,90", "--source", "openmc", "--jobs", "2", "--data", kData,
                       "--out", "cone"},
                      tmp.path);
  ASSERT_EQ(s.status, 0) << s.err;
  const auto rows = angle_rows(tmp.path / "cone" / "angles.csv");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].strength, 0);
  EXPECT_NE(rows[2].notes.find("cone"), std::string::npos);
  EXPECT_NE(s.out.find("angle 90 deg: beyond the emission cone"), std::string::npos) << s.out;
  EXPECT_GT(rows[1].strength, 0);
  EXPECT_EQ(read_openmc(slurp(tmp.path / "cone" / "settings.xml"), settings).size(), 2u);
  // Without 0 degrees among the angles, contspec's total comes from a run of its own there.
  std::string total_line;
  for (const auto& l : lines(slurp(tmp.path / "cone" / "total-0" / "screen.txt")))
    if (l.find("abs. TOTAL neutron output=") != std::string::npos) total_line = l;
  ASSERT_FALSE(total_line.empty());
  EXPECT_NEAR(json::parse(slurp(tmp.path / "cone" / "run.json"))["contspec_total_output_n_per_uC"]
                      .get<double>() /
                  (std::stod(total_line.substr(total_line.find('=') + 1)) * 1e6),
              1, 1e-9);

  // T(d,n) slowing to the table's lowest energy: backward of 90 degrees the neutron energy
  // rises as the beam slows (the spectrum file lists it falling). Each angle's yield is the
  // spectrum file's own "angular diff. yield" (printed to four digits).
  const Ran x = nsrun({"source", "--id", "5", "--beam", "0.5", "--spacing", "0.02", "--thick",
                       "--angles", "0,90,180", "--data", kData, "--out", "exo"},
                      tmp.path);
  ASSERT_EQ(x.status, 0) << x.err;
  const auto exo = angle_rows(tmp.path / "exo" / "angles.csv");
  ASSERT_EQ(exo.size(), 3u);
  for (const auto& row : exo) {
    SCOPED_TRACE(row.angle);
    const std::string name = row.angle == 0 ? "000" : row.angle == 90 ? "090" : "180";
    const std::string text = slurp(spc_in(tmp.path / "exo" / ("angle-" + name)));
    const std::string tag = "angular diff. yield=";
    ASSERT_NE(text.find(tag), std::string::npos);
    const double printed = std::stod(text.substr(text.find(tag) + tag.size()));
    EXPECT_NEAR(row.yield / printed, 1, 1e-3);
  }
  // The series ends a step above the lowest energy of the run's Legendre table.
  const double lowest = std::stod(words(lines(slurp(tmp.path / "exo" / "angle-000" / "tdn.leg")).at(0)).at(0));
  const double end = json::parse(slurp(tmp.path / "exo" / "run.json"))["series"]["beam_end_MeV"].get<double>();
  EXPECT_GE(end, lowest);
  EXPECT_LT(end, lowest + 0.005);

  struct Bad {
    std::vector<std::string> args;
    std::string option;
  };
  const std::vector<std::string> base = {"source", "--id", "7", "--beam", "2.5", "--spacing", "0.01"};
  const std::vector<Bad> bad = {
      {{"--thick", "--angles", "0,190"}, "--angles"},
      {{"--thick", "--angles", "30,0,30"}, "--angles"},
      {{"--thick", "--angle-range", "0:200:10"}, "--angle-range"},
      {{"--thick", "--angles", "0", "--jobs", "0"}, "--jobs"},
      {{"--thick", "--steps", "10", "--angles", "0"}, "--thick"},
      {{"--angles", "0"}, "--steps"},
      {{"--thick", "--angles", "0", "--current", "-1"}, "--current"},
      {{"--thick", "--angles", "0", "--source", "fluka"}, "--source"},
  };
  for (const Bad& b : bad) {
    std::vector<std::string> args = base;
    args.insert(args.end(), b.args.begin(), b.args.end());
    args.insert(args.end(), {"--data", kData});
    const Ran e = nsrun(args, tmp.path);
    EXPECT_EQ(e.status, 64) << b.option << ": " << e.err;
    EXPECT_NE(e.err.find(b.option), std::string::npos) << e.err;
  }
  const Ran e = nsrun({"contspec", "--id", "7", "--beam", "2.5", "--spacing", "0.01", "--thick",
                       "--steps", "10", "--angle", "0", "--data", kData},
                      tmp.path);
  EXPECT_EQ(e.status, 64);
  EXPECT_NE(e.err.find("--thick"), std::string::npos) << e.err;
}
