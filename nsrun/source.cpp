/*
 * Builds a neutron source for transport codes from contspec spectra at several laboratory angles.
 * run_source starts one nsrun child per angle, waits for them, reads their records and spectra
 * back, lets set_bins turn yields into bin strengths, and then writes tables, source files and
 * plots. The middle functions serve a single contspec run: they plan a slowing-down series and
 * fetch a low-energy group with a second run where the first lacks it. Bins must be in rising
 * angle throughout, and strengths must be set before a writer is called. Progress and failure are
 * kept in the JSON record saved as run.json.
 */
#include "nsrun/source.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "nsrun/child.h"
#include "nsrun/dialogue.h"
#include "nsrun/options.h"
#include "nsrun/products.h"
#include "nsrun/save.h"

// Handed to posix_spawn so that the child runs get this process's environment.
extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace nsrun {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Radians per degree: multiply to go from degrees to radians, divide to come back.
constexpr double kDeg = kPi / 180;

// The format must take exactly one double. Text beyond 63 characters would be cut off.
std::string num(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// The energies (or values) of a spectrum times `scale`, separated by `sep`.
std::string listed(const Spectrum& s, bool energies, double scale, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i) out += sep;
    // The scale changes units on the way out: 1e6 turns MeV into eV, and 1e-6 turns a density per
    // MeV into one per eV, so that the integral of the spectrum stays the same.
    out += fmt_g((energies ? s[i].first : s[i].second) * scale);
  }
  return out;
}

// Comment lines of at most `width` columns, each beginning with `lead` (continued lines indented
// by two more blanks). A word longer than a line (a long path) goes on in the next line.
std::vector<std::string> wrap(const std::string& lead, const std::string& text, std::size_t width) {
  // The width must exceed the lead by more than two, or no room is left for text on a continued
  // line and the cutting loop below could not advance.
  std::vector<std::string> out;
  const std::string more = lead + "  ";
  std::string line = lead;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    // Starts a new line when the word and its blank do not fit, but not while the line holds only
    // the lead, which would put out an empty comment line.
    if (line.size() > lead.size() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line = more;
    }
    if (line != lead && line != more) line += ' ';
    // Cuts a word too long for a whole line. With lead "c " and width 80, a first word of 100
    // characters gives 78 on the first line and the remaining 22 on the next, after four columns
    // of lead.
    while (line.size() + word.size() > width) {
      const std::size_t room = width - line.size();
      line += word.substr(0, room);
      word.erase(0, room);
      out.push_back(line);
      line = more;
    }
    line += word;
  }
  // The last line is still pending here; an empty text gives a single line with the lead alone.
  out.push_back(line);
  return out;
}

// Prepares the header once for all formats, as plain text without comment signs; each writer adds
// its own. The total is the sum of the bin strengths, so set_bins must have run before.
std::vector<std::string> comment_texts(const std::vector<AngleBin>& bins, const SourceText& t) {
  double total = 0;
  for (const auto& b : bins) total += b.strength;
  std::vector<std::string> c = {
      "neutron source written by nsrun " + t.version,
      "reaction: " + t.reaction + "; " + t.made_by,
      "beam " + fmt_g(t.beam) + " MeV along +z, a point source at the origin",
      "run record: " + t.record,
      "normalisation: " + sci5(total) + " neutrons per uC of beam charge in all; " +
          t.normalisation,
  };
  for (const auto& b : bins) {
    std::string s = "bin " + fmt_g(b.lo) + " to " + fmt_g(b.hi) + " deg: spectrum at " +
                    fmt_g(b.angle) + " deg, " + sci5(b.yield) + " n/(sr uC), mean " +
                    num("%.5g", b.mean) + " MeV, strength " + sci5(b.strength) + " n/uC";
    if (!b.note.empty()) s += " (" + b.note + ")";
    c.push_back(s);
  }
  return c;
}

// XML forbids two hyphens in a row inside a comment, and a path or note may hold them. The search
// starts over after each replacement, so longer runs are broken up too: "---" becomes "- --" and
// then "- - -".
std::string no_double_dash(std::string s) {
  for (std::size_t p; (p = s.find("--")) != std::string::npos;) s.replace(p, 2, "- -");
  return s;
}

