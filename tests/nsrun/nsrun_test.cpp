// nsrun end to end: the built nsrun runs the built programs on the shipped tables in temporary
// directories. The checks compare nsrun's products with the program's own files of the same
// run (listing, spectrum file), read here independently of the layouts, or with closed forms;
// no number of the Legendre tables is pinned.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "../harness.h"
#include "output/layouts.h"
#include "temp_dir.h"

using namespace suite;

namespace fs = std::filesystem;

// start() copies this process environment list entry by entry, so a child inherits everything
// except the names a test replaces or removes.
extern char** environ;

namespace {

// SUITE_BIN_DIR and SUITE_SOURCE_DIR must be string literals supplied by the build, since they are
// joined to the suffix at compile time. The paths need to be absolute, because start() changes the
// child's directory before the program is executed.
const std::string kNsrun = SUITE_BIN_DIR "/nsrun";
const std::string kData = SUITE_SOURCE_DIR "/data";

// Handle passed from start() to finish(). A pid of -1 means the program could not be started. The
// two files hold the child's output until finish() has read and removed them.
struct Spawned {
  pid_t pid = -1;
  fs::path out, err;
};

// Starts a program directly (no shell) in `cwd`, stdout and stderr to files; env entries
// "NAME=value" replace the inherited ones, "NAME=" removes one.
Spawned start(const std::vector<std::string>& args, const fs::path& cwd,
              const std::vector<std::string>& env = {}, const std::string& tag = "nsrun") {
  Spawned s;
  s.out = cwd / ("." + tag + ".out");
  s.err = cwd / ("." + tag + ".err");
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    const std::string kv(*e);
    bool replaced = false;
    for (const auto& x : env)
      if (kv.substr(0, kv.find('=') + 1) == x.substr(0, x.find('=') + 1)) replaced = true;
    if (!replaced) envs.push_back(kv);
  }
  for (const auto& x : env)
    if (x.back() != '=') envs.push_back(x);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The stop signals as a terminal would deliver them, whatever the test runner ignores.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t dflt;
  sigemptyset(&dflt);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&dflt, sig);
  posix_spawnattr_setsigdefault(&attr, &dflt);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  if (posix_spawn(&s.pid, argv[0], &fa, &attr, argv.data(), envp.data()) != 0) s.pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  return s;
}

// status holds the exit code only after a normal exit. It stays -1 if the program never started,
// was ended by a signal or ran out of time, so a comparison with an expected exit code fails in
// those cases.
struct Ran {
  int status = -1;
  std::string out, err;
};

// The exit status of a started program, -1 when it did not exit normally.
int wait_for(const Spawned& s) {
  if (s.pid < 0) return -1;
  // Bounded: a run that hangs is killed and fails the test.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int st = 0;
  for (;;) {
    const pid_t w = ::waitpid(s.pid, &st, WNOHANG);
    if (w == s.pid) break;
    if (std::chrono::steady_clock::now() > end) {
      ::kill(s.pid, SIGKILL);
      ::waitpid(s.pid, &st, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

Ran finish(const Spawned& s) {
  Ran r;
  if (s.pid < 0) return r;
  r.status = wait_for(s);
  r.out = slurp(s.out);
  r.err = slurp(s.err);
  fs::remove(s.out);
  fs::remove(s.err);
  return r;
}

// Runs nsrun to its end and returns the result. The executable goes in front of the arguments as
// argv[0], which is also the path start() executes; the install test passes its installed copy as
// exe.
Ran run_nsrun(const std::vector<std::string>& args, const fs::path& cwd,
          const std::vector<std::string>& env = {}, const std::string& exe = kNsrun) {
  std::vector<std::string> a{exe};
  a.insert(a.end(), args.begin(), args.end());
  return finish(start(a, cwd, env));
}

// Lists the entries under runs/, where the tests without --out look for their run directories. A
// missing runs/ gives an empty list, which is how the tests check that nothing was run. Sorting is
// needed because directory iteration has no defined order.
std::vector<fs::path> run_dirs(const fs::path& cwd) {
  std::vector<fs::path> d;
  if (fs::exists(cwd / "runs"))
    for (const auto& e : fs::directory_iterator(cwd / "runs")) d.push_back(e.path());
  std::sort(d.begin(), d.end());
  return d;
}

// Splits at sep outside double quotes and drops the quotes themselves. A trailing separator yields
// a last empty cell, so a,"b,c", becomes the three cells a, then b,c and an empty one.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    else if (c == sep && !quoted) {
      out.push_back(cur);
      cur.clear();
    } else cur.push_back(c);
  }
  out.push_back(cur);
  return out;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// True when strtod consumes the whole string. The excluded letters rule out the other forms strtod
// accepts, which are hexadecimal, nan and inf, while 4.252E-01 passes. A field of asterisks fails
// because strtod stops at its first character.
bool number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return *end == '\0' && s.find_first_of("xXnNiI") == std::string::npos;
}

// The text after `tag` up to the next blank, quote or '<' (a number in a file).
std::string after(const std::string& text, const std::string& tag) {
  // A missing tag gives an empty string, which number() refuses, so the callers'
  // ASSERT_TRUE(number(...)) also catches an absent tag.
  const std::size_t p = text.find(tag);
  if (p == std::string::npos) return "";
  std::size_t b = p + tag.size();
  while (b < text.size() && text[b] == ' ') ++b;
  // Without a terminator find_first_of returns npos and the substring runs to the end of the text.
  // For strength="2.5E3" with the tag strength=" the closing quote ends the value and 2.5E3 is
  // returned.
  const std::size_t e = text.find_first_of(" \"<\n", b);
  return text.substr(b, e - b);
}

// A CSV file as rows of cells by column name.
std::vector<std::map<std::string, std::string>> read_csv(const fs::path& p) {
  // The first line supplies the column names. Cells beyond the header are dropped, and a short
  // line lacks its last columns, so a later at() on one of them throws and fails the test.
  const auto lines = lines_of(slurp(p));
  std::vector<std::map<std::string, std::string>> rows;
  if (lines.empty()) return rows;
  const auto head = split(lines[0], ',');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto cells = split(lines[i], ',');
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < head.size() && k < cells.size(); ++k) row[head[k]] = cells[k];
    rows.push_back(row);
  }
  return rows;
}

// The lines of a listing that consist of `n` numbers and nothing else: the angle lines.
std::vector<std::vector<std::string>> numeric_lines(const std::string& text, std::size_t n) {
  // The exact word count separates angle lines from other numeric lines, so the caller has to give
  // the number of fields its program prints. Words stay as text, which lets the tests compare the
  // printed digits.
  std::vector<std::vector<std::string>> out;
  for (const auto& l : lines_of(text)) {
    const auto w = words(l);
    if (w.size() != n) continue;
    if (std::all_of(w.begin(), w.end(), number)) out.push_back(w);
  }
  return out;
}

// Trapezoid integral of (x, y) points.
double trapezoid(const std::vector<std::pair<double, double>>& p) {
  // Points need not be equally spaced, and fewer than two give 0. The points (0, 1) and (2, 3)
  // give 0.5 * (3 + 1) * 2 = 4.
  double s = 0;
  for (std::size_t i = 1; i < p.size(); ++i)
    s += 0.5 * (p[i].second + p[i - 1].second) * (p[i].first - p[i - 1].first);
  return s;
}

// The numbers after a card name, over its continuation lines (5 blanks).
std::vector<double> card_values(const std::string& text, const std::string& card) {
  // The flag in is set by the card line and stays set over lines that start with five blanks; any
  // other line clears it. Values therefore come only from the wanted card, and stod throws if one
  // of its words does not begin with a number.
  std::vector<double> v;
  bool in = false;
  for (const auto& l : lines_of(text)) {
    if (l.rfind(card, 0) == 0) {
      in = true;
      for (const auto& w : words(l.substr(card.size()))) v.push_back(std::stod(w));
    } else if (in && l.rfind("     ", 0) == 0) {
      for (const auto& w : words(l)) v.push_back(std::stod(w));
    } else {
      in = false;
    }
  }
  return v;
}

}  // namespace

