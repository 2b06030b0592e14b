// nsrun: runs one of the four programs for the user. It makes a fresh run directory, copies the
// data tables into it, types the dialogue answers for the options given, checks what the
// program said and wrote, and turns the listing into CSV, JSON, plots and transport-code
// sources. Exit status: 0 success, 1 a failed run (the program's text is quoted), 2 a data-file
// problem, 64 a wrong command line, 74 a file of the run directory that could not be made or
// written, 128 + N a run ended by signal N (SIGTERM, SIGINT, SIGHUP).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "nsrun/child.h"
#include "nsrun/dialogue.h"
#include "nsrun/gaps.h"
#include "nsrun/listing.h"
#include "nsrun/options.h"
#include "nsrun/products.h"
#include "nsrun/save.h"
#include "nsrun/source.h"
#include "nsrun/spectra.h"
#include "nsrun/tables.h"
#include "nsrun_version.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace nsrun {
namespace {

// Six significant digits with trailing zeros dropped: 30 gives "30" and 22.5 gives "22.5".
std::string fmt_angle(double a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", a);
  return buf;
}

constexpr int kExitFailed = 1;
constexpr int kExitData = 2;
// 64 and 74 are the values that sysexits.h gives to EX_USAGE and EX_IOERR.
constexpr int kExitUsage = 64;
constexpr int kExitOutput = 74;

// Option values stay as the text that was typed, and an empty string means the option was not
// given. do_list, do_run and do_source parse and check them. A command registers just the fields
// it needs, so the rest keep these defaults.
struct Options {
  std::string data, out, format, source, timeout = "120";
  bool plot = false, quiet = false;
  std::string id, energy, energies, log_energies, neutron_energy, angles, angle_range;
  bool yield = false, cm = false, low_group = false;
  std::string beam, spacing, steps, angle;
  bool thick = false;
  std::string jobs, current;
  // Kept to ask count(), which tells a given option from an absent one even when its value is
  // empty. The list command sets data_opt alone. make_run_dir follows out_opt, so a command that
  // makes a run directory has to register its options through add_common.
  CLI::Option* data_opt = nullptr;
  CLI::Option* out_opt = nullptr;
};

// Linux keeps /proc/self/exe as a link to the running binary. The four programs are looked for in
// this directory, and find_data receives it too. If the link cannot be read, "." makes those paths
// relative to the current directory.
std::string exe_dir() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

// The two formats used here give 16 and 20 characters. A format whose result needs more than 63
// would not fit buf, and strftime then leaves its contents unspecified.
std::string utc_stamp(const char* fmt) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, fmt, &tm);
  return buf;
}

// Splits at commas and drops empty words: "csv,,json," gives csv and json, and an empty string
// gives no words. Blanks are not trimmed. The loop ends because a missing comma sets c to the
// size, which puts start one past it.
std::vector<std::string> split_words(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t c = s.find(',', start);
    if (c == std::string::npos) c = s.size();
    if (c > start) out.push_back(s.substr(start, c - start));
    start = c + 1;
  }
  return out;
}

// A run claims its directory by creating run.json in it, which fails when the file exists: of
// runs given one --out, exactly one proceeds.
void claim_run_dir(const std::string& dir, const std::string& what) {
  // O_CREAT with O_EXCL makes the test and the creation one step, so two runs that both found the
  // directory empty cannot both get a descriptor. The file is left empty here; in do_run,
  // save_record later replaces it with the record.
  const int fd = ::open((fs::path(dir) / "run.json").c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  // A directory that is taken is the caller's choice of --out and ends with status 64; any other
  // reason is an output problem and ends with 74.
  if (errno == EEXIST)
    throw UsageError{what + ": taken by another run of nsrun (it holds run.json)"};
  throw WriteError{what + ": cannot write into it (" + std::strerror(errno) + ")"};
}

// A fresh directory: made with mkdir, which fails when it exists, so that two runs never share
// one, also when they start in the same second; an --out that exists must be empty, and is
// claimed (claim_run_dir) as a new one is.
std::string make_run_dir(const Options& o, const std::string& name, int id) {
  std::error_code ec;
  if (o.out_opt->count()) {
    const fs::path p(o.out);
    const std::string what = "--out " + o.out;
    // An error here is ignored on purpose: if the parent is still missing, the mkdir below fails
    // and its errno goes into the message.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (::mkdir(p.c_str(), 0777) != 0) {
      // Saved at once, because the fs calls that follow may change errno.
      const int e = errno;
      // EEXIST alone does not prove that a usable path is there: for a dangling symbolic link
      // mkdir reports EEXIST while fs::exists, which follows the link, says no.
      if (e != EEXIST || !fs::exists(p, ec))
        throw WriteError{what + ": cannot be made (" + std::strerror(e) + ")"};
      if (!fs::is_directory(p, ec))
        throw UsageError{what + ": exists and is not an empty directory"};
      // run.json is a run's first file and stays: looked for after the directory was found
      // not empty, it tells a directory taken by a run that has just started from another.
      if (!fs::is_empty(p, ec)) {
        if (fs::exists(p / "run.json", ec))
          throw UsageError{what + ": taken by another run of nsrun (it holds run.json)"};
        throw UsageError{what + ": exists and is not an empty directory"};
      }
    }
    // A directory that mkdir has just made is claimed too, since another run given the same --out
    // may find it empty before this line is reached.
    claim_run_dir(p.string(), what);
    return p.string();
  }
  // Relative to the current directory. As above, an error shows up in the mkdir of the loop.
  fs::create_directories("runs", ec);
  const std::string base = "runs/" + name + "-" + std::to_string(id) +
                           "-" + utc_stamp("%Y%m%dT%H%M%SZ");
  // The first try is the bare name, then come the endings -2, -3 and so on up to -9999, so runs of
  // the same program and ID started in one second get different directories.
  for (int k = 1; k < 10000; ++k) {
    const std::string d = k == 1 ? base : base + "-" + std::to_string(k);
    if (::mkdir(d.c_str(), 0777) == 0) {
      claim_run_dir(d, "the run directory " + d);
      return d;
    }
    // Just a taken name is worth another try; a full disk or a missing permission would fail for
    // the other names as well.
    if (errno != EEXIST)
      throw WriteError{"cannot make the run directory " + d + ": " + std::strerror(errno)};
  }
  throw WriteError{"no free run directory name for " + base};
}