// Builds the same sources side by side in two forms, an XML settings file and a Python script,
// from the same number texts, so that the two cannot drift apart. A change to one form belongs in
// the other as well.
void write_openmc(const fs::path& dir, const std::vector<AngleBin>& bins,
                  const std::vector<std::string>& comments) {
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  for (const auto& c : comments) x << "<!-- " << no_double_dash(c) << " -->\n";
  x << "<!-- one source per polar bin about the beam axis; energies in eV, probabilities per "
       "eV; strength: neutrons per uC; bins without neutrons have no source -->\n";
  x << "<settings>\n  <run_mode>fixed source</run_mode>\n  <particles>10000</particles>\n"
       "  <batches>10</batches>\n";
  std::ostringstream py;
  py << "# The same sources through OpenMC's Python API.\n";
  for (const auto& c : comments) py << "# " << c << "\n";
  py << "import math\n\nimport openmc\n\nsources = []\n";
  for (const auto& b : bins) {
    // The negated test leaves out bins of strength zero and would leave out NaN as well. Such bins
    // may have an empty spectrum, from which no energy table can be made.
    if (!(b.strength > 0)) continue;
    // The cosine falls as the angle rises, so the upper edge gives the lower limit. The bin from
    // 10 to 20 deg runs from mu 0.9396926208 to 0.984807753.
    const std::string mu_a = fmt_g(std::cos(b.hi * kDeg)), mu_b = fmt_g(std::cos(b.lo * kDeg));
    // A tabular distribution in the XML takes one list, first all energies and then all densities,
    // so both texts must have the same number of entries.
    const std::string xs = listed(b.spectrum, true, 1e6, " "), ps = listed(b.spectrum, false, 1e-6, " ");
    x << "  <!-- " << fmt_g(b.lo) << " to " << fmt_g(b.hi) << " deg -->\n"
      << "  <source strength=\"" << fmt_g(b.strength) << "\" particle=\"neutron\">\n"
      << "    <space type=\"point\"><parameters>0 0 0</parameters></space>\n"
      << "    <angle type=\"mu-phi\">\n      <reference_uvw>0 0 1</reference_uvw>\n"
      << "      <mu type=\"uniform\"><parameters>" << mu_a << " " << mu_b << "</parameters></mu>\n"
      << "      <phi type=\"uniform\"><parameters>0 6.283185307179586</parameters></phi>\n"
      << "    </angle>\n"
      << "    <energy type=\"tabular\" interpolation=\"linear-linear\">\n      <parameters>"
      << xs << " " << ps << "</parameters>\n    </energy>\n  </source>\n";
    // The same numbers again, separated by commas for the Python lists.
    const std::string pyx = listed(b.spectrum, true, 1e6, ", "),
                      pyp = listed(b.spectrum, false, 1e-6, ", ");
    py << "# " << fmt_g(b.lo) << " to " << fmt_g(b.hi) << " deg\n"
       << "sources.append(openmc.IndependentSource(\n"
       << "    space=openmc.stats.Point((0.0, 0.0, 0.0)),\n"
       << "    angle=openmc.stats.PolarAzimuthal(mu=openmc.stats.Uniform(" << mu_a << ", " << mu_b
       << "), phi=openmc.stats.Uniform(0.0, 2 * math.pi), reference_uvw=(0.0, 0.0, 1.0)),\n"
       << "    energy=openmc.stats.Tabular([" << pyx << "],\n        [" << pyp
       << "], interpolation=\"linear-linear\"),\n"
       << "    strength=" << fmt_g(b.strength) << ", particle=\"neutron\"))\n";
  }
  x << "</settings>\n";
  // The script's export writes a settings.xml too, so running it in this directory replaces the
  // file written here.
  py << "\nsettings = openmc.Settings()\nsettings.run_mode = \"fixed source\"\n"
        "settings.particles = 10000\nsettings.batches = 10\nsettings.source = sources\n"
        "settings.export_to_xml()\n";
  save_file(dir / "settings.xml", x.str());
  save_file(dir / "source.py", py.str());
}

// A card whose items go on continuation lines (five blanks) within 80 columns.
void card(std::ostream& out, const std::string& head, const std::vector<std::string>& items) {
  // Items are kept whole: a line is closed before the item that would take it past column 80. Five
  // leading blanks mark the next line as a continuation of the card, and the blank before each
  // item comes on top of them.
  std::string line = head;
  for (const auto& it : items) {
    if (line.size() + 1 + it.size() > 80) {
      out << line << "\n";
      line = "     ";
    }
    line += " " + it;
  }
  out << line << "\n";
}

// Writes one source whose direction is sampled first, from distribution 1, and whose energy then
// comes from the distribution that belongs to the sampled direction bin. Needs at least one bin,
// since the outermost one is read without a check.
void write_mcnp(const fs::path& dir, const std::vector<AngleBin>& bins,
                const std::vector<std::string>& comments) {
  std::ostringstream m;
  for (const auto& c : comments)
    for (const auto& l : wrap("c ", c, 80)) m << l << "\n";
  for (const auto& l :
       wrap("c ", "DIR bins in rising cosine to the beam (VEC); SP1: the neutrons per uC of each "
                  "bin; DS2 names the energy distribution of each bin (MeV, linear between "
                  "the points); a bin without neutrons has probability 0",
            80))
    m << l << "\n";
  // ERG=FDIR=D2 makes the energy depend on the direction: the DS2 card below assigns an energy
  // distribution to every DIR bin, in the order of SI1.
  m << "SDEF POS=0 0 0 VEC=0 0 1 DIR=D1 ERG=FDIR=D2 PAR=1\n";
  // Rising cosine: the bins from the largest angle down.
  std::vector<const AngleBin*> order;
  for (auto it = bins.rbegin(); it != bins.rend(); ++it) order.push_back(&*it);
  // A histogram has one edge more than it has bins, so SP1 begins with a 0 that belongs to the
  // lowest edge. Bins of 0 to 10 and 10 to 20 deg give the edges cos 20, cos 10 and 1, with the
  // probabilities 0, outer strength and inner strength.
  std::vector<std::string> edges = {fmt_g(std::cos(order.front()->hi * kDeg))}, probs = {"0"};
  for (const AngleBin* b : order) {
    edges.push_back(b->lo == 0 ? "1" : fmt_g(std::cos(b->lo * kDeg)));
    probs.push_back(num("%.6E", b->strength));
  }
  // At exactly 180 deg the edge is written as the plain number -1, just as an edge at 0 deg is
  // written as 1.
  if (order.front()->hi == 180) edges.front() = "-1";
  card(m, "SI1 H", edges);
  card(m, "SP1 D", probs);
  int first_full = 0;
  // Numbers 1 and 2 are taken by the direction and the dependent energy, so the bin at place k
  // gets distribution k + 3. This finds the first one that has neutrons; it stays 0 when none has.
  for (std::size_t k = 0; k < order.size(); ++k)
    if (first_full == 0 && order[k]->strength > 0) first_full = static_cast<int>(k) + 3;
  std::vector<std::string> ds;
  // DS2 needs an entry for every bin, but a bin without neutrons has no distribution of its own.
  // It names the first full one instead, which is never sampled there because the bin's
  // probability is 0.
  for (std::size_t k = 0; k < order.size(); ++k)
    ds.push_back(std::to_string(order[k]->strength > 0 ? static_cast<int>(k) + 3 : first_full));
  card(m, "DS2 S", ds);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const AngleBin& b = *order[k];
    if (!(b.strength > 0)) continue;
    // This must be the same k + 3 as in DS2, counted over all bins, so numbers are skipped where a
    // bin has no neutrons.
    const std::string n = std::to_string(k + 3);
    m << "c distribution " << n << ": " << fmt_g(b.angle) << " deg\n";
    std::vector<std::string> e, f;
    for (const auto& [en, v] : b.spectrum) {
      e.push_back(num("%.6E", en));
      f.push_back(num("%.6E", v));
    }
    // The A option takes the values as densities at the given energies with straight lines between
    // them, which is why both cards need the same number of entries.
    card(m, "SI" + n + " A", e);
    card(m, "SP" + n, f);
  }
  save_file(dir / "source.sdef", m.str());
}