// ------------------------------------------------------------------------------------------

TEST(NsrunResults, CsvAndJsonNumbersAreThoseOfTheListing) {
  struct Case {
    std::vector<std::string> args;
    std::size_t fields;                   // numbers on an angle line of the listing
    std::vector<std::string> columns;     // the CSV columns of those fields, in order
  };
  const std::vector<std::string> mono = {"angle_lab_deg", "xs_lab_mb_sr", "neutron_energy_MeV",
                                         "angle_cm_deg", "xs_cm_mb_sr"};
  std::vector<std::string> mono_yield = mono;
  mono_yield.push_back("yield_n_per_sr_pC");
  const std::vector<Case> cases = {
      // 1.1 MeV lies in the double-valued range: both branches are listed.
      {{"monoprod", "--id", "1", "--energies", "1.1:1.3:0.1", "--angle-range", "0:60:30"}, 5, mono},
      {{"monoprev", "--id", "2", "--yield", "--neutron-energy", "1.0,1.2", "--angles", "0,20"}, 6,
       mono_yield},
      {{"recipx", "--id", "1", "--energy", "1,2.5", "--angle-range", "0:180:45"}, 9,
       {"angle_cm_deg", "angle_lab_deg", "particle_energy_MeV", "solid_angle_ratio",
        "xs_lab_mb_sr", "partner_angle_lab_deg", "partner_energy_MeV",
        "partner_solid_angle_ratio", "partner_xs_lab_mb_sr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir tmp;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data", kData, "--format", "csv,json", "--out", "run"});
    const Ran r = run_nsrun(args, tmp.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path run = tmp.path / "run";
    const auto listed = numeric_lines(slurp(run / "for002.dat"), c.fields);
    // The rows of listed angles; a requested angle beyond the cone has a row of its own with
    // empty values.
    std::vector<std::map<std::string, std::string>> rows;
    for (const auto& row : read_csv(run / "results.csv"))
      if (!row.at("xs_lab_mb_sr").empty()) rows.push_back(row);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows.size(), listed.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t k = 0; k < c.fields; ++k)
        EXPECT_EQ(rows[i].at(c.columns[k]), listed[i][k]) << "row " << i << " " << c.columns[k];
    // One energy row per energy header of the listing, with its printed energy.
    std::vector<std::string> energies;
    for (const auto& l : lines_of(slurp(run / "for002.dat")))
      if (l.rfind(" INCIDENT LAB ENERGY", 0) == 0 && words(l).size() > 5)
        energies.push_back(words(l)[3]);
    const auto erows = read_csv(run / "energies.csv");
    ASSERT_EQ(erows.size(), energies.size());
    for (std::size_t i = 0; i < erows.size(); ++i) EXPECT_EQ(erows[i].at("energy_MeV"), energies[i]);
    // results.json holds the same numbers.
    const std::string json = slurp(run / "results.json");
    for (const auto& col : c.columns) EXPECT_NE(json.find("\"" + col + "\""), std::string::npos);
    std::size_t found = 0;
    const std::string key = "\"" + c.columns[1] + "\": ";
    for (std::size_t p = json.find(key); p != std::string::npos; p = json.find(key, p + 1)) {
      if (json.compare(p + key.size(), 4, "null") == 0) continue;
      ASSERT_LT(found, rows.size());
      EXPECT_EQ(std::stod(json.substr(p + key.size())), std::stod(rows[found].at(c.columns[1])));
      ++found;
    }
    EXPECT_EQ(found, rows.size());
  }
}

TEST(NsrunResults, BothBranchesOfADoubleValuedEnergyAreMarked) {
  TempDir tmp;
  const Ran r = run_nsrun({"monoprod", "--id", "1", "--energy", "1.1", "--angles", "0,30,90", "--data",
                       kData, "--format", "csv", "--out", "run"},
                      tmp.path);
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = read_csv(tmp.path / "run" / "results.csv");
  // 90 degrees lies outside the cone at 1.1 MeV: its row (third) has no values; 0 and 30 come
  // on both branches, the low one with the slower neutron.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2].at("angle_lab_deg"), "90.00");
  EXPECT_EQ(rows[2].at("xs_lab_mb_sr"), "");
  rows.erase(rows.begin() + 2);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(rows[i].at("branch"), "high");
    EXPECT_EQ(rows[i + 2].at("branch"), "low");
    EXPECT_EQ(rows[i].at("angle_lab_deg"), rows[i + 2].at("angle_lab_deg"));
    EXPECT_GT(std::stod(rows[i].at("neutron_energy_MeV")),
              std::stod(rows[i + 2].at("neutron_energy_MeV")));
  }
}

TEST(NsrunRun, AnswersFileReplaysTheRun) {
  // answers.txt is exactly what was typed: fed to the program by hand it gives the same listing.
  TempDir tmp;
  const Ran r = run_nsrun({"monoprod", "--id", "1", "--yield", "--energies", "1.5:2.0:0.25",
                       "--angle-range", "0:90:45", "--data", kData, "--out", "run"},
                      tmp.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path run = tmp.path / "run";
  // The typed answers go to the program through the harness, without nsrun in between. Equal
  // listing and screen text show that nsrun adds nothing to the run that answers.txt does not
  // record.
  const RunResult again = run_program("monoprod", shipped_data(), slurp(run / "answers.txt"));
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.files.at("for002.dat"), slurp(run / "for002.dat"));
  EXPECT_EQ(again.screen, slurp(run / "screen.txt"));
  // The record names every data file with its checksum.
  const std::string rec = slurp(run / "run.json");
  for (const char* f : {"setyie.tab", "mass.tab", "tpn.leg", "tpn-t2.stp"}) {
    EXPECT_NE(rec.find(std::string("\"name\": \"") + f + "\""), std::string::npos) << f;
  }
  EXPECT_NE(rec.find("\"status\": \"ok\""), std::string::npos);
  // nsrun --version prints the version the record holds.
  const Ran v = run_nsrun({"--version"}, tmp.path);
  ASSERT_EQ(v.status, 0);
  ASSERT_EQ(v.out.rfind("nsrun ", 0), 0u) << v.out;
  // The prefix "nsrun " has six characters. What follows, less its line end, must be the exact
  // version string of the record.
  std::string version = v.out.substr(6);
  while (!version.empty() && version.back() == '\n') version.pop_back();
  EXPECT_NE(rec.find("\"nsrun_version\": \"" + version + "\""), std::string::npos) << version;
}

TEST(NsrunRun, Sha256OfTheDataFilesAgreesWithSha256sum) {
  TempDir tmp;
  ASSERT_EQ(run_nsrun({"recipx", "--id", "1", "--energy", "1", "--angles", "0", "--data", kData,
                   "--out", "run"},
                  tmp.path)
                .status,
            0);
  if (::access("/usr/bin/sha256sum", X_OK) != 0) GTEST_SKIP() << "no sha256sum";
  // sha256sum runs inside the run directory, so the data files must be reachable there under their
  // own names. The tag gives its capture files a separate name.
  const Ran sums = finish(start({"/usr/bin/sha256sum", "setrec.tab", "tpn.leg"}, tmp.path / "run",
                                {}, "sha"));
  const std::string rec = slurp(tmp.path / "run" / "run.json");
  for (const auto& l : lines_of(sums.out)) {
    // Each output line is a checksum and a file name. Only the checksum is searched for in the
    // record, and the name serves as the failure message.
    const auto w = words(l);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(rec.find("\"sha256\": \"" + w[0] + "\""), std::string::npos) << w[1];
  }
}