// The last byte of the zeroed buffer is not offered to gethostname, so the text is terminated even
// if the name was cut. A failure gives an empty string, which goes into the record as it is.
std::string hostname() {
  char buf[256] = {0};
  if (::gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

// ---------------------------------------------------------------------------------- list

// A CSV field: quoted, quotes doubled (reaction texts hold commas).
std::string csv_text(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

int do_list(const Options& o) {
  // The output goes to the screen in a single form, so "text,csv" is refused although each word is
  // valid.
  const auto formats = split_words(o.format.empty() ? "text" : o.format);
  if (formats.size() != 1 || (formats[0] != "text" && formats[0] != "csv" && formats[0] != "json"))
    throw UsageError{"--format: list takes one of text, csv, json"};
  std::optional<std::string> dopt;
  if (o.data_opt->count()) dopt = o.data;
  DataDir dir;
  // The search goes by setyie.tab first and by setrec.tab if that raises a DataError. A DataError
  // of the second search is not caught here; it reaches main and ends with status 2.
  try {
    dir = find_data(dopt, "setyie.tab", exe_dir());
  } catch (const DataError&) {
    dir = find_data(dopt, "setrec.tab", exe_dir());
  }
  std::vector<Reaction> all = read_reactions(dir.path, "setyie.tab");
  for (auto& r : read_reactions(dir.path, "setrec.tab")) all.push_back(r);
  json rows = json::array();
  if (formats[0] == "csv")
    std::cout << "setup_table,id,programs,reaction,target,legendre_table,stopping_table,"
                 "table_from_MeV,table_to_MeV,threshold_MeV,q_value_MeV\n";
  // The text table: every column as wide as its longest entry; numbers to the right.
  std::vector<std::vector<std::string>> text = {{"table", "ID", "programs", "reaction", "target",
                                                 "Legendre", "stopping", "from (MeV)", "to (MeV)",
                                                 "thr. (MeV)", "Q (MeV)"}};
  for (const Reaction& r : all) {
    const std::string progs = r.recip() ? "recipx" : "monoprod,monoprev,contspec";
    // The reaction text is split at its first blank: "A(b,c)   X" gives "A(b,c)" and "X". Without
    // a blank the whole text is the reaction and the second part stays empty.
    const std::size_t sp = r.text.find(' ');
    const std::string reaction = r.text.substr(0, sp);
    std::string target = sp == std::string::npos ? "" : r.text.substr(sp);
    target.erase(0, target.find_first_not_of(' '));
    // The buffers start as empty strings, so an unknown range or unknown masses leave empty fields
    // in the text and CSV forms. The JSON form has null there.
    char lo[32] = "", hi[32] = "", thr[32] = "", q[32] = "";
    if (r.range) {
      std::snprintf(lo, sizeof lo, "%.6g", r.lo);
      std::snprintf(hi, sizeof hi, "%.6g", r.hi);
    }
    if (r.masses) {
      std::snprintf(thr, sizeof thr, "%.6f", r.threshold);
      std::snprintf(q, sizeof q, "%.7f", r.q);
    }
    if (formats[0] == "text") {
      text.push_back({r.setup, std::to_string(r.id), progs, reaction, target, r.legfile, r.elfile,
                      lo, hi, thr, q});
    } else if (formats[0] == "csv") {
      std::cout << r.setup << "," << r.id << "," << csv_text(progs) << "," << csv_text(reaction)
                << "," << csv_text(target) << "," << csv_text(r.legfile) << ","
                << csv_text(r.elfile) << "," << lo << "," << hi << "," << thr << "," << q << "\n";
    } else {
      // The numbers of the text and CSV tables, exactly.
      json j = {{"setup_table", r.setup}, {"id", r.id}, {"programs", split_words(progs)},
                {"reaction", reaction}, {"target", target}, {"legendre_table", r.legfile},
                {"stopping_table", r.elfile}};
      j["table_from_MeV"] = r.range ? json(round_significant(r.lo, 6)) : json(nullptr);
      j["table_to_MeV"] = r.range ? json(round_significant(r.hi, 6)) : json(nullptr);
      j["threshold_MeV"] = r.masses ? json(round_decimals(r.threshold, 6)) : json(nullptr);
      j["q_value_MeV"] = r.masses ? json(round_decimals(r.q, 7)) : json(nullptr);
      rows.push_back(j);
    }
  }
  if (formats[0] == "text") {
    std::cout << "Data directory: " << dir.path << " (" << dir.why << ")\n"
              << "Energies are beam energies; in recipx incoming neutron energies.\n\n";
    // Row 0 holds the headings, so they count towards the widths and also fix the number of
    // columns. A row pushed above must have as many entries as the headings, or width would be
    // indexed past its end.
    std::vector<std::size_t> width(text[0].size(), 0);
    for (const auto& row : text)
      for (std::size_t k = 0; k < row.size(); ++k) width[k] = std::max(width[k], row[k].size());
    for (const auto& row : text) {
      std::string line;
      for (std::size_t k = 0; k < row.size(); ++k) {
        // Column 1 is the ID, and from column 7 on come the four energy columns. They are padded
        // on the left so that the numbers line up at their right end.
        const bool number = k == 1 || k >= 7;
        const std::string pad(width[k] - row[k].size(), ' ');
        line += (k ? " " : "") + (number ? pad + row[k] : row[k] + pad);
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      std::cout << line << "\n";
    }
  }
  // JSON is printed here as one document after the loop has gathered its rows, while CSV lines
  // went out as they were made.
  if (formats[0] == "json")
    std::cout << json({{"data_directory", dir.path}, {"data_directory_why", dir.why},
                       {"reactions", rows}})
                     .dump(2)
              << "\n";
  // A range left empty because its Legendre table is missing or damaged is named, once per
  // table with the IDs that use it, and makes the listing end with the data-file status.
  std::vector<std::pair<std::string, std::string>> problems;  // (problem, IDs)
  // A linear search keeps the problems in the order they were met. Two reactions with the same
  // problem, say IDs 3 and 5 of setyie.tab, give one entry with the IDs "3 of setyie.tab, 5 of
  // setyie.tab".
  for (const Reaction& r : all) {
    if (r.range_problem.empty()) continue;
    const std::string id = std::to_string(r.id) + " of " + r.setup;
    bool known = false;
    for (auto& [what, ids] : problems)
      if (what == r.range_problem) {
        ids += ", " + id;
        known = true;
      }
    if (!known) problems.push_back({r.range_problem, id});
  }
  // Sent to the error stream so that CSV or JSON on the standard output can still be parsed.
  for (const auto& [what, ids] : problems)
    std::cerr << "nsrun: " << what << " (ID " << ids << "): its table range is left empty\n";
  return problems.empty() ? 0 : kExitData;
}

// ---------------------------------------------------------------------------------- a run

struct Check {
  std::string failure;  // empty when the energies pass
};

// Energies against the threshold and the table's range.
void check_energy(const Reaction& r, double e, const char* what, Check& c) {
  // The first failure is kept and later energies are passed over. For the energies 1, 2 and 3 MeV
  // against a threshold of 1.5 MeV the message names 1 MeV.
  if (!c.failure.empty()) return;
  char buf[256];
  // A threshold of zero or below excludes no energy, so it is not tested. The negated comparison
  // refuses an energy equal to the threshold, and it would refuse a NaN too.
  if (r.masses && r.threshold > 0 && !(e > r.threshold)) {
    std::snprintf(buf, sizeof buf, "%s %.6g MeV is not above the threshold %.6f MeV of %s", what,
                  e, r.threshold, r.text.c_str());
    // The relative margin of 1e-9 in the test above lets the ends of the table through when they
    // differ by rounding alone: for a table that ends at 10 MeV, energies up to 10.00000001 MeV
    // pass.
    c.failure = buf;
  } else if (r.range && (e < r.lo * (1 - 1e-9) || e > r.hi * (1 + 1e-9))) {
    std::snprintf(buf, sizeof buf, "%s %.6g MeV is outside the table range %.6g-%.6g MeV of %s",
                  what, e, r.lo, r.hi, r.legfile.c_str());
    c.failure = buf;
  }
}

// The words of --format and of --source, each checked against what nsrun writes.
std::vector<std::string> checked_formats(const Options& o) {
  // An option that was not given yields an empty list, which means no such files are written. The
  // word "text", which list accepts, is refused here.
  const auto formats = split_words(o.format);
  for (const auto& f : formats)
    if (f != "csv" && f != "json") throw UsageError{"--format: \"" + f + "\" is not csv or json"};
  return formats;
}
std::vector<std::string> checked_sources(const Options& o) {
  const auto sources = split_words(o.source);
  for (const auto& s : sources)
    if (s != "mcnp" && s != "openmc" && s != "geant4")
      throw UsageError{"--source: \"" + s + "\" is not mcnp, openmc or geant4"};
  return sources;
}

// The reaction of ID id in `reactions` (the setup table of dir), with the files it needs there
// (its stopping-power table only where `stopping_needed`), its masses and its Legendre table's
// energy range; a usage or data error naming what is wrong otherwise.
const Reaction& find_reaction(const std::vector<Reaction>& reactions, const DataDir& dir,
                              const std::string& setup, int id, bool stopping_needed) {
  // The result refers to an element of `reactions`, so the caller has to keep that vector alive
  // and unchanged while it uses the reaction.
  const Reaction* reaction = nullptr;
  // The loop does not stop at a match: if an ID occurs twice, the last entry counts.
  for (const auto& r : reactions)
    if (r.id == id) reaction = &r;
  if (!reaction) {
    std::string ids;
    for (const auto& r : reactions) {
      if (!ids.empty()) ids += ',';  // appended, not "," + text: gcc 12 warns falsely (-Wrestrict)
      ids += std::to_string(r.id);
    }
    throw UsageError{"--id " + std::to_string(id) + ": no reaction with this ID in " + setup +
                     " of " + dir.path + " (IDs: " + ids + "; see nsrun list)"};
  }
  // Missing files are reported first, then missing masses, then a range problem. The
  // stopping-power table is excused when it is not needed, which is why do_run may still find it
  // absent when it copies the files.
  for (const auto& f : files_used(*reaction))
    if ((f != reaction->elfile || stopping_needed) && !fs::is_regular_file(fs::path(dir.path) / f))
      throw DataError{f + " (needed by ID " + std::to_string(id) + ") is missing in " + dir.path};
  if (!reaction->masses)
    throw DataError{"mass.tab in " + dir.path + " lacks a particle of " + reaction->text};
  // do_list shows such a reaction with an empty range; a run refuses it, because check_energy
  // could not test the energies against the table.
  if (!reaction->range_problem.empty()) throw DataError{reaction->range_problem};
  return *reaction;
}

// The head of a run's record: versions, date, host, program, command, the options given, the
// run and data directories and the reaction.
json record_head(const Options& o, const std::string& program,
                 const std::vector<std::string>& command, const std::string& run_dir,
                 const DataDir& dir, const std::string& setup, const Reaction& reaction) {
  json record;
  record["nsrun_version"] = NSRUN_VERSION;
  record["suite_version"] = NSRUN_VERSION;
  record["date"] = utc_stamp("%Y-%m-%dT%H:%M:%SZ");
  record["host"] = hostname();
  record["program"] = program;
  record["command"] = command;
  json opts = json::object();
  // Pointers to the option texts, paired with their names in the record. Options left empty are
  // omitted. The timeout has a default, so it is recorded even when the user did not give it.
  const std::pair<const char*, const std::string*> texts[] = {
      {"id", &o.id},           {"energy", &o.energy},   {"energies", &o.energies},
      {"log_energies", &o.log_energies},
      {"neutron_energy", &o.neutron_energy},            {"angles", &o.angles},
      {"angle_range", &o.angle_range},                  {"beam", &o.beam},
      {"spacing", &o.spacing}, {"steps", &o.steps},     {"angle", &o.angle},
      {"jobs", &o.jobs},       {"current", &o.current},
      {"data", &o.data},       {"out", &o.out},         {"format", &o.format},
      {"source", &o.source},   {"timeout", &o.timeout}};
  for (const auto& [name, value] : texts)
    if (!value->empty()) opts[name] = *value;
  // Flags are recorded just when they are on, so an absent name means off. --quiet is not
  // recorded.
  const std::pair<const char*, bool> flags[] = {{"yield", o.yield}, {"cm", o.cm},
                                                {"low_group", o.low_group}, {"plot", o.plot},
                                                {"thick", o.thick}};
  for (const auto& [name, on] : flags)
    if (on) opts[name] = true;
  record["options"] = opts;
  // lexically_normal removes "." and ".." from the text of the path without resolving symbolic
  // links. The absolute form lets the record be read from another working directory.
  record["run_directory"] = fs::absolute(run_dir).lexically_normal().string();
  record["data_directory"] = {{"path", fs::absolute(dir.path).lexically_normal().string()},
                              {"found_by", dir.how},
                              {"why", dir.why}};
  // The Q-value has the decimals of the mass table, the threshold those nsrun list prints.
  record["reaction"] = {{"setup_table", setup}, {"id", reaction.id}, {"text", reaction.text},
                        {"threshold_MeV", round_decimals(reaction.threshold, 6)},
                        {"q_value_MeV", round_decimals(reaction.q, 7)}};
  return record;
}

// The order matters. The command line, the tables and the program file are checked first, and an
// error there is thrown to main or returned without leaving a directory. Once the run directory is
// there, most endings go through failed or interrupted, so that run.json tells how the run ended.
// The Driver then answers the dialogue, read_results turns the listing into tables, and the output
// files are made from those tables.
int do_run(Prog prog, const Options& o, const std::vector<std::string>& command) {
  // --- the command line, checked whole before anything runs
  const int id = parse_count("--id", o.id);
  // Users give a positive ID because the sign has a meaning in the dialogue: with --yield the ID
  // is typed as a negative number further down.
  if (id <= 0) throw UsageError{"--id: give the positive ID of the setup table (yields: --yield)"};
  const double seconds = parse_number("--timeout", o.timeout);
  // Written as a negated comparison so that a NaN is refused as well; the checks of energies and
  // spacing below do the same.
  if (!(seconds > 0)) throw UsageError{"--timeout: must be above 0 seconds"};
  const auto formats = checked_formats(o);
  const auto sources = checked_sources(o);
  if (!sources.empty() && prog != Prog::contspec)
    throw UsageError{"--source: sources are made from contspec spectra only"};

  Plan plan;
  Asked asked;
  plan.prog = prog;
  plan.low_group = o.low_group;
  // These energies wait here because the threshold and the table range are known only after the
  // tables have been read.
  std::vector<std::pair<double, const char*>> to_check;  // energies for the data checks
  if (prog == Prog::contspec) {
    const double beam = parse_number("--beam", o.beam);
    if (!(beam > 0)) throw UsageError{"--beam: the beam energy must be above 0 MeV"};
    const double de = parse_number("--spacing", o.spacing);
    if (!(de >= 0.001)) throw UsageError{"--spacing: at least 0.001 MeV"};
    if (o.thick && !o.steps.empty()) throw UsageError{"--thick: give --thick or --steps, not both"};
    if (!o.thick && o.steps.empty()) throw UsageError{"--steps: give --steps K or --thick"};
    // With --thick the number of steps is not known yet, so 3 stands in the answer for now.
    // thick_series receives the plan later, when the reaction is known.
    const int k = o.thick ? 3 : parse_count("--steps", o.steps);
    if (k < 3 || k > 499) throw UsageError{"--steps: from 3 to 499"};
    const double a = parse_number("--angle", o.angle);
    if (a < 0 || a > 180) throw UsageError{"--angle: from 0 to 180 degrees"};
    plan.id = std::to_string(id);
    // An energy answer is a pair: the energy and the answer to the step question. The empty second
    // part means that no step series is asked for.
    plan.energies.push_back({checked_answer("--beam", real_answer(beam)), ""});
    // Spacing and number of steps are joined by a comma into a single answer, which is why the
    // check names both options.
    plan.spacing = checked_answer("--spacing/--steps", real_answer(de) + "," + std::to_string(k));
    plan.angle = checked_answer("--angle", real_answer(a));
    to_check.push_back({beam, "beam energy"});
  } else {
    const bool recip = prog == Prog::recipx;
    // The sign of the ID selects yields: ID 12 is typed as "-12" with --yield and as "12" without
    // it.
    plan.id = std::to_string(o.yield ? -id : id);
    if (recip && o.yield) throw UsageError{"--yield: recipx computes no yields"};
    const char* what = recip ? "neutron energy" : "beam energy";
    // Counts the ways of giving energies, and exactly one is allowed. recipx does not register
    // --neutron-energy, so that term is 0 for it and its message leaves the option out.
    const int forms = (o.energy.empty() ? 0 : 1) + (o.energies.empty() ? 0 : 1) +
                      (o.log_energies.empty() ? 0 : 1) + (o.neutron_energy.empty() ? 0 : 1);
    if (forms != 1)
      throw UsageError{recip ? "give one of --energy, --energies, --log-energies"
                             : "give one of --energy, --energies, --log-energies, --neutron-energy"};
    // Energies typed one by one, each its own energy answer.
    const auto type_each = [&](const char* option, const std::vector<double>& values) {
      // Three lists are filled in step: what is typed, what is tested against the tables, and what
      // mark_gaps and add_requested later compare with the results.
      for (double e : values) {
        if (!(e > 0)) throw UsageError{std::string(option) + ": energies must be above 0 MeV"};
        plan.energies.push_back({checked_answer(option, real_answer(e)), ""});
        to_check.push_back({e, what});
        asked.energies.push_back(e);
      }
    };
    if (!o.energy.empty()) {
      type_each("--energy", parse_list("--energy", o.energy));
    } else if (!o.energies.empty()) {
      const Range r = parse_range("--energies", o.energies, 1000);
      if (!(r.from > 0)) throw UsageError{"--energies: FROM must be above 0 MeV"};
      if (recip) {
        // recipx has no step dialogue: every energy of the range is typed.
        std::vector<double> values;
        for (int k = 0; k < r.count; ++k) values.push_back(r.at(k));
        type_each("--energies", values);
      } else {
        // The program's own step series: FROM, then the step and the count.
        const std::string step =
            r.count > 1 ? checked_answer("--energies", real_answer(r.step) + "," + std::to_string(r.count))
                        : "";
        // One entry of the plan stands for the whole series, while to_check and asked get each
        // energy. A range from 1 with step 0.5 and count 3 types the energy 1 and then the step
        // with its count, but 1, 1.5 and 2 are tested. A single energy has an empty step answer.
        plan.energies.push_back({checked_answer("--energies", real_answer(r.from)), step});
        for (int k = 0; k < r.count; ++k) {
          to_check.push_back({r.at(k), what});
          asked.energies.push_back(r.at(k));
        }
      }
    } else if (!o.log_energies.empty()) {
      type_each("--log-energies", parse_log_range("--log-energies", o.log_energies, 1000));
    } else {
      // The minus sign tells the program that a neutron energy is meant, while asked keeps the
      // positive value. Nothing goes into to_check, because the table limits hold for beam
      // energies.
      asked.neutron = true;
      for (double e : parse_list("--neutron-energy", o.neutron_energy)) {
        if (!(e > 0)) throw UsageError{"--neutron-energy: energies must be above 0 MeV"};
        plan.energies.push_back({checked_answer("--neutron-energy", real_answer(-e)), ""});
        asked.energies.push_back(e);
      }
    }
    plan.cm = o.cm;
    asked.cm = o.cm;
    asked.low_group = o.low_group;
    // The two sides are equal when both options are missing and also when both are given, so one
    // test refuses either case.
    if (o.angles.empty() == o.angle_range.empty())
      throw UsageError{"give one of --angles, --angle-range"};
    if (o.low_group && o.cm)
      throw UsageError{"--low-group: not with --cm (centre-of-mass angles reach both branches)"};
    if (o.low_group && !o.angles.empty())
      throw UsageError{"--low-group: the programs offer the low-energy group after a range of "
                       "angles only; give the angles with --angle-range"};
    if (!o.angles.empty()) {
      for (double a : parse_list("--angles", o.angles)) {
        if (a < 0 || a > 180) throw UsageError{"--angles: angles from 0 to 180 degrees"};
        plan.angles.push_back(checked_answer("--angles", real_answer(a)));
        asked.angles.push_back(a);
      }
      if (plan.angles.size() > 181) throw UsageError{"--angles: at most 181 angles"};
    } else {
      // The program gets the count and the two ends as separate answers, while asked holds each
      // angle, so that the listing can be compared with what was requested.
      const Range r = parse_range("--angle-range", o.angle_range, 181);
      if (r.from < 0 || r.to > 180) throw UsageError{"--angle-range: angles from 0 to 180 degrees"};
      // A range of one angle is refused here and belongs to --angles, which types each angle as
      // its own answer.
      if (r.count < 2) throw UsageError{"--angle-range: TO must be above FROM (one angle: --angles)"};
      plan.range_count = r.count;
      plan.range_text = checked_answer("--angle-range", real_answer(r.from) + "," + real_answer(r.to));
      asked.angle_range = true;
      for (int k = 0; k < r.count; ++k) asked.angles.push_back(r.at(k));
    }
  }

  // --- the data
  std::optional<std::string> dopt;
  // Left unset without --data, so that find_data can tell a directory the user named from one it
  // has to look for.
  if (o.data_opt->count()) dopt = o.data;
  const std::string setup = prog == Prog::recipx ? "setrec.tab" : "setyie.tab";
  const DataDir dir = find_data(dopt, setup, exe_dir());
  // `reaction` below points into this vector, so it must not be changed or moved before the run is
  // over.
  const auto reactions = read_reactions(dir.path, setup);
  // The stopping-power table is read by contspec and for yields only; otherwise it is copied
  // and recorded when it is there.
  const Reaction* const reaction =
      &find_reaction(reactions, dir, setup, id, prog == Prog::contspec || o.yield);
  Check check;
  // All energies go through the same Check, which holds on to the first failure.
  for (const auto& [e, what] : to_check) check_energy(*reaction, e, what, check);
  ThickSeries thick;
  // The series is worked out just for a beam energy that passed the checks. Otherwise `thick`
  // stays at its default and the run is refused below.
  if (prog == Prog::contspec && o.thick && check.failure.empty())
    thick = thick_series(*reaction, parse_number("--beam", o.beam),
                         parse_number("--spacing", o.spacing), plan);

  // The programs are expected in nsrun's own directory. Testing this before the run directory is
  // made means that a missing program leaves nothing behind and ends with status 2.
  const std::string program = (fs::path(exe_dir()) / prog_name(prog)).string();
  if (::access(program.c_str(), X_OK) != 0)
    throw DataError{std::string(prog_name(prog)) + " is not installed beside nsrun (" + program + ")"};
  // Refused before it runs: no run directory, nothing to keep.
  if (!check.failure.empty()) {
    // Status 1 and not 64, since the command line was well formed and it was the tables that ruled
    // the energy out.
    std::cerr << "nsrun: " << check.failure << "; " << prog_name(prog) << " was not started\n";
    return kExitFailed;
  }

  // --- the run directory and its record
  catch_stop_signals();
  // Stop signals are caught from the line above on, before the directory exists. A stop during the
  // preparation is then noticed at the next stop_signal test and written into the record.
  const std::string run_dir = make_run_dir(o, prog_name(prog), id);
  json record = record_head(o, prog_name(prog), command, run_dir, dir, setup, *reaction);
  const std::string data_path = record["data_directory"]["path"].get<std::string>();
  std::vector<std::string> outputs;
  // run.json is replaced whole (save_file's replace): a record that cannot be written keeps the
  // one before it.
  const auto save_record = [&](const std::string& status, const std::string& failure) {
    // The status is "running", "ok", "failed" or "interrupted". `record` and `outputs` are
    // captured by reference, so each call saves them as they stand at that moment.
    record["status"] = status;
    record["failure"] = failure.empty() ? json(nullptr) : json(failure);
    record["outputs"] = outputs;
    save_file(fs::path(run_dir) / "run.json", record.dump(2) + "\n", true);
  };
  // The messages of a run that did not succeed, then where its directory is.
  const auto tell = [&](const std::string& lines) {
    std::cerr << lines << "nsrun: the run directory is kept: " << run_dir << "\n";
  };
  // Hands its code back so that a caller can end with `return failed(...)`. If the record cannot
  // be saved either, that message is added to the first one and the code stays the same.
  const auto failed = [&](int code, const std::string& what) {
    std::string also;
    try {
      save_record("failed", what);
    } catch (const WriteError& e) {
      also = "nsrun: " + e.message + "\n";
    }
    tell("nsrun: " + what + "\n" + also);
    return code;
  };
  // A stop signal: the program has been ended; the record says which signal and what was done.
  const auto interrupted = [&](int sig, const std::string& during) {
    record["signal_received"] = signal_name(sig);
    std::string also;
    try {
      save_record("interrupted", "nsrun received " + signal_name(sig) + " " + during);
    } catch (const WriteError& e) {
      also = "nsrun: " + e.message + "\n";
    }
    tell("nsrun: interrupted by " + signal_name(sig) + " " + during + "\n" + also);
    // The shell's convention for a process ended by a signal: SIGINT (2) gives 130 and SIGTERM
    // (15) gives 143.
    return 128 + sig;
  };
  json files = json::array();
  try {
    // The program runs inside the run directory, so it needs its tables there under their own
    // names.
    for (const auto& f : files_used(*reaction)) {
      const fs::path from = fs::path(dir.path) / f;
      if (!fs::is_regular_file(from)) continue;  // a stopping-power table not needed
      std::ifstream in(from, std::ios::binary);
      // Read whole and in binary mode, so that the copy has the same bytes as the source.
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (!in.is_open() || in.bad()) throw DataError{"cannot read " + from.string()};
      save_file(fs::path(run_dir) / f, text);
      files.push_back({{"name", f},
                       {"sha256", sha256_file((fs::path(run_dir) / f).string())},
                       {"source", file_source(dir.path, f)}});
    }
    record["data_files"] = files;
    // Saved before the program starts: if nsrun is killed outright, the directory still tells what
    // was being run, with the status "running".
    save_record("running", "");
  } catch (const WriteError& e) {
    // Reported through tell alone, without another attempt at run.json, because the write that
    // failed may have been that of run.json itself.
    tell("nsrun: " + e.message + "\n");
    return kExitOutput;
  }
  // Covers a signal that came while the tables were copied; the program is then not started at
  // all.
  if (const int sig = stop_signal())
    return interrupted(sig, "before " + std::string(prog_name(prog)) + " was started");

  // --- the run
  Driver driver(plan);
  // The driver is called back with the lines of the program, and what on_line returns goes back to
  // run_child. The driver also gathers the failure, notes and spectrum files that are asked for
  // below, so it has to outlive this call.
  const ChildResult res = run_child({program}, run_dir, seconds,
                                    [&](const std::string& l) { return driver.on_line(l); });
  // Remembered and not returned at once, so that the record first gets the answers and the exit
  // status, and an interruption can be reported ahead of it.
  std::string write_failure;
  try {
    save_file(fs::path(run_dir) / "answers.txt", res.typed);
    save_file(fs::path(run_dir) / "screen.txt", res.screen);
  } catch (const WriteError& e) {
    write_failure = e.message;
  }
  {
    json answers = json::array();
    std::size_t s = 0;
    // Each typed line becomes one entry without its newline: "12\n3.5\n" gives "12" and "3.5".
    // Text after the last newline is not recorded.
    for (std::size_t p; (p = res.typed.find('\n', s)) != std::string::npos; s = p + 1)
      answers.push_back(res.typed.substr(s, p - s));
    record["answers"] = answers;
  }
  // A negative status means that the program has no exit status, for instance because a signal
  // ended it. The record then has null here and the signal's number in its own entry.
  record["exit_status"] = res.status >= 0 ? json(res.status) : json(nullptr);
  if (res.signal) record["signal"] = res.signal;
  record["notes"] = driver.notes();
  const std::string who = prog_name(prog);
  // The order of these tests decides which cause is reported. A program that was stopped also
  // looks unfinished and may have a bad status, so interruption, write failure, start failure and
  // timeout come before what the program said and how it ended.
  if (res.interrupted) return interrupted(res.interrupted, "while " + who + " ran; it was stopped");
  if (!write_failure.empty()) return failed(kExitOutput, write_failure);
  if (!res.start_error.empty()) return failed(kExitFailed, res.start_error);
  if (res.timed_out)
    return failed(kExitFailed, who + " did not finish within " + o.timeout + " s and was stopped");
  // Has to come before the general test below, which would quote contspec's words without this
  // explanation.
  if (prog == Prog::contspec && leaves_cone_at_once(driver.failure(), driver.notes()))
    return failed(kExitFailed, std::string(kLeavesCone) + " (contspec said: \"" +
                                   driver.failure() + "\")");
  if (!driver.failure().empty())
    return failed(res.status == 2 ? kExitData : kExitFailed,
                  who + " said: \"" + driver.failure() + "\"");
  if (res.status == 2) {
    // An input/output error of the programs names the file: a data file, or one of its own
    // files that it could not write (a full disk).
    std::string last = res.screen;
    while (!last.empty() && last.back() == '\n') last.pop_back();
    // Takes the last line of the screen text, after the loop above removed trailing newlines:
    // "a\nb\n\n" gives "b". A text of one line has no newline left and is taken from position 0.
    last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
    // The program uses status 2 both for tables it cannot read and for files it cannot write. Its
    // wording separates them: these two phrases give status 74, anything else gives 2.
    if (last.find("could not be written") != std::string::npos ||
        last.find("cannot be created for writing") != std::string::npos)
      return failed(kExitOutput, who + " could not write its files: \"" + last + "\"");
    return failed(kExitData, who + " reported a data-file problem: \"" + last + "\"");
  }
  if (res.status != 0)
    return failed(kExitFailed, who + " ended with exit status " +
                                   (res.status >= 0 ? std::to_string(res.status)
                                                    : "none (signal " + std::to_string(res.signal) + ")"));
  // Exit status 0 is not enough: a program that stopped asking early could also end with it, and
  // its listing would lack part of what was requested.
  if (!driver.finished() || !driver.commented())
    return failed(kExitFailed, who + " ended before its dialogue was over");
  // The files a successful run must leave. run.json is exempt from the check below because nsrun
  // writes it itself. contspec adds for001.dat and its spectrum file.
  outputs = {"answers.txt", "screen.txt", "run.json", "for002.dat"};
  std::string spectrum;
  if (prog == Prog::contspec) {
    outputs.push_back("for001.dat");
    if (driver.spectrum_files().empty())
      return failed(kExitFailed, "contspec wrote no spectrum file");
    // If the driver noted more than one spectrum file, the last one is read.
    spectrum = driver.spectrum_files().back();
  }
  for (const auto& f : outputs)
    if (f != "run.json" && !fs::is_regular_file(fs::path(run_dir) / f))
      return failed(kExitFailed, who + " did not write " + f);
  if (!spectrum.empty()) {
    if (!fs::is_regular_file(fs::path(run_dir) / spectrum))
      return failed(kExitFailed, "contspec did not write its spectrum file " + spectrum);
    outputs.push_back(spectrum);
  }

  // --- the results
  Results results;
  // A line the reader cannot place counts as a failed run with status 1, not as a data-file
  // problem.
  try {
    results = read_results(prog, run_dir, o.yield, spectrum);
  } catch (const ListingError& e) {
    return failed(kExitFailed, e.message);
  }
  if (results.results.rows.empty()) return failed(kExitFailed, who + " listed no results");
  std::vector<std::string> gaps = mark_gaps(prog, asked, res.screen, results);
  add_requested(asked, results);
  // For these programs a low-energy group that was not offered is just a note, since the rest of
  // the results is valid. For contspec the same request ends as a failure further down.
  if (prog != Prog::contspec && o.low_group && !driver.low_group_offered())
    gaps.push_back("--low-group: " + who + " did not offer the low-energy group (it does where "
                   "the cross sections are double valued and every angle is at most 90 deg)");
  for (const auto& n : gaps) record["notes"].push_back(n);
  Spectrum joined;
  if (prog == Prog::contspec) {
    // both_groups reports a problem of its own through `why` and a file that could not be written
    // through WriteError, and the two lead to different statuses.
    std::string why;
    try {
      joined = both_groups(*reaction, parse_number("--angle", o.angle), false,
                           parse_number("--spacing", o.spacing), thick, driver.series_end(),
                           program, run_dir, dir.path, seconds, results, record, why);
    } catch (const WriteError& e) {
      return failed(kExitOutput, e.message);
    }
    // Tested before `why`, because a contspec run that was stopped may leave a message there too,
    // and the signal is the real cause.
    if (const int sig = stop_signal())
      return interrupted(sig, "while contspec ran for the low-energy group; it was stopped");
    if (!why.empty()) return failed(kExitFailed, why);
    outputs.push_back("spectrum.csv");
  }
  // contains comes first because operator[] on a JSON object that is not const would add the
  // missing member as null, and get would then throw.
  const bool low_run = record.contains("low_group_run") &&
                       record["low_group_run"]["points"].get<std::size_t>() > 0;
  // The request is met in either of two ways: the spectrum itself has two groups, or the
  // additional low-energy run gave at least one point.
  if (prog == Prog::contspec && o.low_group && results.groups != 2 && !low_run)
    return failed(kExitFailed, "--low-group: the spectrum has no low-energy group (the cross "
                               "sections are not double valued at this beam energy and angle)");
  // Problems found from here on are held back until the end, so that the CSV and JSON files
  // requested are still written. Sources and plots are not made once it is set.
  std::string failure;
  if (prog == Prog::contspec) {
    // The normalisation of the sources: the spectrum's trapezoid integral, per uC, against the
    // printed integrated yield, per pC (one group: it covers the first angle's spectrum).
    const double integral = spectrum_integral(results);
    record["spectrum_integral_n_per_sr_uC"] = round_significant(integral, 6);
    // 1 uC is 1e6 pC, so a printed yield of 2.0E-3 per pC means 2000 per uC. An integral of 2001
    // differs by 0.05 % and passes; 2003 differs by 0.15 % and is reported. Requiring a yield
    // above 0 also keeps the division defined.
    if (results.groups == 1 && results.yield_per_pc > 0 &&
        std::fabs(integral / (results.yield_per_pc * 1e6) - 1) > 1e-3) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "the spectrum's integral %.5E n/(sr uC) differs by more than 0.1 %% from ", integral);
      failure = buf + std::string("the listing's \"") + results.yield_line + "\"";
    }
  }
  const std::string title = reaction->text + " (" + who + ")";
  try {
    if (!sources.empty() && failure.empty()) {
      // A single run knows one angle, so the list of bins has just this one. Its spectrum, yield
      // and mean come from the joined spectrum, which covers the low-energy group when there is
      // one.
      AngleBin bin;
      bin.angle = results.angle;
      bin.spectrum = joined;
      bin.yield = spectrum_yield(joined);
      bin.mean = spectrum_mean(joined);
      std::vector<AngleBin> bins = {bin};
      set_bins(bins);
      const SourceText text{
          NSRUN_VERSION, reaction->text,
          "made by " + who + " from " + setup + " ID " + std::to_string(id) +
              " at the laboratory angle " + fmt_angle(results.angle) + " deg",
          record["run_directory"].get<std::string>() + "/run.json", results.beam,
          "the spectrum at one angle, emitted into the half-degree band about it (its integral "
          "in n/(sr uC) times the band's solid angle); sources at every angle: nsrun source"};
      for (const auto& f : write_source_files(run_dir, bins, sources, text)) outputs.push_back(f);
    }
    bool csv = false, js = false;
    // The conditional picks which of the two flags to set. checked_formats let through csv and
    // json alone, so any other word here is json, and a word given twice still writes its files
    // once.
    for (const auto& f : formats) (f == "csv" ? csv : js) = true;
    if (csv)
      for (const auto& f : write_csv(run_dir, results)) outputs.push_back(f);
    if (js) {
      // Taken before results.json and the plots exist, so the list inside that file ends with the
      // files made so far. The final run.json lists them all.
      record["outputs"] = outputs;
      json run = record;  // the record as the run ends, without the state of run.json so far
      run.erase("status");
      run.erase("failure");
      for (const auto& f : write_json(run_dir, results, run)) outputs.push_back(f);
    }
    // Plots come last, so that a plotting problem leaves the tables already written.
    if (o.plot && failure.empty()) {
      std::string error;
      for (const auto& f : write_plots(run_dir, prog, results, joined, title, seconds, error))
        outputs.push_back(f);
      if (!error.empty()) failure = error;
    }
  } catch (const WriteError& e) {
    return failed(kExitOutput, e.message);
  }
  // The last look for a signal before the run is declared good. It goes ahead of a pending
  // failure, which the signal may have caused.
  if (const int sig = stop_signal()) return interrupted(sig, "after " + who + " had ended");
  if (!failure.empty()) return failed(kExitFailed, failure);
  try {
    // "ok" is written only after all the other files, so a record with this status belongs to a
    // complete directory.
    save_record("ok", "");
  } catch (const WriteError& e) {
    tell("nsrun: " + e.message + "\n");
    return kExitOutput;
  }
  // --quiet silences this summary alone; errors went to the error stream regardless.
  if (!o.quiet) {
    std::cout << "nsrun: data tables from " << data_path << " (" << dir.why << ")\n";
    // Asked with contains because the entry is not there for each run, and reading it with
    // operator[] would add it.
    if (record.contains("series"))
      std::cout << "nsrun: the beam slowed from " << results.beam << " MeV to "
                << results.last_beam << " MeV in " << results.steps << " steps ("
                << record["series"]["ended"].get<std::string>() << ")\n";
    std::cout << "nsrun: " << who << " ran in " << run_dir << "\n";
    for (const auto& f : outputs) std::cout << "  " << run_dir << "/" << f << "\n";
    for (const auto& n : gaps) std::cout << "nsrun: note: " << n << "\n";
  }
  return 0;
}

// nsrun source: contspec at every angle, side by side, and the sources made of all of them.
int do_source(const Options& o, const std::vector<std::string>& command) {
  // Gathers and checks the whole request before anything is made, as do_run does, and then hands
  // it to run_source. No answers are typed from here, so the checked numbers go into the request
  // and not into a Plan.
  SourceRequest q;
  q.id = parse_count("--id", o.id);
  if (q.id <= 0) throw UsageError{"--id: give the positive ID of the setup table"};
  q.beam = parse_number("--beam", o.beam);
  if (!(q.beam > 0)) throw UsageError{"--beam: the beam energy must be above 0 MeV"};
  q.spacing = parse_number("--spacing", o.spacing);
  if (!(q.spacing >= 0.001)) throw UsageError{"--spacing: at least 0.001 MeV"};
  // The user's own wording is kept beside the parsed numbers.
  q.beam_text = o.beam;
  q.spacing_text = o.spacing;
  if (o.thick && !o.steps.empty()) throw UsageError{"--thick: give --thick or --steps, not both"};
  if (!o.thick && o.steps.empty()) throw UsageError{"--steps: give --steps K or --thick"};
  q.thick = o.thick;
  // With --thick the steps of the request stay at their default, and q.thick tells run_source
  // which case it has.
  if (!o.thick) {
    q.steps = parse_count("--steps", o.steps);
    if (q.steps < 3 || q.steps > 499) throw UsageError{"--steps: from 3 to 499"};
  }
  if (o.angles.empty() == o.angle_range.empty())
    throw UsageError{"--angles: give one of --angles, --angle-range"};
  if (!o.angles.empty()) {
    for (double a : parse_list("--angles", o.angles)) {
      if (a < 0 || a > 180) throw UsageError{"--angles: angles from 0 to 180 degrees"};
      // Angles closer than 1e-6 degrees count as the same: 30 and 30.0000001 are refused as a
      // repetition. The comparison with all earlier angles is cheap for the numbers allowed here.
      for (double b : q.angles)
        if (std::fabs(a - b) < 1e-6) throw UsageError{"--angles: " + fmt_angle(a) + " is given twice"};
      q.angles.push_back(a);
    }
  } else {
    const Range r = parse_range("--angle-range", o.angle_range, 181);
    if (r.from < 0 || r.to > 180) throw UsageError{"--angle-range: angles from 0 to 180 degrees"};
    // The minimum stops rounding in the product from carrying the last angle past TO, for instance
    // just above 180 degrees.
    for (int i = 0; i < r.count; ++i) q.angles.push_back(std::min(r.to, r.from + i * r.step));
  }
  // Placed after both branches, so it holds for a list and for a range.
  if (q.angles.size() > 181) throw UsageError{"--angles: at most 181 angles"};
  if (o.jobs.empty()) {
    // sysconf returns -1 when it cannot tell the number of processors; the maximum turns that into
    // one job.
    q.jobs = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
  } else {
    q.jobs = parse_count("--jobs", o.jobs);
    if (q.jobs < 1) throw UsageError{"--jobs: at least 1"};
  }
  if (!o.current.empty()) {
    q.current_uA = parse_number("--current", o.current);
    if (!(q.current_uA > 0)) throw UsageError{"--current: the beam current in microampere, above 0"};
  }
  q.formats = checked_formats(o);
  q.kinds = checked_sources(o);
  q.plot = o.plot;
  q.timeout = o.timeout;
  // The timeout is passed on as text; it is parsed here just to refuse a bad value before any run
  // starts.
  if (!(parse_number("--timeout", o.timeout) > 0)) throw UsageError{"--timeout: must be above 0 seconds"};

  std::optional<std::string> dopt;
  if (o.data_opt->count()) dopt = o.data;
  const DataDir dir = find_data(dopt, "setyie.tab", exe_dir());
  const auto reactions = read_reactions(dir.path, "setyie.tab");
  // The stopping-power table is required, as for any contspec run. The pointer leads into
  // `reactions`, which has to stay unchanged until run_source returns.
  const Reaction* const reaction = &find_reaction(reactions, dir, "setyie.tab", q.id, true);
  Check check;
  check_energy(*reaction, q.beam, "beam energy", check);
  if (!check.failure.empty()) {
    std::cerr << "nsrun: " << check.failure << "; contspec was not started\n";
    return kExitFailed;
  }
  if (q.thick) {
    // The plan is thrown away: the call is made to have an impossible series refused before a run
    // directory exists.
    Plan probe;
    thick_series(*reaction, q.beam, q.spacing, probe);  // a UsageError when it cannot be run
  }

  // Before the directory is made, as in do_run.
  catch_stop_signals();
  const std::string run_dir = make_run_dir(o, "source", q.id);
  json record = record_head(o, "contspec", command, run_dir, dir, "setyie.tab", *reaction);
  const std::string data_abs = record["data_directory"]["path"].get<std::string>();
  json files = json::array();
  // The tables are hashed where they lie, not copied into this directory. They are all present,
  // since find_reaction was asked to insist on the stopping-power table too.
  for (const auto& f : files_used(*reaction))
    files.push_back({{"name", f},
                     {"sha256", sha256_file((fs::path(dir.path) / f).string())},
                     {"source", file_source(dir.path, f)}});
  record["data_files"] = files;
  if (!o.quiet) std::cout << "nsrun: data tables from " << data_abs << " (" << dir.why << ")\n";
  try {
    // The path handed over is that of nsrun itself, not of contspec, and the data directory goes
    // along in its absolute form.
    return run_source(q, *reaction, data_abs, run_dir, (fs::path(exe_dir()) / "nsrun").string(),
                      record, o.quiet);
  } catch (const WriteError& e) {
    // Tries to leave a record that says "failed"; if that cannot be written either, the status
    // stays 74 for the first error.
    record["status"] = "failed";
    record["failure"] = e.message;
    try {
      save_file(fs::path(run_dir) / "run.json", record.dump(2) + "\n", true);
    } catch (const WriteError&) {
      // the message below names the file that could not be written
    }
    std::cerr << "nsrun: " << e.message << "\nnsrun: the run directory is kept: " << run_dir << "\n";
    return kExitOutput;
  }
}

// CLI11 stores the parsed values through references to the members of `o`, so `o` has to stay at
// the same address until parsing is over. The two option pointers belong to the subcommand.
void add_common(CLI::App* sub, Options& o, bool sources) {
  o.data_opt = sub->add_option("--data", o.data, "directory with the data tables");
  o.out_opt = sub->add_option("--out", o.out, "run directory (must be new or empty)");
  sub->add_option("--format", o.format, "csv,json: results.csv and energies.csv, results.json");
  sub->add_flag("--plot", o.plot, "PNG and SVG plots drawn by gnuplot");
  if (sources)
    sub->add_option("--source", o.source,
                    "mcnp,openmc,geant4: source.sdef, settings.xml and source.py, source.mac");
  sub->add_flag("--quiet", o.quiet, "print nothing on success");
  sub->add_option("--timeout", o.timeout, "seconds the program may run (default 120)");
}

// The long option names of a command, with their dashes.
std::vector<std::string> option_names(const CLI::App* app) {
  // Short names are left out, since the messages compare and suggest names with two dashes.
  std::vector<std::string> names;
  for (const CLI::Option* opt : app->get_options())
    for (const std::string& n : opt->get_lnames()) names.push_back("--" + n);
  return names;
}

// A usage error: the problem on one line, then where the help is.
int usage_error(const CLI::App* app, std::string message) {
  // Messages of the parser may span several lines, and the report promises one.
  for (char& c : message)
    if (c == '\n') c = ' ';
  std::string command = app->get_name();
  if (app->get_parent()) command = app->get_parent()->get_name() + " " + command;
  std::cerr << "nsrun: " << message << "\nsee: " << command << " --help\n";
  return kExitUsage;
}

// The message for arguments a command does not take: an option misspelled names the one meant,
// an option of another command names that command.
std::string unexpected(const CLI::App* used, const std::vector<CLI::App*>& commands,
                       const std::vector<std::string>& extras, const std::string& fallback) {
  const std::string where = used->get_parent() ? "nsrun " + used->get_name() : "nsrun";
  // The first extra argument that looks like an option decides the message. A lone "-" and plain
  // words are skipped at first, because the misspelled option is usually what left its value over.
  for (const std::string& arg : extras) {
    if (arg.size() < 2 || arg[0] != '-') continue;
    // The value is cut off for the comparison: "--enrgy=3" is looked up as "--enrgy".
    const std::string name = arg.substr(0, arg.find('='));
    // Without a parent no command was recognised, so the option stood before the command.
    if (!used->get_parent()) return name + ": not an option of nsrun; options follow the command";
    std::string others;
    for (const CLI::App* c : commands) {
      if (c == used) continue;
      const auto n = option_names(c);
      if (std::find(n.begin(), n.end(), name) != n.end())
        others += (others.empty() ? "" : ", ") + c->get_name();
    }
    // An exact match with another command goes ahead of a similar name in this one, because it
    // explains the error with certainty.
    if (!others.empty())
      return name + ": not an option of " + where + " (it is one of nsrun " + others + ")";
    const std::string meant = nearest(name, option_names(used));
    if (!meant.empty()) return name + ": not an option of " + where + "; did you mean " + meant + "?";
    return name + ": not an option of " + where;
  }
  // No option among the extras: the first plain word is named. With no extras at all the parser's
  // own text is used.
  if (!extras.empty()) return "\"" + extras.front() + "\": not expected by " + where;
  return fallback;
}

}  // namespace
}  // namespace nsrun