// Writes one GPS source per bin that has neutrons. Commands act on the source selected last, so
// the intensity or add line must come before the other settings of its bin.
void write_geant4(const fs::path& dir, const std::vector<AngleBin>& bins,
                  const std::vector<std::string>& comments) {
  std::ostringstream g;
  for (const auto& c : comments) g << "# " << c << "\n";
  g << "# GPS fires against the (theta, phi) direction of its angular frame: rot1 and rot2 turn\n"
       "# the frame's z axis to -z, so that theta is measured from the beam (+z).\n"
       "# Intensities: the neutrons per uC of each bin (relative); bins without neutrons are left out.\n";
  bool first = true;
  for (const auto& b : bins) {
    if (!(b.strength > 0)) continue;
    g << "# " << fmt_g(b.lo) << " to " << fmt_g(b.hi) << " deg\n";
    // GPS starts out with one source, so the first bin written sets that source's intensity and
    // later ones add sources. The flag counts written bins, not list places, because the first
    // bins may be left out.
    g << (first ? "/gps/source/intensity " : "/gps/source/add ") << fmt_g(b.strength) << "\n";
    first = false;
    g << "/gps/particle neutron\n/gps/pos/type Point\n/gps/pos/centre 0 0 0 cm\n"
         "/gps/ang/type iso\n/gps/ang/rot1 1 0 0\n/gps/ang/rot2 0 -1 0\n"
      << "/gps/ang/mintheta " << fmt_g(b.lo) << " deg\n/gps/ang/maxtheta " << fmt_g(b.hi)
      << " deg\n/gps/ene/type Arb\n/gps/hist/type arb\n";
    for (const auto& [e, v] : b.spectrum) g << "/gps/hist/point " << fmt_g(e) << " " << fmt_g(v) << "\n";
    // Interpolation is chosen after the points, since it works on the histogram entered so far.
    g << "/gps/hist/inter Lin\n";
  }
  g << "/gps/source/list\n";
  save_file(dir / "source.mac", g.str());
}

}  // namespace

// Sets edges and strength from angle and yield; the angles must be in rising order and the yields
// already filled in. For 0, 10 and 30 deg the bins are 0 to 5, 5 to 20 and 20 to 40: inner edges
// lie halfway between neighbours, and the outermost ones mirror the distance to their only
// neighbour.
void set_bins(std::vector<AngleBin>& bins) {
  const std::size_t n = bins.size();
  for (std::size_t i = 0; i < n; ++i) {
    AngleBin& b = bins[i];
    // A single angle has no neighbour to take a width from, so it gets half a degree to each side.
    if (n == 1) {
      b.lo = b.angle - 0.5;
      b.hi = b.angle + 0.5;
    } else {
      b.lo = i > 0 ? 0.5 * (bins[i - 1].angle + b.angle)
                   : b.angle - 0.5 * (bins[1].angle - b.angle);
      b.hi = i + 1 < n ? 0.5 * (b.angle + bins[i + 1].angle)
                       : b.angle + 0.5 * (b.angle - bins[n - 2].angle);
    }
    // Mirroring can step outside the possible angles; the first bin in the example above would
    // start at -5 deg without this.
    b.lo = std::max(0.0, b.lo);
    b.hi = std::min(180.0, b.hi);
    // Yield per steradian times the solid angle of the ring between the two cones. From 0 to 5 deg
    // that is 2 pi * (1 - 0.9961947), about 0.0239 sr. Taken after the clamping, so that only real
    // solid angle counts.
    b.strength = b.yield * 2 * kPi * (std::cos(b.lo * kDeg) - std::cos(b.hi * kDeg));
  }
}

// Returns the names of the files in the order of the kinds asked for. A kind it does not know is
// passed over without a file or a name.
std::vector<std::string> write_source_files(const std::string& dir,
                                            const std::vector<AngleBin>& bins,
                                            const std::vector<std::string>& kinds,
                                            const SourceText& text) {
  const auto comments = comment_texts(bins, text);
  std::vector<std::string> made;
  for (const auto& k : kinds) {
    if (k == "openmc") {
      write_openmc(dir, bins, comments);
      made.insert(made.end(), {"settings.xml", "source.py"});
    } else if (k == "mcnp") {
      write_mcnp(dir, bins, comments);
      made.push_back("source.sdef");
    } else if (k == "geant4") {
      write_geant4(dir, bins, comments);
      made.push_back("source.mac");
    }
  }
  return made;
}

// Needs both signs together: the cone message among the notes and one of the two energy messages
// as the failure. Either of those failures without the cone note remains an ordinary failure.
bool leaves_cone_at_once(const std::string& failure, const std::vector<std::string>& notes) {
  bool left = false;
  for (const auto& n : notes)
    if (n.find("Outside the CONE") != std::string::npos) left = true;
  return left && (failure.find("Consecutive neutron energies are equal") != std::string::npos ||
                  failure.find("Zero neutron energy") != std::string::npos);
}