TEST(NsrunRun, FailingEnergyExitsOneAndKeepsItsRunDirectory) {
  struct Case {
    std::vector<std::string> args;
    std::string quoted;  // in the message
  };
  const std::vector<Case> cases = {
      // Accepted by nsrun, refused by the program: its own text is quoted.
      {{"monoprod", "--id", "1", "--neutron-energy", "20", "--angles", "0"},
       "Energy out of range of LEGENDRE table"},
      {{"contspec", "--id", "5", "--beam", "0.5", "--spacing", "0.05", "--steps", "5", "--angle",
        "0", "--low-group"},
       "low-energy group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    TempDir tmp;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data", kData, "--format", "csv"});
    const Ran r = run_nsrun(args, tmp.path);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.quoted), std::string::npos) << r.err;
    const auto dirs = run_dirs(tmp.path);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_NE(r.err.find(fs::relative(dirs[0], tmp.path).string()), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dirs[0] / "run.json"));
    EXPECT_NE(slurp(dirs[0] / "run.json").find("\"status\": \"failed\""), std::string::npos);
    EXPECT_FALSE(fs::exists(dirs[0] / "results.csv"));
  }
}

TEST(NsrunRun, ParallelRunsGetTheirOwnDirectories) {
  TempDir tmp;
  std::vector<Spawned> s;
  // All four are started before the first wait, so they can overlap while choosing directory names
  // in the same runs/. The tags p0 to p3 keep their captured output apart.
  for (int k = 0; k < 4; ++k)
    s.push_back(start({kNsrun, "monoprod", "--id", "3", "--energy", "2", "--angles", "0",
                       "--data", kData, "--quiet"},
                      tmp.path, {}, std::string(1, 'p') + std::to_string(k)));
  for (const auto& x : s) EXPECT_EQ(finish(x).status, 0);
  const auto dirs = run_dirs(tmp.path);
  ASSERT_EQ(dirs.size(), 4u);
  for (const auto& d : dirs) EXPECT_TRUE(fs::exists(d / "for002.dat")) << d;
}

