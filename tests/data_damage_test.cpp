// Damaged copies of the shipped tables, as a user editing them by hand might leave them: rows
// out of order, doubled or lost, headers and counts that contradict the data, decimal commas,
// setup lines out of place, text where none belongs. Every damage must either end the run at
// the reaction choice with exit status 2 and one message naming the file and the line, before
// any energy is asked for and before the listing is made, or leave every output byte of the
// undamaged run unchanged. No run may hang: each is bounded in time.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/fieldin.h"
#include "harness.h"

using namespace suite;

namespace {

using Lines = std::vector<std::string>;  // a table's lines, numbered from 1 in the cases
using Edit = std::function<void(Lines&)>;

enum class Kind { legendre, stopping, setup, mass };

// What a damage must give.
struct Outcome {
  enum { refused, same, says } what;
  int line = 0;               // refused: the line named (0: any line, -1: no line)
  std::string file;           // refused: the file named, when it is not the damaged one
  std::string text;           // says: a screen line, followed by the banner again
};
Outcome refused(int line) { return {Outcome::refused, line, "", ""}; }
Outcome refused_file(const std::string& f) { return {Outcome::refused, -1, f, ""}; }
Outcome same() { return {Outcome::same, 0, "", ""}; }
Outcome says(const std::string& t) { return {Outcome::says, 0, "", t}; }

// Facts of the table being damaged that a case may need.
struct Facts {
  int nlines = 0;      // lines of the file
  int count = 0;       // stopping-power table: its count
  int last_energy = 0; // stopping-power table: the line of its last energy
  int block = 0;       // setup table: the ID line of reaction 1
  int series = 0;      // Legendre table: the first line of the second row the series runs through
};

struct Damage {
  Kind kind;
  const char* what;
  std::function<Edit(const Facts&)> edit;
  std::function<Outcome(const Facts&)> outcome;
  const char* only = nullptr;  // setup and mass cases: the table damaged, and how the run goes
  const char* keys = nullptr;
  const char* prog = "monoprod";
};

std::string& at(Lines& l, int k) { return l.at(static_cast<std::size_t>(k - 1)); }
auto pos(int k) { return static_cast<std::ptrdiff_t>(k - 1); }

Edit lose(int k, int n = 1) {
  return [=](Lines& l) { l.erase(l.begin() + pos(k), l.begin() + pos(k + n)); };
}
Edit repeat(int k, int n = 1) {
  return [=](Lines& l) {
    const Lines copy(l.begin() + pos(k), l.begin() + pos(k + n));
    l.insert(l.begin() + pos(k + n), copy.begin(), copy.end());
  };
}
Edit swap_lines(int a, int b, int n) {
  return [=](Lines& l) {
    for (int i = 0; i < n; ++i) std::swap(at(l, a + i), at(l, b + i));
  };
}
Edit put(int k, int col, const std::string& text) {  // overwrite from column col on
  return [=](Lines& l) {
    std::string& s = at(l, k);
    if (s.size() < static_cast<std::size_t>(col - 1 + static_cast<int>(text.size())))
      s.resize(static_cast<std::size_t>(col - 1) + text.size(), ' ');
    s.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  };
}
Edit line_is(int k, const std::string& text) { return [=](Lines& l) { at(l, k) = text; }; }
Edit insert(int k, const std::string& text) {
  return [=](Lines& l) { l.insert(l.begin() + pos(k), text); };
}
Edit append(const std::string& text) { return [=](Lines& l) { l.push_back(text); }; }
Edit first_point_to_comma(int k) {
  return [=](Lines& l) { std::string& s = at(l, k); s[s.find('.')] = ','; };
}
Edit swap_first_words(int k) {  // two numbers of a blank-separated line
  return [=](Lines& l) {
    std::string& s = at(l, k);
    const std::size_t a = s.find_first_not_of(' '), a_end = s.find(' ', a);
    const std::size_t b = s.find_first_not_of(' ', a_end), b_end = s.find(' ', b);
    s = s.substr(0, a) + s.substr(b, b_end - b) + s.substr(a_end, b - a_end) + s.substr(a, a_end - a) +
        s.substr(b_end);
  };
}
Edit crlf() {
  return [](Lines& l) {
    for (std::string& s : l) s += '\r';
  };
}

// Setup table: the lines of reaction 1 follow its ID line (names, particles, factor).
std::vector<Damage> damages() {
  const auto F = [](Edit e) { return [e](const Facts&) { return e; }; };
  const auto R = [](int line) { return [line](const Facts&) { return refused(line); }; };
  const auto S = [](const Facts&) { return same(); };
  using K = Kind;
  const char* kThin = "1\n3\n\n1\n0\n\n";
  const char* kThick = "-1\n-1\n\n1\n0\n\n";
  return {
      // Legendre tables: header line 1, row k in lines 2k and 2k + 1.
      {K::legendre, "two rows swapped", F(swap_lines(6, 8, 2)), R(8)},
      {K::legendre, "a row doubled", F(repeat(6, 2)), R(8)},
      // Inside the tabulated series: before, the series could repeat an energy for ever.
      {K::legendre, "two rows swapped inside the series", [](const Facts& f) { return swap_lines(f.series, f.series + 2, 2); },
       [](const Facts& f) { return refused(f.series + 2); }},
      {K::legendre, "a row doubled inside the series", [](const Facts& f) { return repeat(f.series, 2); },
       [](const Facts& f) { return refused(f.series + 2); }},
      {K::legendre, "the first row lost", F(lose(2, 2)), R(1)},
      {K::legendre, "the last row lost", [](const Facts& f) { return lose(f.nlines - 1, 2); }, R(1)},
      {K::legendre, "a record lost", F(lose(7)), R(8)},
      {K::legendre, "a record doubled", F(repeat(7)), R(8)},
      {K::legendre, "etmin the energy of the second row",
       F([](Lines& l) { at(l, 1).replace(0, 8, at(l, 4).substr(0, 8)); }), R(1)},
      {K::legendre, "etmax the energy of the row before the last",
       [](const Facts& f) {
         return Edit([f](Lines& l) { at(l, 1).replace(8, 8, at(l, f.nlines - 3).substr(0, 8)); });
       },
       R(1)},
      {K::legendre, "upper validity limit beyond etmax", F(put(1, 25, "    999.")), R(1)},
      {K::legendre, "a header field not a number", F(put(1, 17, "   x.y  ")), R(1)},
      {K::legendre, "a decimal comma in a row energy", F(first_point_to_comma(4)), R(4)},
      {K::legendre, "a blank between the characters of a row energy",
       F([](Lines& l) { std::string& s = at(l, 4); s[s.find_first_not_of(' ') + 1] = ' '; }), R(4)},
      {K::legendre, "text after the last row", F(append("end of table")),
       [](const Facts& f) { return refused(f.nlines + 1); }},
      {K::legendre, "a lone record after the last row", F(append("    999.")),
       [](const Facts& f) { return refused(f.nlines + 1); }},
      {K::legendre, "text after a blank line after the last row",
       F([](Lines& l) { l.push_back(""); l.push_back("end"); }),
       [](const Facts& f) { return refused(f.nlines + 2); }},
      {K::legendre, "blank lines after the last row", F([](Lines& l) { l.push_back(""); l.push_back("   "); }), S},
      {K::legendre, "CRLF line ends", F(crlf()), S},
      {K::legendre, "a note after column 80 of a row", F(put(4, 81, "  checked")), S},

      // Stopping-power tables: count in line 1, energies from line 2, the stopping powers from
      // the line after the last energy, a title after them.
      {K::stopping, "count 2", F(line_is(1, "       2")), R(2)},
      {K::stopping, "count half the points",
       [](const Facts& f) { return line_is(1, "      " + std::to_string(f.count / 2)); }, R(0)},
      {K::stopping, "count 101", F(line_is(1, "     101")), R(1)},
      {K::stopping, "count one less",
       [](const Facts& f) { return line_is(1, "      " + std::to_string(f.count - 1)); }, R(0)},
      {K::stopping, "count one more",
       [](const Facts& f) { return line_is(1, "      " + std::to_string(f.count + 1)); }, R(0)},
      {K::stopping, "count not a number", F(line_is(1, "     8 6")), R(1)},
      {K::stopping, "a decimal comma in a stopping power",
       [](const Facts& f) { return first_point_to_comma(f.last_energy + 1); },
       [](const Facts& f) { return refused(f.last_energy + 1); }},
      {K::stopping, "a decimal comma in an energy", F(first_point_to_comma(3)), R(3)},
      {K::stopping, "two energies swapped", F(swap_first_words(3)), R(3)},
      {K::stopping, "a line of energies lost", F(lose(3)), R(0)},
      {K::stopping, "a line of energies doubled", F(repeat(3)), R(4)},
      {K::stopping, "a stopping power negative",
       [](const Facts& f) { return put(f.last_energy + 1, 1, " -"); },
       [](const Facts& f) { return refused(f.last_energy + 1); }},
      {K::stopping, "a comment that starts with a number after the stopping powers",
       [](const Facts& f) { return insert(2 * f.last_energy, "2 MeV and above: extrapolated"); },
       [](const Facts& f) { return refused(2 * f.last_energy); }},
      {K::stopping, "the title lost",
       [](const Facts& f) { return Edit([f](Lines& l) { l.resize(static_cast<std::size_t>(2 * f.last_energy - 1)); }); },
       S},
      {K::stopping, "a blank line between energies and stopping powers",
       [](const Facts& f) { return insert(f.last_energy + 1, ""); }, S},

      // The setup table, reaction 1 (setyie.tab: T(p,n) on tritium gas).
      {K::setup, "particle line doubled", [](const Facts& f) { return repeat(f.block + 2); },
       [](const Facts& f) { return refused(f.block + 3); }, "setyie.tab", kThin},
      {K::setup, "Legendre table name too long for its field",
       [](const Facts& f) { return put(f.block + 1, 9, "tpn.leg.bak"); },
       [](const Facts& f) { return refused(f.block + 1); }, "setyie.tab", kThin},
      {K::setup, "stopping-power table name too long for its field",
       [](const Facts& f) { return put(f.block + 1, 20, "tpn-t2.stp.old"); },
       [](const Facts& f) { return refused(f.block + 1); }, "setyie.tab", kThin},
      {K::setup, "file-name line lost", [](const Facts& f) { return lose(f.block + 1); },
       [](const Facts& f) { return refused(f.block + 1); }, "setyie.tab", kThin},
      {K::setup, "factor line lost", [](const Facts& f) { return lose(f.block + 3); },
       [](const Facts& f) { return refused(f.block + 3); }, "setyie.tab", kThin},
      {K::setup, "particle line shifted by a column",
       [](const Facts& f) { return Edit([f](Lines& l) { at(l, f.block + 2).insert(0, 1, ' '); }); },
       [](const Facts& f) { return refused(f.block + 2); }, "setyie.tab", kThin},
      {K::setup, "a decimal comma in the factor", [](const Facts& f) { return first_point_to_comma(f.block + 3); },
       [](const Facts& f) { return refused(f.block + 3); }, "setyie.tab", kThin},
      {K::setup, "Legendre table name that does not open",
       [](const Facts& f) { return put(f.block + 1, 9, "tpx.leg"); },
       [](const Facts&) { return refused_file("tpx.leg"); }, "setyie.tab", kThin},
      {K::setup, "stopping-power table name that does not open, yields wanted",
       [](const Facts& f) { return put(f.block + 1, 20, "tpx-t2.stp"); },
       [](const Facts&) { return refused_file("tpx-t2.stp"); }, "setyie.tab", kThick},
      {K::setup, "stopping-power table name that does not open, no yields",
       [](const Facts& f) { return put(f.block + 1, 20, "tpx-t2.stp"); }, S, "setyie.tab", kThin},
      // Every block is read, the chosen one and those after it: a table whose blocks no longer
      // line up, or that gives an ID twice, is refused whichever reaction is chosen.
      {K::setup, "particle line doubled in a block after the chosen one",
       [](const Facts& f) { return repeat(f.block + 6); },
       [](const Facts& f) { return refused(f.block + 7); }, "setyie.tab", kThin},
      {K::setup, "a listing line lost", F(lose(3)),
       [](const Facts& f) { return refused(f.block); }, "setyie.tab", kThin},
      {K::setup, "a listing line added", F(repeat(3)),
       [](const Facts& f) { return refused(f.block); }, "setyie.tab", kThin},
      {K::setup, "the ID line of a block after the chosen one lost",
       [](const Facts& f) { return lose(f.block + 4); },
       [](const Facts& f) { return refused(f.block + 4); }, "setyie.tab", kThin},
      {K::setup, "a later block's ID changed to one given before",
       [](const Facts& f) { return put(f.block + 8, 1, "    1"); },
       [](const Facts& f) { return refused(f.block + 8); }, "setyie.tab", kThin},
      {K::setup, "particle line doubled, reciprocal program", [](const Facts& f) { return repeat(f.block + 2); },
       [](const Facts& f) { return refused(f.block + 3); }, "setrec.tab", "1\n2\n1\n0\n\n", "recipx"},

      // The mass table: edition in line 1, then 1n, 1H, 2H, 3H, 3He, ...
      {K::mass, "a decimal comma in the 3H line", F(first_point_to_comma(5)), R(5), "mass.tab", kThin},
      {K::mass, "the 3He line shifted by a column", F([](Lines& l) { at(l, 6).insert(0, 1, ' '); }), R(6),
       "mass.tab", kThin},
      {K::mass, "text in place of the neutron", F(line_is(2, "neutron")), R(2), "mass.tab", kThin},
      {K::mass, "the 3He line lost", F(lose(6)),
       [](const Facts&) { return says(" Nuclide Z =   2, A =   3 not found in mass.tab"); }, "mass.tab", kThin},
      {K::mass, "the last line damaged (never read for T(p,n))",
       [](const Facts& f) { return line_is(f.nlines, "  x  y"); }, S, "mass.tab", kThin},
      {K::mass, "a blank line among the nuclides", F(insert(4, "")), S, "mass.tab", kThin},
      {K::mass, "cut in the middle of the 3He line", F([](Lines& l) { l.resize(6); at(l, 6).resize(21); }),
       R(6), "mass.tab", kThin},
      {K::mass, "a blank inside the rest energy of 3He", F(put(6, 19, " ")), R(6), "mass.tab", kThin},
  };
}

// Which reaction reads each shipped table, and the run that uses it: a tabulated-energy series
// through the Legendre table (monoprod), a thick-target series through the stopping powers
// (contspec).
struct Use {
  const char* file;
  int id;
  double e, emax;  // beam energies, MeV (emax: of the tabulated series)
  double table_e;  // the series start on the table's energy scale (the proton's for IDs 12, 13)
};
const Use kUses[] = {
    {"tpn.leg", 1, 3, 4, 3},          {"ddn.leg", 3, 5, 6, 5},         {"tdn.leg", 5, 5, 6, 5},
    {"lipn.leg", 7, 5, 5.5, 5},       {"lipx.leg", 9, 5, 5.5, 5},      {"bean.leg", 11, 5, 6, 5},
    {"ptn.leg", 12, 10, 12, 3.34},    {"pli.leg", 13, 40, 45, 5.74},   {"tpn-t2.stp", 1, 3, 0, 0},
    {"tpn-tit2.stp", 2, 3, 0, 0},     {"ddn-d2.stp", 3, 5, 0, 0},      {"ddn-tid2.stp", 4, 5, 0, 0},
    {"tdn-t2.stp", 5, 5, 0, 0},       {"tdn-tit2.stp", 6, 5, 0, 0},    {"lipn-li.stp", 7, 5, 0, 0},
    {"lipn-lif.stp", 8, 5, 0, 0},     {"bean-be.stp", 11, 5, 0, 0},    {"ptn-h2.stp", 12, 10, 0, 0},
    {"pli-h2.stp", 13, 40, 0, 0},     {"bea1.leg", 14, 5, 6, 5},       {"bea2.leg", 15, 5, 6, 5},
    {"bepn.leg", 16, 5, 6, 5},        {"lidn.leg", 17, 2, 3, 2},       {"bepn-be.stp", 16, 5, 0, 0},
    {"lidn-li.stp", 17, 2, 0, 0},     {"lidn-lif.stp", 18, 2, 0, 0},
};

std::string num(double v) {
  std::string s = std::to_string(v);
  return s.substr(0, s.find_last_not_of('0') + 1);
}

Lines split(const std::string& text) { return lines_of(text); }
std::string join(const Lines& l) {
  std::string s;
  for (const std::string& x : l) s += x + "\n";
  return s;
}

int words(const std::string& line) {
  int n = 0;
  for (std::size_t p = line.find_first_not_of(' '); p != std::string::npos;
       p = line.find_first_not_of(' ', line.find(' ', p)))
    ++n;
  return n;
}

Facts facts_of(const std::string& name, const Lines& l, double table_e) {
  Facts f;
  f.nlines = static_cast<int>(l.size());
  if (name.ends_with(".leg")) {
    for (int k = 2; k + 1 <= f.nlines && f.series == 0; k += 2) {
      double e = 0;
      EXPECT_TRUE(read_fields(l[static_cast<std::size_t>(k - 1)], "(F8.0)", e)) << name;
      if (e >= table_e) f.series = k + 2;
    }
    EXPECT_GT(f.series, 0) << name;
  }
  if (name.ends_with(".stp")) {
    EXPECT_TRUE(read_fields(l.at(0), "(I8)", f.count)) << name;
    for (int k = 2, seen = 0; k <= f.nlines && seen < f.count; ++k) {
      seen += words(l[static_cast<std::size_t>(k - 1)]);
      f.last_energy = k;
    }
  }
  if (name.starts_with("set")) {
    int nlist = 0;
    EXPECT_TRUE(read_fields(l.at(0), "(I6)", nlist)) << name;
    f.block = nlist + 3;
    int id = 0;
    std::string text;
    EXPECT_TRUE(read_fields(l.at(static_cast<std::size_t>(f.block - 1)), "(I5,A36)", id, text));
    EXPECT_EQ(id, 1) << name << ": reaction 1 is the first block";
  }
  return f;
}

void check(const RunResult& r, const RunResult& undamaged, const std::string& damaged,
           const Outcome& want, const std::string& keys_banner) {
  ASSERT_FALSE(r.timed_out);
  if (want.what == Outcome::same) {
    EXPECT_EQ(r.status, undamaged.status);
    EXPECT_EQ(r.screen, undamaged.screen);
    std::map<std::string, std::string> a = r.files, b = undamaged.files;
    a.erase(damaged);
    b.erase(damaged);
    EXPECT_EQ(a, b);
    return;
  }
  if (want.what == Outcome::says) {
    const Lines s = lines_of(r.screen);
    std::size_t k = 0;
    while (k < s.size() && s[k] != want.text) ++k;
    ASSERT_LT(k + 1, s.size()) << r.screen;
    EXPECT_EQ(s[k + 1], keys_banner) << r.screen;  // the choice starts again
    return;
  }
  EXPECT_EQ(r.status, 2) << r.screen;
  const std::string file = want.file.empty() ? damaged : want.file;
  const std::string head = " I/O ERROR: file \"" + file + "\": ";
  const Lines s = lines_of(r.screen);
  ASSERT_FALSE(s.empty());
  const std::string& msg = s.back();  // one message, the last line of the run
  EXPECT_EQ(msg.rfind(head, 0), 0u) << r.screen;
  if (want.line > 0) {
    EXPECT_EQ(msg.rfind(head + "line " + std::to_string(want.line) + ": ", 0), 0u) << msg;
  } else if (want.line == 0) {
    EXPECT_EQ(msg.substr(head.size(), 5), "line ") << msg;
  }
  // Refused at the choice: no energy asked for, no listing made.
  EXPECT_EQ(r.screen.find("energy or NEGATIVE"), std::string::npos) << r.screen;
  EXPECT_EQ(r.screen.find("Incoming NEUTRON"), std::string::npos) << r.screen;
  EXPECT_EQ(r.files.count("for002.dat"), 0u);
}

void run_damages(Kind kind) {
  if (!std::filesystem::exists(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / "setyie.tab"))
    GTEST_SKIP() << "no shipped data";
  const std::map<std::string, std::string> data = shipped_data();
  const std::string banner = std::string(15, ' ') + " MONOENERGETIC NEUTRON PRODUCTION (isotopically pure targets)";

  struct Target {
    std::string file, prog, keys;
    double table_e = 0;
  };
  std::vector<Target> targets;
  for (const Use& u : kUses) {
    const bool leg = std::string(u.file).ends_with(".leg");
    if ((kind == Kind::legendre) != leg || (kind != Kind::legendre && kind != Kind::stopping)) continue;
    const std::string id = std::to_string(u.id);
    if (leg)
      targets.push_back({u.file, "monoprod", id + "\n" + num(u.e) + "\n" + num(u.emax) + ",-2\n1\n0\n\n", u.table_e});
    else
      targets.push_back({u.file, "contspec", id + "\n" + num(u.e) + "\n0.1,5\n1\n0\n\n"});
  }
  if (kind == Kind::legendre || kind == Kind::stopping) {
    // Every shipped table of the kind is damaged.
    std::size_t shipped = 0;
    for (const auto& [name, text] : data) shipped += name.ends_with(kind == Kind::legendre ? ".leg" : ".stp");
    EXPECT_EQ(targets.size(), shipped);
  }

  std::map<std::string, RunResult> undamaged_runs;  // by program and keys
  int tried = 0;
  for (const Damage& d : damages()) {
    if (d.kind != kind) continue;
    std::vector<Target> those = targets;
    if (d.only) those = {{d.only, d.prog, d.keys, 0}};
    for (const Target& t : those) {
      SCOPED_TRACE(t.file + ": " + d.what);
      const std::string run = t.prog + "|" + t.keys;
      if (!undamaged_runs.count(run)) undamaged_runs[run] = run_program(t.prog, data, t.keys, 10);
      const RunResult& undamaged = undamaged_runs[run];
      ASSERT_EQ(undamaged.status, 0) << undamaged.screen;
      Lines l = split(data.at(t.file));
      const Facts f = facts_of(t.file, l, t.table_e);
      d.edit(f)(l);
      std::map<std::string, std::string> files = data;
      files[t.file] = join(l);
      check(run_program(t.prog, files, t.keys, 10), undamaged, t.file, d.outcome(f), banner);
      ++tried;
    }
  }
  EXPECT_GT(tried, 0);
}

}  // namespace

TEST(DataDamage, LegendreTables) { run_damages(Kind::legendre); }
TEST(DataDamage, StoppingPowerTables) { run_damages(Kind::stopping); }
TEST(DataDamage, SetupTables) { run_damages(Kind::setup); }
TEST(DataDamage, MassTable) { run_damages(Kind::mass); }