// Picks the points by the text of the group column, in table order. A table that lacks one of the
// three columns gives an empty spectrum, not an error.
Spectrum group_points(const Results& r, const std::string& group) {
  Spectrum s;
  const Table& t = r.results;
  const int e = t.col("neutron_energy_MeV"), v = t.col("spectrum_n_per_MeV_sr_uC"),
            g = t.col("group");
  if (e < 0 || v < 0 || g < 0) return s;
  const std::size_t n = r.groups == 2 ? t.rows.size() / 2 : t.rows.size();
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    if (r.groups == 2 && i >= 2 * n) break;  // an odd row belongs to neither group
    const auto& c = t.rows[i].cells;
    if (c[static_cast<std::size_t>(g)].text == group)
      s.push_back({c[static_cast<std::size_t>(e)].value, c[static_cast<std::size_t>(v)].value});
  }
  return s;
}

// Runs contspec a second time, in its own directory, with a beam that starts low enough for both
// groups to be listed, and returns the low group's points. Problems of the run are reported in
// `failure`; an empty `failure` with no points means that there is no low group to add. save_file
// may still throw.
LowGroupRun run_low_group(const std::string& program, const std::string& dir,
                          const Reaction& r, const std::string& data_dir,
                          const std::vector<std::string>& files, double spacing,
                          const std::string& angle_answer, double end_beam, bool to_the_end,
                          double seconds) {
  LowGroupRun low;
  low.ran = true;
  // Just inside the range: 10 eV below its upper end, well past the margin of the programs'
  // own search for it.
  low.beam = std::floor((double_valued_top(r) - 1e-5) * 1e6) / 1e6;
  // At least three steps are asked for, even when the distance to the end beam would need fewer.
  low.steps = std::max(3, steps_to(r, low.beam, end_beam, spacing, to_the_end));
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& f : files) {
    // The program is started with `dir` as its working directory, so its data files are copied
    // there. Copies from an earlier run are overwritten.
    fs::copy_file(fs::path(data_dir) / f, fs::path(dir) / f, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      low.failure = "cannot copy " + f + " into " + dir + ": " + ec.message();
      return low;
    }
  }
  Plan plan;
  plan.prog = Prog::contspec;
  plan.id = std::to_string(r.id);
  plan.energies.push_back({real_answer(low.beam), ""});
  // One answer line holds both numbers, separated by a comma.
  plan.spacing = real_answer(spacing) + "," + std::to_string(low.steps);
  plan.angle = angle_answer;
  // The driver follows the dialogue: each line the program prints goes to on_line, whose Reply is
  // what gets typed back. Afterwards it knows the failure text, the notes and the spectrum files.
  Driver driver(plan);
  const ChildResult res = run_child({program}, dir, seconds,
                                    [&](const std::string& l) { return driver.on_line(l); });
  // Saved before the outcome is judged, so that a failed or interrupted run leaves its dialogue
  // behind for inspection.
  save_file(fs::path(dir) / "answers.txt", res.typed);
  save_file(fs::path(dir) / "screen.txt", res.screen);
  low.notes = driver.notes();
  if (res.interrupted) {
    low.failure = "interrupted by " + signal_name(res.interrupted);
    return low;
  }
  // Has to come before the failure checks, because contspec does report a failure in this case.
  // Here it only means that there is no low group, so `failure` stays empty and the caller goes on
  // with the high group alone.
  if (leaves_cone_at_once(driver.failure(), low.notes)) {
    low.notes.push_back("no low-energy group taken: " + std::string(kLeavesCone) + " (" +
                        driver.failure() + ")");
    return low;
  }
  // The nearest cause wins: a program that did not start, then the time bound, then contspec's own
  // message, and the exit status only when nothing better is known.
  if (!res.start_error.empty()) low.failure = res.start_error;
  else if (res.timed_out) low.failure = "contspec did not finish in time";
  else if (!driver.failure().empty()) low.failure = "contspec said: \"" + driver.failure() + "\"";
  else if (res.status != 0 || !driver.finished() || driver.spectrum_files().empty())
    low.failure = "contspec ended with exit status " + std::to_string(res.status);
  if (!low.failure.empty()) return low;
  try {
    const Results rr = read_results(Prog::contspec, dir, false, driver.spectrum_files().back());
    // With one group in the listing there is nothing to take over, and the empty spectrum is the
    // answer.
    if (rr.groups == 2) low.low = group_points(rr, "low");
  } catch (const ListingError& e) {
    low.failure = e.message;
  }
  return low;
}

// Works out how many steps take the beam from its start to the end given by beam_end, and stores
// the matching answer in the caller's plan.
ThickSeries thick_series(const Reaction& r, double beam, double spacing, Plan& plan) {
  ThickSeries t;
  t.on = true;
  t.end = beam_end(r);
  // An exact comparison of doubles: the extra step applies only when the end is the threshold
  // value itself and the reaction has a negative Q.
  t.one_more = r.q < 0 && t.end == r.threshold;
  t.steps = std::max(3, steps_to(r, beam, t.end, spacing, t.one_more));
  // Refused as a usage error because the number of steps follows from the options; a larger
  // spacing brings it down.
  if (t.steps > 499)
    throw UsageError{"--thick: the beam needs " + std::to_string(t.steps) + " steps of " +
                     fmt_g(spacing) + " MeV to slow from " + fmt_g(beam) + " to " + num("%.6f", t.end) +
                     " MeV; contspec takes at most 499: give a larger --spacing"};
  // With a spacing of 0.05 and 120 steps the answer is 0.05,120. checked_answer refuses it when it
  // is too long for the answer window.
  plan.spacing = checked_answer("--spacing", real_answer(spacing) + "," + std::to_string(t.steps));
  return t;
}