TEST(NsrunSource, NormalisationIsTheSpectrumIntegral) {
  struct Case {
    std::vector<std::string> args;
    int groups;
  };
  const std::vector<Case> cases = {
      {{"--id", "5", "--beam", "0.5", "--spacing", "0.05", "--steps", "5", "--angle", "0"}, 1},
      // T(p,n) at 1.1 MeV is double valued: a low-energy group comes first.
      {{"--id", "1", "--beam", "1.1", "--spacing", "0.01", "--steps", "4", "--angle", "0",
        "--low-group"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    TempDir tmp;
    std::vector<std::string> args = {"contspec"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--data", kData, "--source", "mcnp,openmc", "--out", "run"});
    const Ran r = run_nsrun(args, tmp.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path run = tmp.path / "run";
    // The spectrum file itself: points "E,value" per group, and the printed total.
    fs::path spc;
    for (const auto& e : fs::directory_iterator(run))
      if (e.path().extension() == ".spc") spc = e.path();
    ASSERT_FALSE(spc.empty());
    std::vector<std::pair<double, double>> pts;
    double printed_total = 0;
    for (const auto& l : lines_of(slurp(spc))) {
      const auto f = split(l, ',');
      if (f.size() == 2 && number(words(f[0]).empty() ? "" : words(f[0])[0]))
        pts.push_back({std::stod(f[0]), std::stod(f[1])});
      const std::string tag = "angular diff. yield=";
      if (l.find(tag) != std::string::npos) printed_total = std::stod(l.substr(l.find(tag) + tag.size()));
    }
    const std::size_t n = pts.size() / static_cast<std::size_t>(c.groups);
    double expected = 0;
    for (int g = 0; g < c.groups; ++g)
      expected += trapezoid({pts.begin() + static_cast<long>(g * n),
                             pts.begin() + static_cast<long>((g + 1) * n)});
    EXPECT_NEAR(expected / printed_total, 1.0, 1e-3);
    // The sources hold the groups joined point to point: the bridge between them counts.
    expected = trapezoid(pts);

    // MCNP: the energy table of the one bin (SI3/SP3) integrates to the spectrum's yield, and
    // the bin's probability is that yield over the half-degree band about the angle.
    const double band = 2 * 3.14159265358979323846 * (1 - std::cos(0.5 * 3.14159265358979323846 / 180));
    const std::string mcnp = slurp(run / "source.sdef");
    const auto si = card_values(mcnp, "SI3 A");
    const auto sp = card_values(mcnp, "SP3");
    ASSERT_EQ(si.size(), sp.size());
    std::vector<std::pair<double, double>> table;
    for (std::size_t i = 0; i < si.size(); ++i) table.push_back({si[i], sp[i]});
    EXPECT_NEAR(trapezoid(table) / expected, 1.0, 1e-3);
    for (std::size_t i = 1; i < si.size(); ++i) EXPECT_GT(si[i], si[i - 1]);
    const auto sp1 = card_values(mcnp, "SP1 D");
    ASSERT_EQ(sp1.size(), 2u);
    EXPECT_NEAR(sp1[1] / (expected * band), 1.0, 1e-3);

    // OpenMC: energies in eV, probabilities per eV; the strength is the yield in the band.
    const std::string xml = slurp(run / "settings.xml");
    const std::string strength = after(xml, "strength=\"");
    ASSERT_TRUE(number(strength)) << xml;
    EXPECT_NEAR(std::stod(strength) / (expected * band), 1.0, 1e-3);
    const std::size_t e0 = xml.find("<energy");
    const std::size_t p0 = xml.find("<parameters>", e0), p1 = xml.find("</parameters>", e0);
    ASSERT_TRUE(e0 != std::string::npos && p0 != std::string::npos && p1 != std::string::npos);
    const auto w = words(xml.substr(p0 + 12, p1 - p0 - 12));
    ASSERT_EQ(w.size() % 2, 0u);
    const std::size_t k = w.size() / 2;
    std::vector<std::pair<double, double>> xt;
    for (std::size_t i = 0; i < k; ++i) xt.push_back({std::stod(w[i]), std::stod(w[k + i])});
    EXPECT_NEAR(trapezoid(xt) / expected, 1.0, 1e-3);
    EXPECT_NEAR(xt.front().first, pts.front().first * 1e6, 1e-6 * xt.front().first);
    EXPECT_NE(xml.find("interpolation=\"linear-linear\""), std::string::npos);
  }
}

TEST(NsrunInstall, InstalledNsrunFindsItsTablesWithoutData) {
  TempDir prefix, work;
  const Ran inst = finish(start({SUITE_CMAKE_COMMAND, "--install", SUITE_BUILD_DIR, "--prefix",
                                 prefix.path.string()},
                                work.path, {}, "install"));
  ASSERT_EQ(inst.status, 0) << inst.out << inst.err;
  for (const char* p : {"monoprod", "monoprev", "recipx", "contspec", "nsrun", "mkmass",
                        "endf2leg", "mkstop", "add-reaction"})
    EXPECT_TRUE(fs::exists(prefix.path / "bin" / p)) << p;
  const fs::path data = prefix.path / "share" / "neutronsuite" / "data";
  EXPECT_TRUE(fs::exists(data / "setyie.tab"));
  EXPECT_TRUE(fs::exists(data / "setrec.tab"));
  // A working directory without tables and no NSRUN_DATA.
  const Ran r = run_nsrun({"monoprod", "--id", "5", "--energy", "1", "--angles", "0", "--out", "run"},
                      work.path, {"NSRUN_DATA="}, (prefix.path / "bin" / "nsrun").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string rec = slurp(work.path / "run" / "run.json");
  EXPECT_NE(rec.find("\"found_by\": \"installed\""), std::string::npos) << rec;
  EXPECT_NE(rec.find(fs::canonical(data).string()), std::string::npos) << rec;
  EXPECT_NE(lines_of(r.out).at(0).find("installed"), std::string::npos) << r.out;
  // The installed add-reaction uses the converters beside it on the tables it is given; the
  // installed tables are not its default.
  const std::string add = (prefix.path / "bin" / "add-reaction").string();
  const Ran bare = finish(start({"/bin/sh", add, "--setup", "setyie.tab", "--id", "40", "--text", "x",
                                 "--beam", "1,1", "--target", "1,3", "--leg", "tpn.leg", "--stp",
                                 "tpn-t2.stp"},
                                work.path, {}, "add"));
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE(bare.err.find("--data"), std::string::npos) << bare.err;
  fs::copy(data, work.path / "mine");
  const Ran added = finish(start({"/bin/sh", add, "--setup", "setyie.tab", "--id", "40", "--text",
                                  "T(p,n)3He   copy", "--beam", "1,1", "--target", "1,3", "--leg",
                                  "tpn.leg", "--stp", "tpn-t2.stp", "--data", "mine"},
                                 work.path, {}, "add"));
  EXPECT_EQ(added.status, 0) << added.err;
  const Ran mine = run_nsrun({"monoprod", "--id", "40", "--energy", "2", "--angles", "0", "--data",
                              "mine", "--out", "run40"},
                             work.path, {}, (prefix.path / "bin" / "nsrun").string());
  EXPECT_EQ(mine.status, 0) << mine.err;
  // Still the working directory's copy, not the installed tables.
  EXPECT_EQ(slurp(data / "setyie.tab").find("T(p,n)3He   copy"), std::string::npos);
}

TEST(NsrunPlot, PngAndSvgWrittenWithGnuplot) {
  bool have = false;
  // Looks through PATH as a shell would, skipping empty entries, and treats an unset PATH as
  // empty. Without gnuplot the test is skipped, not failed.
  for (const auto& d : split(std::getenv("PATH") ? std::getenv("PATH") : "", ':'))
    if (!d.empty() && ::access((fs::path(d) / "gnuplot").c_str(), X_OK) == 0) have = true;
  if (!have) GTEST_SKIP() << "gnuplot is not installed";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> images;
  };
  const std::vector<Case> cases = {
      {{"monoprod", "--id", "1", "--energies", "2:3:0.5", "--angle-range", "0:180:45"},
       {"xs_lab", "neutron_energy", "xs_int"}},
      {{"contspec", "--id", "5", "--beam", "0.5", "--spacing", "0.05", "--steps", "5", "--angle",
        "0"},
       {"spectrum"}},
  };
  for (const Case& c : cases) {
    TempDir tmp;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data", kData, "--plot", "--out", "run"});
    const Ran r = run_nsrun(args, tmp.path);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& img : c.images) {
      const std::string png = slurp(tmp.path / "run" / (img + ".png"));
      // The first eight bytes are the PNG signature, so this checks the real format of the file
      // and not just its extension.
      EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << img;
      EXPECT_NE(slurp(tmp.path / "run" / (img + ".svg")).find("<svg"), std::string::npos) << img;
    }
  }
}

TEST(NsrunPlot, AxesAndKeysFollowTheData) {
  bool have = false;
  for (const auto& d : split(std::getenv("PATH") ? std::getenv("PATH") : "", ':'))
    if (!d.empty() && ::access((fs::path(d) / "gnuplot").c_str(), X_OK) == 0) have = true;
  if (!have) GTEST_SKIP() << "gnuplot is not installed";
  // The gnuplot commands that drew one image, from the script left in the run directory.
  const auto section = [](const fs::path& run, const std::string& image) {
    const std::string gp = slurp(run / "plot.gp");
    const std::size_t at = gp.find("set output '" + image + ".png'");
    if (at == std::string::npos) return std::string();
    const std::size_t from = gp.rfind("reset\n", at);
    return gp.substr(from, gp.find("set output\n", at) - from);
  };
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  };
  const auto png = [](const fs::path& p) {
    return slurp(p).substr(0, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
  };
  TempDir tmp;
  const auto run = [&](std::vector<std::string> args, const std::string& out) {
    args.insert(args.end(), {"--data", kData, "--plot", "--out", out});
    const Ran r = run_nsrun(args, tmp.path);
    EXPECT_EQ(r.status, 0) << r.err;
    return tmp.path / out;
  };
  // Neutron energies over six decades, integrated cross sections over more than two: both axes
  // logarithmic.
  const fs::path wide = run({"recipx", "--id", "1", "--log-energies", "1e-6:1:4", "--angles", "0,90"}, "wide");
  const std::string xs_int = section(wide, "xs_int");
  EXPECT_NE(xs_int.find("set logscale x"), std::string::npos) << xs_int;
  EXPECT_NE(xs_int.find("set logscale y"), std::string::npos) << xs_int;
  // Three beam energies within a factor 1.5: linear axes, one labelled curve each.
  const fs::path few = run({"monoprod", "--id", "1", "--energies", "2:3:0.5", "--angles", "0,90,180"}, "few");
  EXPECT_EQ(section(few, "xs_int").find("logscale"), std::string::npos);
  const std::string labelled = section(few, "xs_lab");
  EXPECT_EQ(count(labelled, "with linespoints"), 3u) << labelled;
  EXPECT_EQ(count(labelled, " MeV'"), 3u) << labelled;  // the curves' titles
  EXPECT_EQ(labelled.find("palette"), std::string::npos) << labelled;
  // Twelve energies: a colour scale of the energy, no curve of its own in the key.
  const fs::path many = run({"monoprod", "--id", "1", "--energies", "1.5:2.6:0.1", "--angles", "0,90,180"}, "many");
  const std::string scale = section(many, "xs_lab");
  EXPECT_EQ(count(scale, "lc palette"), 12u) << scale;
  EXPECT_EQ(count(scale, "notitle"), 12u) << scale;
  EXPECT_NE(scale.find("set colorbox"), std::string::npos) << scale;
  // Yields: against the angle, and at 0 degrees against the beam energy.
  const fs::path yields = run({"monoprod", "--id", "2", "--yield", "--energies", "1.5:2:0.25",
                               "--angles", "0,45"}, "yields");
  for (const char* img : {"yield", "yield_0deg", "xs_lab", "xs_int"}) EXPECT_TRUE(png(yields / (std::string(img) + ".png"))) << img;
  EXPECT_EQ(lines_of(slurp(yields / "plot-yield0.dat")).size(), 3u);
  EXPECT_NE(slurp(yields / "run.json").find("yield_0deg.svg"), std::string::npos);
}

TEST(NsrunPlot, WithoutGnuplotExitsOneAndWritesTheRest) {
  TempDir tmp, empty;
  // PATH points to an empty directory, so gnuplot cannot be found there even where it is
  // installed. nsrun itself still starts, because it is executed by its full path.
  const Ran r = run_nsrun({"monoprod", "--id", "3", "--energy", "2", "--angles", "0,90", "--data",
                       kData, "--plot", "--format", "csv", "--out", "run"},
                      tmp.path, {"PATH=" + empty.path.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("gnuplot-nox"), std::string::npos) << r.err;
  // One energy at two angles gives two rows, which shows the CSV is written although the plots
  // fail.
  EXPECT_EQ(read_csv(tmp.path / "run" / "results.csv").size(), 2u);
}

TEST(NsrunUsage, BadOptionsExit64NamingTheOption) {
  TempDir tmp;
  fs::create_directories(tmp.path / "full");
  std::ofstream(tmp.path / "full" / "x") << "x";
  const std::vector<std::string> mono = {"monoprod", "--id", "1"};
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"monoprod", "--id", "1", "--energy", "two", "--angles", "0"}, "--energy"},
      {{"monoprod", "--id", "1", "--energy", "2", "--angles", "0,200"}, "--angles"},
      {{"monoprod", "--id", "1", "--energies", "3:2:0.5", "--angles", "0"}, "--energies"},
      {{"monoprod", "--id", "1", "--energies", "2:3:0.3", "--angles", "0"}, "--energies"},
      {{"monoprod", "--id", "1", "--energy", "2", "--angle-range", "0:180:7"}, "--angle-range"},
      {{"monoprod", "--id", "1", "--energy", "2", "--energies", "2:3:1", "--angles", "0"},
       "--energies"},
      {{"monoprod", "--id", "1", "--energy", "2"}, "--angles"},
      {{"monoprod", "--id", "99", "--energy", "2", "--angles", "0"}, "--id"},
      {{"monoprod", "--id", "1.5", "--energy", "2", "--angles", "0"}, "--id"},
      {{"monoprod", "--id", "1", "--energy", "2", "--angles", "0", "--format", "xml"}, "--format"},
      {{"monoprod", "--id", "1", "--energy", "2", "--angles", "0", "--source", "mcnp"}, "--source"},
      {{"monoprod", "--id", "1", "--energy", "2", "--angles", "0", "--out", "full"}, "--out"},
      {{"monoprod", "--id", "1", "--energy", "123456.789012", "--angles", "0"}, "--energy"},
      {{"monoprod", "--id", "1", "--energy", "2", "--angles", "0", "--colour"}, "--colour"},
      {{"recipx", "--id", "1", "--energy", "1", "--angles", "0", "--yield"}, "--yield"},
      {{"contspec", "--id", "5", "--beam", "0.5", "--spacing", "0.05", "--steps", "2", "--angle",
        "0"},
       "--steps"},
      {{"contspec", "--id", "5", "--beam", "0.5", "--spacing", "0.0001", "--steps", "5",
        "--angle", "0"},
       "--spacing"},
      {{"contspec", "--id", "5", "--beam", "0.5", "--spacing", "0.05", "--steps", "5"}, "--angle"},
      {{"list", "--format", "pdf"}, "--format"},
      {{"launch"}, "launch"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data", kData});
    const Ran r = run_nsrun(args, tmp.path);
    EXPECT_EQ(r.status, 64) << c.named << ": " << r.err;
    // The problem on one line naming the option, then where the command's help is.
    const auto lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << r.err;
    const std::string command = c.args[0] == "launch" ? "" : c.args[0] + " ";
    EXPECT_EQ(lines[1], "see: nsrun " + command + "--help") << r.err;
  }
  EXPECT_TRUE(run_dirs(tmp.path).empty());  // nothing ran
}

TEST(NsrunUsage, AMisspeltOptionOrCommandNamesTheOneMeant) {
  TempDir tmp;
  struct Case {
    std::vector<std::string> args;
    std::string meant;  // named on the first line
  };
  const std::vector<Case> cases = {
      {{"monoprod", "--id", "1", "--enrgy", "2", "--angles", "0"}, "did you mean --energy?"},
      {{"monoprod", "--id", "1", "--energy=2", "--angles", "0", "--low_group"},
       "did you mean --low-group?"},
      {{"recipx", "--id", "1", "--log-energy", "1e-6:1:4", "--angles", "0"},
       "did you mean --log-energies?"},
      {{"contspec", "--id", "5", "--beem", "0.5", "--spacing", "0.05", "--steps", "5", "--angle",
        "0"},
       "did you mean --beam?"},
      // An option another command takes names that command.
      {{"monoprod", "--id", "1", "--energy", "2", "--angles", "0", "--source", "mcnp"}, "contspec"},
      {{"recipx", "--id", "1", "--energy", "1", "--angles", "0", "--low-group"}, "monoprod"},
      {{"monoprd", "--id", "1"}, "did you mean monoprod?"},
  };
  for (const Case& c : cases) {
    const Ran r = run_nsrun(c.args, tmp.path);
    EXPECT_EQ(r.status, 64) << r.err;
    const auto lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_NE(lines[0].find(c.meant), std::string::npos) << r.err;
    EXPECT_EQ(lines[1].rfind("see: nsrun ", 0), 0u) << r.err;
  }
  // Nothing near enough: no guess.
  const Ran r = run_nsrun({"monoprod", "--id", "1", "--energy", "2", "--angles", "0", "--colour"},
                          tmp.path);
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err.find("did you mean"), std::string::npos) << r.err;
  EXPECT_TRUE(run_dirs(tmp.path).empty());
}

TEST(NsrunUsage, EachCommandOffersTheOptionsItTakes) {
  TempDir tmp;
  struct Case {
    std::string command;
    std::vector<std::string> offered, not_offered;
  };
  const std::vector<Case> cases = {
      {"monoprod", {"--energies", "--log-energies", "--neutron-energy", "--yield", "--low-group"},
       {"--source", "--beam"}},
      {"recipx", {"--energy", "--energies", "--log-energies", "--cm"},
       {"--source", "--yield", "--low-group", "--neutron-energy"}},
      {"contspec", {"--beam", "--spacing", "--source", "--low-group"}, {"--energies", "--cm"}},
  };
  for (const Case& c : cases) {
    const Ran r = run_nsrun({c.command, "--help"}, tmp.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("nsrun " + c.command + " [OPTIONS]"), std::string::npos) << r.out;
    const auto offers = [&](const std::string& option) {
      for (const auto& l : lines_of(r.out))
        for (const auto& w : words(l))
          if (w == option || w.rfind(option + " ", 0) == 0) return true;
      return false;
    };
    for (const auto& o : c.offered) EXPECT_TRUE(offers(o)) << c.command << " " << o;
    for (const auto& o : c.not_offered) EXPECT_FALSE(offers(o)) << c.command << " " << o;
  }
}

TEST(NsrunRun, ARunRefusedBeforeItStartsMakesNoDirectory) {
  const std::vector<std::vector<std::string>> cases = {
      {"monoprod", "--id", "1", "--energy", "0.9", "--angles", "0"},
      {"monoprod", "--id", "1", "--energies", "0.5:2:0.5", "--angles", "0"},
      // 3He(n,d)D has a threshold of about 4.36 MeV neutron energy.
      {"recipx", "--id", "2", "--log-energies", "1:10:3", "--angles", "0"},
  };
  for (const auto& args : cases) {
    TempDir tmp;
    auto a = args;
    a.insert(a.end(), {"--data", kData, "--format", "csv"});
    const Ran r = run_nsrun(a, tmp.path);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("threshold"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(args[0] + " was not started"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(tmp.path / "runs")) << r.err;
  }
}

TEST(NsrunEnergies, RangesAndLogarithmicStepsKeepTheEnergyAsked) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> asked;  // energy_requested_MeV of energies.csv, in the listing's order
  };
  const std::vector<Case> cases = {
      // 1.1 + 2 * 0.1 is 1.3000000000000003 in binary: the series is 1.3, 1.2, 1.1 as typed
      // (monoprod runs a step series from its top down).
      {{"monoprod", "--id", "1", "--energies", "1.1:1.3:0.1"}, {"1.3", "1.2", "1.1"}},
      {{"monoprev", "--id", "1", "--energies", "1.1:1.3:0.1"}, {"1.1", "1.2", "1.3"}},
      {{"recipx", "--id", "1", "--energies", "0.1:0.3:0.1"}, {"0.1", "0.2", "0.3"}},
      // Four energies in equal ratios from 1 eV to 1 keV: 1e-6, 1e-5, 1e-4, 1e-3 MeV.
      {{"recipx", "--id", "1", "--log-energies", "1e-6:1e-3:4"}, {"1e-06", "1e-05", "1e-04", "0.001"}},
      {{"monoprod", "--id", "3", "--log-energies", "0.1:10:3"}, {"0.1", "1", "10"}},
      {{"recipx", "--id", "1", "--energy", "1.25e-6"}, {"1.25e-06"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[4]);
    TempDir tmp;
    auto args = c.args;
    args.insert(args.end(), {"--angles", "0,90", "--data", kData, "--format", "csv,json", "--out",
                             "run"});
    const Ran r = run_nsrun(args, tmp.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path run = tmp.path / "run";
    const auto energies = read_csv(run / "energies.csv");
    ASSERT_EQ(energies.size(), c.asked.size());
    for (std::size_t i = 0; i < energies.size(); ++i) {
      EXPECT_EQ(energies[i].at("energy_requested_MeV"), c.asked[i]);
      // energy_MeV stays the listing's text, which stands for the same energy.
      const std::string& listed = energies[i].at("energy_MeV");
      const std::size_t decimals = listed.size() - listed.find('.') - 1;
      EXPECT_NEAR(std::stod(listed), std::stod(c.asked[i]), 0.5 * std::pow(10.0, -double(decimals)) * 1.0001)
          << listed;
    }
    // Every row of results.csv has the energy asked for beside the listing's.
    for (const auto& row : read_csv(run / "results.csv")) {
      bool found = false;
      for (const auto& e : energies)
        if (e.at("energy_MeV") == row.at("energy_MeV"))
          found = e.at("energy_requested_MeV") == row.at("energy_requested_MeV");
      EXPECT_TRUE(found) << row.at("energy_MeV");
    }
    // The JSON gives the same energies, and no number there carries binary noise: each has the
    // few digits of a printed field, a mass difference or an energy asked for.
    const auto j = nlohmann::json::parse(slurp(run / "results.json"));
    const auto& erows = j.at("energies").at("rows");
    ASSERT_EQ(erows.size(), c.asked.size());
    for (std::size_t i = 0; i < erows.size(); ++i)
      EXPECT_EQ(erows[i].at("energy_requested_MeV").get<double>(), std::stod(c.asked[i]));
    std::vector<std::string> noisy;
    const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& v) {
      if (v.is_structured()) {
        for (const auto& x : v) walk(x);
      } else if (v.is_number_float()) {
        std::string digits = nlohmann::json(v).dump();
        digits = digits.substr(0, digits.find_first_of("eE"));
        // Significant digits: those after the leading zeros.
        std::size_t n = 0;
        for (char ch : digits)
          if (std::isdigit(static_cast<unsigned char>(ch)) && (n > 0 || ch != '0')) ++n;
        if (n > 10) noisy.push_back(v.dump());
      }
    };
    walk(j);
    walk(nlohmann::json::parse(slurp(run / "run.json")));
    EXPECT_TRUE(noisy.empty()) << noisy.front();
  }
}

TEST(NsrunGaps, AnAngleBeyondTheConeAndAMissingBranchAreNoted) {
  // T(p,n)3He at 1.1 MeV: double valued, the cone's half opening angle is about 54 degrees.
  TempDir tmp;
  const Ran r = run_nsrun({"monoprod", "--id", "1", "--energy", "1.1", "--angles", "0,70",
                           "--data", kData, "--format", "csv", "--out", "cone"},
                          tmp.path);
  ASSERT_EQ(r.status, 0) << r.err;
  // 0 degrees on both branches, 70 a row without values between them.
  const auto rows = read_csv(tmp.path / "cone" / "results.csv");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("branch"), "high");
  EXPECT_EQ(rows[1].at("angle_lab_deg"), "70.00");
  for (const char* col : {"xs_lab_mb_sr", "neutron_energy_MeV", "angle_cm_deg", "branch"})
    EXPECT_EQ(rows[1].at(col), "") << col;
  EXPECT_NE(rows[1].at("notes").find("cone"), std::string::npos) << rows[1].at("notes");
  EXPECT_EQ(rows[2].at("branch"), "low");
  EXPECT_NE(r.out.find("nsrun: note: "), std::string::npos) << r.out;
  EXPECT_NE(slurp(tmp.path / "cone" / "run.json").find("cone"), std::string::npos);

  // Angles within the cone, typed: the program lists only the high-energy branch, and the note
  // says how to get the other; 2 MeV lies above the double-valued range and has no note.
  const Ran b = run_nsrun({"monoprod", "--id", "1", "--energy", "1.1,2", "--angles", "0,10",
                           "--data", kData, "--format", "csv", "--out", "branch"},
                          tmp.path);
  ASSERT_EQ(b.status, 0) << b.err;
  for (const auto& row : read_csv(tmp.path / "branch" / "results.csv"))
    EXPECT_EQ(row.at("branch"), "high");
  const auto energies = read_csv(tmp.path / "branch" / "energies.csv");
  ASSERT_EQ(energies.size(), 2u);
  const std::string& note = energies[0].at("notes");
  EXPECT_NE(note.find("--low-group"), std::string::npos) << note;
  EXPECT_NE(note.find("--cm"), std::string::npos) << note;
  EXPECT_EQ(energies[1].at("notes"), "");

  // Following the note: a range of angles with the low-energy group gives the other branch,
  // and no note.
  const Ran g = run_nsrun({"monoprod", "--id", "1", "--energy", "1.1", "--angle-range", "0:10:10",
                           "--low-group", "--data", kData, "--format", "csv", "--out", "range"},
                          tmp.path);
  ASSERT_EQ(g.status, 0) << g.err;
  std::size_t low = 0;
  for (const auto& row : read_csv(tmp.path / "range" / "results.csv")) low += row.at("branch") == "low";
  EXPECT_EQ(low, 2u);
  EXPECT_EQ(read_csv(tmp.path / "range" / "energies.csv").at(0).at("notes"), "");
  // A typed list cannot ask for the low-energy group: refused, not ignored.
  const Ran t = run_nsrun({"monoprod", "--id", "1", "--energy", "1.1", "--angles", "0,10",
                           "--low-group", "--data", kData},
                          tmp.path);
  EXPECT_EQ(t.status, 64);
  EXPECT_NE(t.err.find("--angle-range"), std::string::npos) << t.err;
}