// Declares the commands, parses, runs the one that was chosen and turns each kind of error into
// its exit status. Errors thrown by do_list, do_run and do_source end up in the handlers at the
// bottom.
int main(int argc, char** argv) {
  using namespace nsrun;
  CLI::App app{"nsrun: runs monoprod, monoprev, recipx or contspec in a fresh run directory and "
               "turns their listings into CSV, JSON, plots and transport-code sources.",
               "nsrun"};
  app.set_version_flag("--version", std::string("nsrun ") + NSRUN_VERSION);
  app.require_subcommand(1, 1);
  Options o;
  std::vector<CLI::App*> subs;
  CLI::App* list = app.add_subcommand("list", "the reactions of the setup tables");
  o.data_opt = list->add_option("--data", o.data, "directory with the data tables");
  list->add_option("--format", o.format, "text (default), csv or json");
  subs.push_back(list);
  // Each command has its own Options, because each registers options of the same names and stores
  // its own option pointers. Sharing one would leave data_opt pointing at the option of whichever
  // command was added last. A fixed array keeps the addresses that CLI11 holds valid.
  Options per[4];
  const Prog progs[4] = {Prog::monoprod, Prog::monoprev, Prog::recipx, Prog::contspec};
  const char* about[4] = {"monoenergetic neutron production", "the earlier build of monoprod",
                          "the reciprocal reactions (n,p), (n,d), (n,t), (n,alpha)",
                          "a continuous neutron spectrum from a thick target"};
  // The commands are added in the order of progs right after list, so program k is subs[k + 1].
  // The dispatch below depends on this.
  for (int k = 0; k < 4; ++k) {
    Options& p = per[k];
    const bool recip = progs[k] == Prog::recipx;
    CLI::App* s = app.add_subcommand(prog_name(progs[k]), about[k]);
    s->add_option("--id", p.id, "reaction ID of the setup table")->required();
    if (progs[k] == Prog::contspec) {
      s->add_option("--beam", p.beam, "beam energy, MeV")->required();
      s->add_option("--spacing", p.spacing, "0-degree neutron energy spacing, MeV")->required();
      s->add_option("--steps", p.steps, "number of energy steps (3 to 499)");
      s->add_flag("--thick", p.thick, "steps until the beam has slowed to its end (in place of --steps)");
      s->add_option("--angle", p.angle, "laboratory angle, deg (180: centre of mass)")->required();
      s->add_flag("--low-group", p.low_group, "ask for the low-energy group");
    } else {
      const std::string what = recip ? "incoming neutron energies" : "beam energies";
      if (!recip) s->add_flag("--yield", p.yield, "thick-target yields");
      s->add_option("--energy", p.energy, "E[,E...] " + what + ", MeV");
      s->add_option("--energies", p.energies, "FROM:TO:STEP " + what + ", MeV");
      s->add_option("--log-energies", p.log_energies,
                    "FROM:TO:N " + what + " in equal ratios, both ends included, MeV");
      if (!recip)
        s->add_option("--neutron-energy", p.neutron_energy, "E[,E...] 0-degree neutron energies, MeV");
      s->add_option("--angles", p.angles, "A[,A...] angles, deg");
      s->add_option("--angle-range", p.angle_range, "FROM:TO:STEP angles, deg");
      s->add_flag("--cm", p.cm, "centre-of-mass angles");
      if (!recip)
        s->add_flag("--low-group", p.low_group, "with --angle-range: add the low-energy group");
    }
    add_common(s, p, progs[k] == Prog::contspec);
    s->add_flag_callback("--version", [] {
      std::cout << "nsrun " << NSRUN_VERSION << "\n";
      // Success is a ParseError with exit code 0. It leaves the parse at once and is caught below
      // with the help and version cases.
      throw CLI::Success();
    }, "print the version and end");
    subs.push_back(s);
  }
  Options src;
  CLI::App* source = app.add_subcommand("source", "a source term: contspec at every angle, "
                                                  "side by side, for MCNP, OpenMC and Geant4");
  source->add_option("--id", src.id, "reaction ID of setyie.tab")->required();
  source->add_option("--beam", src.beam, "beam energy, MeV")->required();
  source->add_option("--spacing", src.spacing, "0-degree neutron energy spacing, MeV")->required();
  source->add_flag("--thick", src.thick, "steps until the beam has slowed to its end");
  source->add_option("--steps", src.steps, "number of energy steps (3 to 499), in place of --thick");
  source->add_option("--angles", src.angles, "A[,A...] laboratory angles, deg");
  source->add_option("--angle-range", src.angle_range, "FROM:TO:STEP laboratory angles, deg");
  source->add_option("--jobs", src.jobs, "contspec runs side by side (default: the processors)");
  source->add_option("--current", src.current, "beam current, microampere: totals in n/s too");
  add_common(source, src, true);
  // Replaces the text that add_common gave, since source writes other files than the single runs.
  source->get_option("--format")->description("csv,json: angle_energy.csv and angles.csv "
                                              "(always), source.json");
  subs.push_back(source);
  // The whole command line, program name included, goes into the record of a run.
  std::vector<std::string> command(argv, argv + argc);
  CLI::App* used = &app;
  // Leaves `used` at the program itself when no command was parsed. It is called after a good
  // parse and again after a failed one, so that errors point to the help of the right command.
  const auto find_used = [&] {
    for (CLI::App* s : subs)
      if (s->parsed()) used = s;
  };
  try {
    // The first word is looked at before the parser sees it, so that a misspelled command gets a
    // suggestion. Words that begin with a dash go to the parser, which knows --help and --version.
    if (argc > 1 && argv[1][0] != '-') {
      std::vector<std::string> names;
      for (CLI::App* sub : subs) names.push_back(sub->get_name());
      if (std::find(names.begin(), names.end(), argv[1]) == names.end()) {
        const std::string meant = nearest(argv[1], names);
        throw UsageError{std::string(argv[1]) + ": not a command of nsrun (list, monoprod, "
                         "monoprev, recipx, contspec, source)" +
                         (meant.empty() ? "" : "; did you mean " + meant + "?")};
      }
    }
    app.parse(argc, argv);
    find_used();
    int status = kExitUsage;
    if (used == list) status = do_list(o);
    if (used == source) status = do_source(src, command);
    // The offset skips list, which is subs[0].
    for (int k = 0; k < 4; ++k)
      if (used == subs[static_cast<std::size_t>(k) + 1]) status = do_run(progs[k], per[k], command);
    // What nsrun printed is checked too (a full disk behind a redirection).
    if (!std::cout.flush()) {
      std::cerr << "nsrun: cannot write the standard output\n";
      // A status that already reports a failure is kept; just a success is turned into 74.
      if (status == 0) status = kExitOutput;
    }
    return status;
  } catch (const CLI::ParseError& e) {
    // Not errors: app.exit prints the requested text and returns 0.
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    find_used();
    // An option misspelt also leaves a required one missing: the misspelling is the news.
    const auto extras = app.remaining(true);
    const bool unknown_option = std::any_of(extras.begin(), extras.end(), [](const std::string& x) {
      return x.size() > 1 && x[0] == '-';
    });
    // Besides extra arguments, this covers a missing required option when an unknown one was
    // given: with "--idd 3" the parser may complain that --id is missing, while the message should
    // be about "--idd".
    if (dynamic_cast<const CLI::ExtrasError*>(&e) || unknown_option)
      return usage_error(used, unexpected(used, subs, extras, e.what()));
    // With `used` still at the program itself, what is missing is the command, so the answer lists
    // the commands.
    if (dynamic_cast<const CLI::RequiredError*>(&e) && used == &app)
      return usage_error(used, "give a command: list, monoprod, monoprev, recipx, contspec or source");
    return usage_error(used, e.what());
  } catch (const UsageError& e) {
    // After a good parse `used` is the command, so the hint names its own help. For a misspelled
    // command it is still the program.
    return usage_error(used, e.message);
  } catch (const DataError& e) {
    std::cerr << "nsrun: " << e.message << "\n";
    return kExitData;
  } catch (const WriteError& e) {
    std::cerr << "nsrun: " << e.message << "\n";
    return kExitOutput;
  }
}