// Completes one contspec run: records how the series ended, fetches the low-energy group if the
// listing lacks it, and writes the joined spectrum. On failure `why` is set and the result is
// empty; the record then has no "spectrum" entry, but keeps what was learned before.
Spectrum both_groups(const Reaction& r, double angle, bool cm, double spacing,
                     const ThickSeries& thick, const std::vector<std::string>& series_end,
                     const std::string& program, const std::string& run_dir,
                     const std::string& data_dir, double seconds, const Results& results,
                     json& record, std::string& why) {
  std::string ended = "the steps given are done";
  if (thick.on) ended = "the end it can reach";
  // A filled series_end overrides the plain endings: the series stopped early because its next
  // step would have gone below the neutron energy at threshold.
  if (!series_end.empty())
    ended = std::string(thick.on ? "the end it can reach" : "the end it can reach, before the steps "
                                                            "given were done") +
            ": the next step's neutron energy is below the one at threshold";
  record["series"] = {{"thick", thick.on},
                      {"steps", results.steps},
                      {"beam_end_MeV", results.last_beam},
                      {"end_MeV", thick.on ? json(thick.end) : json(nullptr)},
                      {"ended", ended}};
  if (!series_end.empty()) record["series"]["end_lines"] = series_end;
  record["total_output_n_per_pC"] = results.total_per_pc;
  Spectrum low = group_points(results, "low");
  const Spectrum high = group_points(results, "high");
  const double top = double_valued_top(r);
  // A second run is made only if the listing has one group and the beam crossed the top of the
  // double-valued range on its way down, at a forward laboratory angle. A beam that started below
  // the top, or never came down to it, does not need one.
  if (results.groups == 1 && top > 0 && results.beam > top && results.last_beam < top &&
      angle < 90 && !cm) {
    // The second run should end where the first did: at the planned end for a thick target,
    // otherwise at the last beam energy listed.
    const double end = thick.on ? thick.end : results.last_beam;
    const LowGroupRun b =
        run_low_group(program, (fs::path(run_dir) / "low-group").string(), r, data_dir,
                      files_used(r), spacing, real_answer(angle), end, thick.on && thick.one_more,
                      seconds);
    record["low_group_run"] = {{"directory", "low-group"}, {"beam_MeV", b.beam},
                               {"steps", b.steps},    {"points", b.low.size()},
                               {"notes", b.notes}};
    // The run is recorded before this check, so that its directory and notes can be found in the
    // record after a failure too.
    if (!b.failure.empty()) {
      why = "the run for the low-energy group (in low-group/) failed: " + b.failure;
      return {};
    }
    // Replaces the low group read from the listing by the points of the second run.
    low = b.low;
  }
  const Spectrum joined = join_groups(low, high);
  write_spectrum_csv((fs::path(run_dir) / "spectrum.csv").string(), joined);
  record["spectrum"] = {{"file", "spectrum.csv"},
                        {"points", joined.size()},
                        {"low_group_points", low.size()},
                        {"yield_n_per_sr_uC", spectrum_yield(joined)},
                        {"mean_energy_MeV", spectrum_mean(joined)}};
  return joined;
}

namespace {

// The largest laboratory angle (deg) of the neutrons at beam energy t: 180 when the centre of
// mass moves slower than the neutron in it.
double cone_angle(const Reaction& r, double t) {
  // Relativistic two-body kinematics with the target m2 at rest; t and the masses must be in the
  // same unit of energy.
  const double m1 = r.m[0], m2 = r.m[1], m3 = r.m[2], m4 = r.m[3];
  // Beam momentum from (t + m1)^2 - m1^2 = t * (t + 2 * m1).
  const double p = std::sqrt(t * (t + 2 * m1));
  const double s = (m1 + m2) * (m1 + m2) + 2 * m2 * t;
  const double w = std::sqrt(s);
  // The energy in the centre of mass does not cover the masses of the products, so the reaction is
  // closed and no cone opens.
  if (w <= m3 + m4) return 0;
  const double e3 = (s + m3 * m3 - m4 * m4) / (2 * w);
  // Close to threshold rounding can push the difference slightly below zero; the floor keeps the
  // square root from giving NaN.
  const double p3 = std::sqrt(std::max(0.0, e3 * e3 - m3 * m3));
  const double bg_cm = p / w;  // beta gamma of the centre of mass
  const double bg_3 = p3 / m3;
  if (bg_3 >= bg_cm) return 180;
  // The largest angle has a sine equal to the ratio of the two beta gamma values: a ratio of 0.5
  // gives 30 deg. The test above keeps the ratio below 1, where asin is defined.
  return std::asin(bg_3 / bg_cm) / kDeg;
}

struct Job {
  double angle = 0;
  std::string dir;  // relative to the run directory
  // Stays -1 for a job that was not started or could not be; such a job is neither waited for nor
  // signalled.
  pid_t pid = -1;
  // The exit status, or -1 when the job did not start or was ended by a signal, so it cannot be
  // mistaken for success.
  int status = -1;
  bool ended = false;  // waited for
};

// Leading zeros make the directories sort by angle, and trailing ones are dropped: 15 gives
// angle-015, 7.5 gives angle-007.5. For 180 the cutting stops at the point, so the zero of the
// whole number survives. Angles that agree to three decimals would share a name.
std::string angle_name(double a) {
  std::string s = num("%07.3f", a);  // 015.000
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return "angle-" + s;
}


// The spectra against energy, one curve per angle coloured by the angle, and the yield
// against the angle; gnuplot started directly in the run directory.
std::vector<std::string> write_source_plots(const std::string& dir,
                                            const std::vector<AngleBin>& bins,
                                            const std::string& title, std::string& error) {
  // Checked first, so that no plot data is written when there is no gnuplot to draw it.
  const std::string gnuplot = find_gnuplot(error);
  if (gnuplot.empty()) return {};
  const fs::path d(dir);
  {
    std::ostringstream s;
    for (const auto& b : bins) {
      if (b.spectrum.empty()) continue;
      // The angle is repeated on every line as the third column, from which the plot takes the
      // colour of the curve.
      for (const auto& [e, v] : b.spectrum) s << fmt_g(e) << " " << fmt_g(v) << " " << fmt_g(b.angle) << "\n";
      // A blank line breaks the line between two angles; without it the end of one spectrum would
      // be joined to the start of the next.
      s << "\n";
    }
    save_file(d / "plot-source.dat", s.str());
    std::ostringstream y;
    for (const auto& b : bins) y << fmt_g(b.angle) << " " << fmt_g(b.yield) << "\n";
    save_file(d / "plot-yield.dat", y.str());
  }
  const std::string q = gp_quote(title);
  std::ostringstream gp;
  std::vector<std::string> images;
  for (const char* term : {"png", "svg"}) {
    const std::string t = term;
    gp << (t == "png" ? "set terminal pngcairo size 960,640\n" : "set terminal svg size 960,640\n");
    // The bare "set output" lines close each image before the next one opens. Labels set for the
    // first plot would carry over to the second, so its axis labels are set anew and the colour
    // label is removed.
    gp << "set grid\nset title " << q << "\nset output 'source_spectra." << t << "'\n"
       << "set xlabel 'neutron energy (MeV)'\nset ylabel 'spectrum (neutrons/(MeV sr uC))'\n"
       << "set cblabel 'laboratory angle (deg)'\nset palette rgbformulae 33,13,10\n"
       << "plot 'plot-source.dat' using 1:2:3 with lines palette linewidth 1.5 notitle\n"
       << "set output\nunset cblabel\nset output 'source_yield." << t << "'\n"
       << "set xlabel 'laboratory angle (deg)'\nset ylabel 'yield (neutrons/(sr uC))'\n"
       << "plot 'plot-yield.dat' using 1:2 with linespoints notitle\nset output\n";
    images.push_back("source_spectra." + t);
    images.push_back("source_yield." + t);
  }
  return run_gnuplot(gnuplot, dir, gp.str(), images, 120, error);
}

}  // namespace