TEST(NsrunData, TheDataDirectoryIsNamedWithHowItWasFound) {
  TempDir tmp;
  // A directory that does not exist is named as missing.
  for (const auto& [args, env] :
       std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
           {{"recipx", "--id", "1", "--energy", "1", "--angles", "0"}, {"NSRUN_DATA=/nonexistent"}},
           {{"list", "--data", "/nonexistent"}, {}}}) {
    const Ran r = run_nsrun(args, tmp.path, env);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("/nonexistent"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
  }
  // The screen line and run.json say which directory and why.
  struct Case {
    std::vector<std::string> extra;
    std::vector<std::string> env;
    std::string found_by;
  };
  const std::vector<Case> cases = {
      {{"--data", kData}, {}, "--data"},
      {{}, {"NSRUN_DATA=" + kData}, "NSRUN_DATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found_by);
    TempDir run;
    std::vector<std::string> args = {"monoprod", "--id", "3", "--energy", "2", "--angles", "0",
                                     "--out", "r"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Ran r = run_nsrun(args, run.path, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("nsrun: data tables from " + kData + " (", 0), 0u) << r.out;
    EXPECT_NE(lines[0].find(c.found_by), std::string::npos) << r.out;
    const auto rec = nlohmann::json::parse(slurp(run.path / "r" / "run.json"));
    EXPECT_EQ(rec.at("data_directory").at("path"), fs::path(kData).lexically_normal().string());
    EXPECT_EQ(rec.at("data_directory").at("found_by"), c.found_by);
    EXPECT_NE(rec.at("data_directory").at("why").get<std::string>().find(c.found_by),
              std::string::npos);
  }
}

TEST(NsrunList, ColumnsFitTheLongestNames) {
  // A reaction with a ten-character Legendre table name and a long reaction text.
  TempDir tmp;
  const fs::path d = tmp.path / "d";
  fs::create_directories(d);
  for (const auto& e : fs::directory_iterator(kData)) fs::copy_file(e.path(), d / e.path().filename());
  fs::copy_file(d / "tpn.leg", d / "tpn-10.leg");
  const Ran add = finish(start({"/bin/sh", SUITE_SOURCE_DIR "/tools/add-reaction", "--data", d.string(),
                                "--bin", SUITE_BIN_DIR, "--setup", "setyie.tab", "--id", "40",
                                "--text", "T(p,n)3He   long target name", "--beam", "1,1",
                                "--target", "1,3", "--leg", "tpn-10.leg", "--stp", "tpn-t2.stp"},
                               tmp.path, {}, "add"));
  ASSERT_EQ(add.status, 0) << add.out << add.err;
  const Ran r = run_nsrun({"list", "--data", d.string()}, tmp.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> table;
  for (const auto& l : lines_of(r.out))
    if (l.rfind("table ", 0) == 0 || l.rfind("set", 0) == 0) table.push_back(l);
  ASSERT_GT(table.size(), 20u);
  // Every column starts where its heading does: the Legendre table names, and the right edge of
  // the Q-values.
  const std::size_t leg = table[0].find("Legendre");
  const std::size_t end = table[0].size();
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto w = words(table[i]);
    std::size_t found = table[i].find(" tpn-10.leg ");
    if (found == std::string::npos) found = table[i].find(" " + w[w.size() - 6] + " ");
    EXPECT_EQ(found + 1, leg) << table[i];
    EXPECT_EQ(table[i].size(), end) << table[i];
  }
}

TEST(NsrunData, MissingTablesExitTwoNamingTheDirectory) {
  TempDir tmp, empty;
  const std::vector<std::string> run = {"monoprod", "--id", "1", "--energy", "2", "--angles", "0"};
  auto with_data = run;
  with_data.insert(with_data.end(), {"--data", empty.path.string()});
  for (const auto& [args, env] :
       std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
           {with_data, {}}, {run, {"NSRUN_DATA=" + empty.path.string()}}}) {
    const Ran r = run_nsrun(args, tmp.path, env);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(empty.path.string()), std::string::npos) << r.err;
  }
  // A table the reaction names is missing.
  fs::create_directories(tmp.path / "partial");
  for (const char* f : {"setyie.tab", "mass.tab", "tpn.leg"})
    fs::copy_file(fs::path(kData) / f, tmp.path / "partial" / f);
  auto partial = run;
  partial.insert(partial.end(), {"--yield", "--data", (tmp.path / "partial").string()});
  const Ran r = run_nsrun(partial, tmp.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("tpn-t2.stp"), std::string::npos) << r.err;
  EXPECT_TRUE(run_dirs(tmp.path).empty());
}

TEST(NsrunList, ThresholdsFollowFromTheMasses) {
  TempDir tmp;
  const Ran r = run_nsrun({"list", "--data", kData, "--format", "csv"}, tmp.path);
  ASSERT_EQ(r.status, 0) << r.err;
  // The lambda saves the captured output as a file so that read_csv can load it. The temporary
  // stream is destroyed at the end of its statement, so the file is complete before the path is
  // returned.
  const auto rows = read_csv([&] {
    std::ofstream(tmp.path / "list.csv") << r.out;
    return tmp.path / "list.csv";
  }());
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    // The factor 1 + m1/m2 is above 1, so a real threshold must exceed -Q. With the rest energies
    // of tests/masses.h, p + 7Li has Q = -1.6442 MeV and a factor of 1.1436, which gives 1.8804
    // MeV.
    const double q = std::stod(row.at("q_value_MeV"));
    const double thr = std::stod(row.at("threshold_MeV"));
    if (q >= 0) {
      EXPECT_EQ(thr, 0) << row.at("id");
    } else {
      // Non-relativistically the threshold is -Q (1 + m1/m2); the exact one lies within 0.1 %
      // of it for these light ions.
      EXPECT_GT(thr, -q) << row.at("id");
    }
  }
  // Every ID of both setup tables, and ID 1 of setyie.tab is T(p,n) above 1 MeV.
  std::size_t setyie = 0, setrec = 0;
  // The conditional selects which counter is incremented; a row that does not name setyie.tab is
  // counted under setrec. Both counts must be positive, so the list has to draw on both setup
  // tables.
  for (const auto& row : rows) (row.at("setup_table") == "setyie.tab" ? setyie : setrec)++;
  EXPECT_GT(setyie, 0u);
  EXPECT_GT(setrec, 0u);
}