// Carries the whole source run and returns the exit status: 0 for success, 1 for failure, 128 plus
// the signal number when interrupted. `angles` must hold at least one value. run.json is written
// on each of these ways out, so the directory explains itself even when the run fails.
int run_source(const SourceRequest& q, const Reaction& r, const std::string& data_dir,
               const std::string& run_dir, const std::string& self, json& record, bool quiet) {
  const fs::path run(run_dir);
  std::vector<double> angles = q.angles;
  // Rising order is what set_bins and the writers rely on, and it puts the smallest angle in front
  // for the test on 0 degrees below.
  std::sort(angles.begin(), angles.end());
  const double cone = cone_angle(r, q.beam);
  std::vector<Job> jobs;
  std::vector<AngleBin> bins;
  for (double a : angles) {
    AngleBin b;
    b.angle = a;
    // The small allowance keeps an angle that equals the cone angle but for rounding from being
    // thrown out.
    if (a > cone + 1e-9) {
      b.note = "beyond the emission cone (" + num("%.4g", cone) + " deg at " + fmt_g(q.beam) +
               " MeV): no neutrons";
    } else {
      jobs.push_back({a, angle_name(a)});
    }
    // An angle beyond the cone gets a bin too, though no job. Its zero yield limits how far the
    // neighbouring bin reaches: without it the last angle with neutrons would spread over a wider
    // bin.
    bins.push_back(b);
  }
  // contspec's total neutron output comes from a run at 0 degrees, which never leaves the cone:
  // one more run when the angles do not hold 0 degrees.
  const std::string reference = "total-0";
  if (angles.front() > 0) jobs.push_back({0, reference});
  // The contspec runs, at most q.jobs at a time, each by nsrun in its own directory.
  const auto start = [&](Job& j) {
    // The beam and spacing are passed on as texts, not as numbers, so that a child reads just what
    // was given here.
    std::vector<std::string> args = {self, "contspec", "--id", std::to_string(q.id), "--beam",
                                     q.beam_text, "--spacing", q.spacing_text};
    if (q.thick) args.push_back("--thick");
    else args.insert(args.end(), {"--steps", std::to_string(q.steps)});
    // 180 degrees itself would be a centre-of-mass angle.
    args.insert(args.end(), {"--angle", j.angle >= 180 ? "179.9998" : real_answer(j.angle),
                             "--data", data_dir, "--out", (run / j.dir).string(), "--timeout",
                             q.timeout, "--quiet"});
    // argv points into the strings of args, so args must not change from here until the process is
    // spawned. The closing null pointer is how the end of the list is found.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = (run / (j.dir + ".log")).string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Order matters: descriptor 1 is opened on the log first and then copied to 2, so that errors
    // land in the same log as normal output.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // The pid is not dependable after a failed spawn, so it is set back to -1, which the loops
    // below take as "not running".
    if (posix_spawn(&j.pid, self.c_str(), &fa, nullptr, argv.data(), environ) != 0) j.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
  };
  // A stop signal starts no more runs and passes SIGTERM on to the running ones, which end
  // their contspec and record themselves as interrupted; they are waited for.
  std::size_t next = 0, running = 0;
  bool passed_on = false;
  // Goes on until every job has been offered a start and every started one has been collected. A
  // stop signal shortens the first part but not the second.
  while (next < jobs.size() || running > 0) {
    while (!stop_signal() && next < jobs.size() && running < static_cast<std::size_t>(q.jobs)) {
      start(jobs[next]);
      // A job that could not be spawned is not counted as running. Its status stays -1, and it
      // turns up as a failure when the results are read.
      if (jobs[next].pid > 0) ++running;
      ++next;
    }
    if (stop_signal()) {
      // SIGTERM is sent once only. Jobs already collected are skipped, because their process
      // number may since belong to another process.
      if (!passed_on)
        for (const auto& j : jobs)
          if (j.pid > 0 && !j.ended) ::kill(j.pid, SIGTERM);
      passed_on = true;
      // Marks all remaining jobs as dealt with, so that the loop ends as soon as the running ones
      // have been collected.
      next = jobs.size();
    }
    if (running == 0) continue;
    int st = 0;
    // WNOHANG returns at once when no child has ended. A blocking wait could not react to a stop
    // signal or pass it on in the same way.
    const pid_t w = ::waitpid(-1, &st, WNOHANG);
    if (w < 0 && errno != EINTR) break;
    if (w <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a signal cuts it short
      continue;
    }
    for (auto& j : jobs)
      if (j.pid == w) {
        // A child ended by a signal has no exit status and is given -1.
        j.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        j.ended = true;
        --running;
      }
  }
  if (const int sig = stop_signal()) {
    record["status"] = "interrupted";
    record["signal_received"] = signal_name(sig);
    record["failure"] = "nsrun received " + signal_name(sig) + " while the contspec runs went on; "
                        "they were stopped";
    record["outputs"] = json::array({"run.json"});
    save_file(run / "run.json", record.dump(2) + "\n", true);
    std::cerr << "nsrun: interrupted by " << signal_name(sig) << " while the contspec runs went "
              << "on; they were stopped\nnsrun: the run directory is kept: " << run_dir << "\n";
    // The shell's convention for a process stopped by a signal: SIGINT, number 2, gives 130.
    return 128 + sig;
  }

  // What each run gave.
  std::string failure;
  json per_angle = json::array();
  // n/pC: the same series at every angle, but a step where the angle lies beyond the cone adds
  // nothing to the run's sum; the largest is the run whose angle stayed inside all the way.
  double contspec_total = 0;
  json series;
  for (auto& b : bins) {
    json a = {{"angle_deg", b.angle}};
    // The exact comparison works because job and bin got their angle from the same variable. The
    // reference run is kept out, since it serves the total and not a bin; a bin beyond the cone
    // finds no job.
    const auto job = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) {
      return j.angle == b.angle && j.dir != reference;
    });
    if (job != jobs.end()) {
      a["directory"] = job->dir;
      json sub;
      std::ifstream in(run / job->dir / "run.json");
      // A missing or broken run.json leaves `sub` without an object, and the tests below then take
      // the job as failed.
      try {
        if (in) in >> sub;
      } catch (const json::exception&) {
        sub = json();
      }
      const std::string log = (run / (job->dir + ".log")).string();
      // Exit status and record must agree before the spectrum is used.
      if (job->status == 0 && sub.is_object() && sub.value("status", "") == "ok") {
        b.spectrum = read_spectrum_csv((run / job->dir / "spectrum.csv").string());
        b.yield = spectrum_yield(b.spectrum);
        b.mean = spectrum_mean(b.spectrum);
        if (sub.contains("total_output_n_per_pC"))
          contspec_total = std::max(contspec_total, sub["total_output_n_per_pC"].get<double>());
        // The series is taken from the first good run; the run at 0 degrees, if it was added,
        // replaces it later.
        if (series.is_null() && sub.contains("series")) series = sub["series"];
        if (sub.contains("notes")) a["notes"] = sub["notes"];
        // The log has served its purpose once the outcome is understood. After a real failure it
        // stays in the run directory.
        fs::remove(log);
      } else if (sub.is_object() && sub.value("failure", json()).is_string() &&
                 sub["failure"].get<std::string>().find(kLeavesCone) != std::string::npos) {
        // Not counted as a failure: the bin keeps its zero yield and gets a note, so one angle
        // near the edge of the cone does not spoil the whole run.
        b.note = "leaves the emission cone within a step of the series: no spectrum, taken as no "
                 "neutrons";
        fs::remove(log);
      } else {
        std::ifstream l(log);
        std::stringstream text;
        text << l.rdbuf();
        // Reduces the log to its first line without the leading "nsrun: ", because this message is
        // printed with that prefix again.
        std::string why = text.str();
        while (!why.empty() && why.back() == '\n') why.pop_back();
        if (why.rfind("nsrun: ", 0) == 0) why = why.substr(7);
        why = why.substr(0, why.find('\n'));
        // Only the first failure is kept, which is the one at the smallest angle, as the bins are
        // in rising order.
        if (failure.empty())
          failure = "angle " + fmt_g(b.angle) + " deg (" + job->dir + "): " +
                    (why.empty() ? "nsrun ended with status " + std::to_string(job->status) : why);
      }
    }
    if (!b.note.empty()) a["note"] = b.note;
    per_angle.push_back(a);
  }
  for (const auto& j : jobs) {
    if (j.dir != reference) continue;
    json sub;
    std::ifstream in(run / j.dir / "run.json");
    try {
      if (in) in >> sub;
    } catch (const json::exception&) {
      sub = json();
    }
    if (j.status == 0 && sub.is_object() && sub.contains("total_output_n_per_pC")) {
      // Overrides the largest value found above: at 0 degrees no step of the series falls outside
      // the cone, so this sum is complete.
      contspec_total = sub["total_output_n_per_pC"].get<double>();
      if (sub.contains("series")) series = sub["series"];
      fs::remove(run / (j.dir + ".log"));
    } else if (failure.empty()) {
      failure = "the run at 0 deg for contspec's total (" + j.dir + ") failed; see " + j.dir + ".log";
    }
  }
  // Has to wait until here, because the strength of a bin is computed from the yield just read.
  set_bins(bins);
  double total = 0;
  for (auto& b : bins) total += b.strength;
  record["angles"] = per_angle;
  record["contspec_runs"] = jobs.size();
  record["jobs"] = q.jobs;
  if (!series.is_null()) record["series"] = series;

  std::vector<std::string> outputs = {"run.json"};
  // `outputs` is captured by reference, so each call records the files listed at that moment. The
  // file is replaced only once the new text is complete, which keeps an older record whole if the
  // write fails.
  const auto save = [&](const std::string& status, const std::string& why) {
    record["status"] = status;
    record["failure"] = why.empty() ? json(nullptr) : json(why);
    record["outputs"] = outputs;
    save_file(run / "run.json", record.dump(2) + "\n", true);
  };
  // The reason comes first: a record that then cannot be written adds its own message.
  if (!failure.empty()) {
    std::cerr << "nsrun: " << failure << "\n";
    save("failed", failure);
    std::cerr << "nsrun: the run directory is kept: " << run_dir << "\n";
    return 1;
  }
  // Also stops a total that is not a number. Past this point at least one bin has neutrons, which
  // the source files need.
  if (!(total > 0)) {
    std::cerr << "nsrun: no neutrons at any of the angles\n";
    save("failed", "no neutrons at any of the angles");
    std::cerr << "nsrun: the run directory is kept: " << run_dir << "\n";
    return 1;
  }

  // The tables.
  {
    std::ostringstream ae;
    ae << "angle_lab_deg,neutron_energy_MeV,spectrum_n_per_MeV_sr_uC\n";
    for (const auto& b : bins)
      for (const auto& [e, v] : b.spectrum) ae << fmt_g(b.angle) << "," << fmt_g(e) << "," << fmt_g(v) << "\n";
    save_file(run / "angle_energy.csv", ae.str());
    std::ostringstream an;
    an << "angle_lab_deg,yield_n_per_sr_uC,mean_energy_MeV,bin_from_deg,bin_to_deg,"
          "bin_n_per_uC,notes\n";
    // Points of bins without a spectrum are absent from angle_energy.csv, but this table has a
    // line for every angle. The notes are quoted because they can contain commas.
    for (const auto& b : bins)
      an << fmt_g(b.angle) << "," << fmt_g(b.yield) << "," << fmt_g(b.mean) << "," << fmt_g(b.lo) << ","
         << fmt_g(b.hi) << "," << fmt_g(b.strength) << "," << (b.note.empty() ? "" : "\"" + b.note + "\"")
         << "\n";
    save_file(run / "angles.csv", an.str());
    outputs.insert(outputs.end(), {"angle_energy.csv", "angles.csv"});
  }
  // contspec gives its total per pC, and 1 uC is 1e6 pC.
  const double contspec_uc = contspec_total * 1e6;
  record["total_yield_n_per_uC"] = total;
  record["total_yield_rule"] =
      "sum over the polar bins of the angle's yield (n/(sr uC)) times the bin's solid angle "
      "2 pi (cos lo - cos hi); bin edges halfway between the computed angles";
  record["contspec_total_output_n_per_uC"] = contspec_uc;
  // Null where contspec gave no total, since the ratio would divide by zero.
  record["total_ratio"] = contspec_uc > 0 ? json(total / contspec_uc) : json(nullptr);
  // 1 uA is 1 uC per second, so neutrons per uC times the current in uA are neutrons per second:
  // 3e8 per uC at 10 uA give 3e9 per second.
  if (q.current_uA > 0) {
    record["current_uA"] = q.current_uA;
    record["total_yield_n_per_s"] = total * q.current_uA;
    record["contspec_total_output_n_per_s"] = contspec_uc * q.current_uA;
  }
  // The path of the record is made absolute, so that a source file copied elsewhere still names
  // the run it came from.
  SourceText text{record.value("nsrun_version", ""), r.text,
                  "made by contspec from setyie.tab ID " + std::to_string(q.id) + " at " +
                      std::to_string(bins.size()) + " angles",
                  (fs::absolute(run) / "run.json").lexically_normal().string(), q.beam,
                  "the strength of each bin is the spectrum's integral at its angle times the "
                  "bin's solid angle"};
  for (const auto& f : write_source_files(run_dir, bins, q.kinds, text)) outputs.push_back(f);
  for (const auto& f : q.formats)
    if (f == "json") {
      json j = {{"angles", json::array()}};
      for (const auto& b : bins) {
        json pts = json::array();
        // Each point becomes an array of two numbers, the energy first.
        for (const auto& [e, v] : b.spectrum) pts.push_back({e, v});
        j["angles"].push_back({{"angle_lab_deg", b.angle}, {"yield_n_per_sr_uC", b.yield},
                               {"mean_energy_MeV", b.mean}, {"bin_deg", {b.lo, b.hi}},
                               {"bin_n_per_uC", b.strength}, {"note", b.note},
                               {"spectrum", pts}});
      }
      j["total_yield_n_per_uC"] = total;
      save_file(run / "source.json", j.dump(1) + "\n");
      outputs.push_back("source.json");
    }
  if (q.plot) {
    std::string error;
    for (const auto& f : write_source_plots(run_dir, bins, r.text, error)) outputs.push_back(f);
    // Looked at before `error`, because an interrupted gnuplot run returns without setting one and
    // would otherwise pass for a success.
    if (const int sig = stop_signal()) {
      record["signal_received"] = signal_name(sig);
      save("interrupted", "nsrun received " + signal_name(sig) + " while gnuplot ran");
      std::cerr << "nsrun: interrupted by " << signal_name(sig) << " while gnuplot ran\n"
                << "nsrun: the run directory is kept: " << run_dir << "\n";
      return 128 + sig;
    }
    // A failed plot fails the run, although the tables and source files are already complete and
    // stay listed in the record.
    if (!error.empty()) {
      std::cerr << "nsrun: " << error << "\n";
      save("failed", error);
      return 1;
    }
  }
  // The status "ok" is written last, so a record that says so comes after all the files it lists.
  save("ok", "");
  // Printed even in quiet mode, since these angles contribute nothing to the source and the user
  // should know it.
  for (const auto& b : bins)
    if (!b.note.empty())
      std::cout << "nsrun: angle " << fmt_g(b.angle) << " deg: " << b.note << "; its bin has strength 0\n";
  if (!quiet) {
    if (!series.is_null())
      std::cout << "nsrun: the beam slowed from " << fmt_g(q.beam) << " MeV to "
                << series.value("beam_end_MeV", 0.0) << " MeV in " << series.value("steps", 0)
                << " steps (" << series.value("ended", "") << ")\n";
    std::cout << "nsrun: " << sci5(total) << " neutrons per uC into the bins (contspec: "
              << sci5(contspec_uc) << ", ratio " << num("%.4f", total / contspec_uc) << ")\n";
    std::cout << "nsrun: source ran in " << run_dir << "\n";
    for (const auto& f : outputs) std::cout << "  " << run_dir << "/" << f << "\n";
  }
  return 0;
}

}  // namespace nsrun