// ------------------------------------------------------------------------------------------
// Faults of nsrun's own handling: time bounds, writes, its run directory, stop signals.

namespace {

// A tmpfs mounted on `dir` for the life of the object (root only); `ok` tells whether it is.
struct Tmpfs {
  fs::path dir;
  bool ok = false;
  Tmpfs(const fs::path& d, unsigned long flags, const char* options) : dir(d) {
    fs::create_directories(d);
    ok = ::mount("tmpfs", d.c_str(), "tmpfs", flags, options) == 0;
  }
  ~Tmpfs() {
    if (ok) ::umount2(dir.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
};

// Waits, bounded, until a file has content.
bool wait_for_file(const fs::path& p) {
  for (int k = 0; k < 6000; ++k) {
    std::error_code ec;
    if (fs::file_size(p, ec) > 0 && !ec) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void write_script(const fs::path& p, const std::string& text) {
  std::ofstream(p) << text;
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

nlohmann::json read_json(const fs::path& p) {
  return nlohmann::json::parse(slurp(p), nullptr, /*allow_exceptions=*/false);
}

}  // namespace

TEST(NsrunFaults, EveryTimeoutThatCanBeTypedWorksOrIsRefused) {
  struct Case {
    std::string timeout;
    int status;
  };
  // Past 9.2e9 s the deadline overflowed the clock and the program was stopped at once.
  const std::vector<Case> cases = {{"1e10", 0}, {"9.3e9", 0}, {"1e300", 0}, {"2.5", 0},
                                   {"1e400", 64}, {"0", 64},   {"-5", 64}};
  for (const Case& c : cases) {
    TempDir tmp;
    const Ran r = run_nsrun({"monoprod", "--id", "3", "--energy", "2", "--angles", "0", "--data",
                             kData, "--timeout", c.timeout, "--quiet"},
                            tmp.path);
    EXPECT_EQ(r.status, c.status) << c.timeout << ": " << r.err;
    if (c.status == 64) {
      EXPECT_NE(r.err.find("--timeout"), std::string::npos) << r.err;
    }
  }
}

TEST(NsrunFaults, AFullDiskEndsTheRunNamingTheFile) {
  TempDir tmp;
  // About 2 MB of tables, listing and CSV, then a results.json of about 4.6 MB.
  const std::vector<std::string> args = {
      "monoprod", "--id", "5", "--energies", "0.1:10.0:0.1", "--angle-range", "0:180:1",
      "--format", "csv,json", "--data", kData, "--out", "disk/run"};
  Ran r;
  {
    Tmpfs disk(tmp.path / "disk", 0, "size=3m");
    if (disk.ok) {
      r = run_nsrun(args, tmp.path);
    } else {
      // Without a tmpfs: a limit on the size of every file, between those two sizes.
      rlimit old{};
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
      rlimit small = old;
      small.rlim_cur = 2u << 20;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      const auto xfsz = ::signal(SIGXFSZ, SIG_IGN);
      r = run_nsrun(args, tmp.path);
      ::signal(SIGXFSZ, xfsz);
      ::setrlimit(RLIMIT_FSIZE, &old);
    }
    EXPECT_EQ(r.status, 74) << r.err;
    EXPECT_NE(r.err.find("cannot write disk/run/results.json"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("ran in"), std::string::npos) << r.out;
    // The record written before the failure stays whole, and says no success.
    const auto rec = read_json(tmp.path / "disk" / "run" / "run.json");
    ASSERT_TRUE(rec.is_object()) << slurp(tmp.path / "disk" / "run" / "run.json");
    EXPECT_NE(rec.value("status", ""), "ok");
    EXPECT_TRUE(fs::exists(tmp.path / "disk" / "run" / "for002.dat"));
  }
  // What nsrun prints is checked as well: standard output on a full device.
  if (fs::exists("/dev/full")) {
    fs::create_symlink("/dev/full", tmp.path / ".full.out");
    const Spawned l = start({kNsrun, "list", "--data", kData}, tmp.path, {}, "full");
    EXPECT_EQ(wait_for(l), 74);
    fs::remove(l.out);  // the link only: /dev/full reads without end
    EXPECT_NE(slurp(l.err).find("standard output"), std::string::npos) << slurp(l.err);
  }
}

TEST(NsrunFaults, AnUnwritableEmptyOutIsNoDataFileProblem) {
  TempDir tmp;
  const fs::path locked = tmp.path / "locked";
  fs::create_directories(locked);
  std::optional<Tmpfs> ro;
  if (::geteuid() == 0) {
    // Permissions do not hold for root: a read-only file system does.
    ro.emplace(locked, MS_RDONLY, "size=64k");
    if (!ro->ok) GTEST_SKIP() << "running as root where no read-only tmpfs can be mounted";
  } else {
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Ran r = run_nsrun({"monoprod", "--id", "1", "--energy", "2", "--angles", "0", "--data",
                           kData, "--out", "locked"},
                          tmp.path);
  EXPECT_EQ(r.status, 74) << r.err;
  EXPECT_NE(r.err.find("--out locked: cannot write into it"), std::string::npos) << r.err;
  if (!ro) fs::permissions(locked, fs::perms::owner_all);
}

TEST(NsrunFaults, OneOutIsTakenByOneRunOnly) {
  // Many runs on one empty --out at once, a few times over: exactly one proceeds each time.
  for (int trial = 0; trial < 4; ++trial) {
    TempDir tmp;
    fs::create_directories(tmp.path / "shared");
    std::vector<Spawned> s;
    for (int k = 0; k < 12; ++k)
      s.push_back(start({kNsrun, "monoprod", "--id", "3", "--energy", "2", "--angles", "0",
                         "--data", kData, "--out", "shared", "--quiet"},
                        tmp.path, {}, std::string(1, 'r') + std::to_string(k)));
    int ran = 0;
    for (const auto& x : s) {
      const Ran r = finish(x);
      if (r.status == 0) {
        ++ran;
        continue;
      }
      EXPECT_EQ(r.status, 64) << r.err;
      EXPECT_NE(r.err.find("--out shared: taken by another run"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ran, 1) << "trial " << trial;
    EXPECT_EQ(read_json(tmp.path / "shared" / "run.json").value("status", ""), "ok");
  }
}

TEST(NsrunFaults, AStopSignalEndsTheProgramAndIsRecorded) {
  // nsrun copied beside a monoprod that writes its process ID and waits: a run that lasts
  // until it is stopped.
  TempDir bin;
  fs::copy_file(kNsrun, bin.path / "nsrun");
  write_script(bin.path / "monoprod",
               "#!/bin/sh\necho $$ > pid.new && mv pid.new pid\nexec sleep 60\n");
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir tmp;
    const Spawned s = start({(bin.path / "nsrun").string(), "monoprod", "--id", "3", "--energy",
                             "2", "--angles", "0", "--data", kData, "--out", "run"},
                            tmp.path);
    ASSERT_TRUE(wait_for_file(tmp.path / "run" / "pid"));
    const pid_t program = std::stoi(slurp(tmp.path / "run" / "pid"));
    ::kill(s.pid, sig);
    const Ran r = finish(s);
    const bool alive = ::kill(program, 0) == 0;
    if (alive) ::kill(program, SIGKILL);
    EXPECT_FALSE(alive) << "the program outlived nsrun";
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    const auto rec = read_json(tmp.path / "run" / "run.json");
    ASSERT_TRUE(rec.is_object()) << slurp(tmp.path / "run" / "run.json");
    EXPECT_EQ(rec.value("status", ""), "interrupted");
    const std::string name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
    EXPECT_EQ(rec.value("signal_received", ""), name);
    EXPECT_NE(r.err.find("interrupted by " + name), std::string::npos) << r.err;
  }
}

TEST(NsrunFaults, AStopSignalToNsrunSourceEndsEveryRun) {
  // nsrun source runs nsrun contspec at each angle, here beside a contspec that waits.
  TempDir bin, tmp;
  fs::copy_file(kNsrun, bin.path / "nsrun");
  write_script(bin.path / "contspec",
               "#!/bin/sh\necho $$ > pid.new && mv pid.new pid\nexec sleep 60\n");
  const Spawned s = start({(bin.path / "nsrun").string(), "source", "--id", "5", "--beam", "0.5",
                           "--spacing", "0.05", "--steps", "5", "--angles", "0,30", "--jobs",
                           "2", "--data", kData, "--out", "run"},
                          tmp.path);
  // Both runs are under way when their programs have written their process IDs.
  std::vector<fs::path> pids;
  for (int k = 0; k < 6000 && pids.size() < 2; ++k) {
    pids.clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tmp.path / "run", ec))
      if (fs::exists(e.path() / "pid")) pids.push_back(e.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(pids.size(), 2u);
  for (const auto& d : pids) ASSERT_TRUE(wait_for_file(d / "pid"));
  ::kill(s.pid, SIGTERM);
  const Ran r = finish(s);
  for (const auto& d : pids) {
    const pid_t program = std::stoi(slurp(d / "pid"));
    const bool alive = ::kill(program, 0) == 0;
    if (alive) ::kill(program, SIGKILL);
    EXPECT_FALSE(alive) << d << ": the program outlived nsrun";
    EXPECT_EQ(read_json(d / "run.json").value("status", ""), "interrupted") << d;
  }
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
  const auto rec = read_json(tmp.path / "run" / "run.json");
  EXPECT_EQ(rec.value("status", ""), "interrupted");
  EXPECT_EQ(rec.value("signal_received", ""), "SIGTERM");
}

TEST(NsrunFaults, GnuplotStoppedAtTheTimeBoundIsSaidSo) {
  // A gnuplot that never ends; the bound leaves the program itself time enough.
  TempDir tmp, bin;
  write_script(bin.path / "gnuplot", "#!/bin/sh\nexec sleep 60\n");
  const char* path = std::getenv("PATH");
  const std::string search = bin.path.string() + ":" + (path ? path : "/usr/bin:/bin");
  const Ran r = run_nsrun({"monoprod", "--id", "3", "--energy", "2", "--angles", "0,90", "--data",
                           kData, "--plot", "--timeout", "3", "--out", "run"},
                          tmp.path, {"PATH=" + search});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("gnuplot did not finish within 3 s and was stopped"), std::string::npos)
      << r.err;
}

TEST(NsrunFaults, TheStoppingTableIsDemandedOnlyWhereItIsRead) {
  TempDir tmp;
  const fs::path data = tmp.path / "data";
  fs::create_directories(data);
  for (const char* f : {"setyie.tab", "setrec.tab", "mass.tab", "tpn.leg"})
    fs::copy_file(fs::path(kData) / f, data / f);
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // ID 1 of both setup tables names tpn-t2.stp, which is not there.
  const std::vector<Case> cases = {
      {{"monoprod", "--id", "1", "--energy", "2", "--angles", "0"}, 0},
      {{"recipx", "--id", "1", "--energy", "1", "--angles", "0"}, 0},
      {{"monoprod", "--id", "1", "--yield", "--energy", "2", "--angles", "0"}, 2},
      {{"contspec", "--id", "1", "--beam", "2", "--spacing", "0.05", "--steps", "5", "--angle",
        "0"},
       2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data", data.string(), "--quiet"});
    const Ran r = run_nsrun(args, tmp.path);
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("tpn-t2.stp"), std::string::npos) << r.err;
    }
  }
}

TEST(NsrunFaults, ADamagedLegendreHeaderIsNamed) {
  TempDir tmp;
  const fs::path data = tmp.path / "data";
  fs::create_directories(data);
  for (const auto& e : fs::directory_iterator(kData))
    if (e.is_regular_file()) fs::copy_file(e.path(), data / e.path().filename());
  // "1.018979     20." becomes "1.0189x9     20.": line 1 holds no energy range.
  std::string leg = slurp(data / "tpn.leg");
  leg[6] = 'x';
  std::ofstream(data / "tpn.leg", std::ios::binary) << leg;
  const Ran l = run_nsrun({"list", "--data", data.string(), "--format", "csv"}, tmp.path);
  EXPECT_EQ(l.status, 2) << l.err;
  EXPECT_NE(l.err.find("tpn.leg in " + data.string() + ": line 1"), std::string::npos) << l.err;
  EXPECT_NE(l.err.find("1 of setyie.tab, 2 of setyie.tab"), std::string::npos) << l.err;
  // The other reactions are still listed with their ranges.
  std::ofstream(tmp.path / "list.csv") << l.out;
  std::size_t damaged = 0, whole = 0;
  for (const auto& row : read_csv(tmp.path / "list.csv"))
    (row.at("legendre_table") == "tpn.leg" ? damaged : whole) +=
        row.at("table_from_MeV").empty() ? 1 : 0;
  EXPECT_GT(damaged, 0u);
  EXPECT_EQ(whole, 0u);
  // A run of such a reaction is refused before it starts.
  const Ran r = run_nsrun({"monoprod", "--id", "1", "--energy", "2", "--angles", "0", "--data",
                           data.string()},
                          tmp.path);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("tpn.leg"), std::string::npos) << r.err;
  EXPECT_TRUE(run_dirs(tmp.path).empty());
}
