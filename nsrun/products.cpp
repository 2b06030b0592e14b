/*
 * Turns the results of a run into files in the run directory: CSV tables, one JSON document and
 * plots drawn by gnuplot. CSV keeps a number's text as listed, while JSON carries its parsed
 * value. For the angle plots, table rows are gathered into curves, the curves are written as data
 * blocks, and the script picks the blocks by position, so both must follow the same curve order.
 * One script holds all plots of a run and goes to a single gnuplot process, after which the images
 * found on disk are reported. Writing goes through save_file, which throws when a write fails.
 */
#include "nsrun/products.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/readback.h"
#include "nsrun/child.h"
#include "nsrun/save.h"
#include "output/layouts.h"

using namespace suite;

namespace fs = std::filesystem;

namespace nsrun {

namespace {

// Quotes a field only where CSV needs it: a text with a comma, a double quote or a newline is
// wrapped in quotes and its inner quotes are doubled, so that 5" pipe becomes "5"" pipe". Other
// text passes unchanged.
std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// The separator goes before every item but the first, so an empty list gives an empty string and a
// single item stands without a separator.
std::string join(const std::vector<std::string>& v, const std::string& sep) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
  return s;
}

// Column names are written unquoted, so they must hold no comma or quote. The row's notes share
// one last column, separated by "; ", which keeps the number of fields the same however many notes
// a row has.
void write_table_csv(const fs::path& p, const Table& t) {
  std::ostringstream out;
  std::vector<std::string> head = t.columns;
  head.push_back("notes");
  out << join(head, ",") << "\n";
  for (const Row& row : t.rows) {
    std::vector<std::string> f;
    for (const Cell& c : row.cells) f.push_back(csv_field(c.text));
    f.push_back(csv_field(join(row.notes, "; ")));
    out << join(f, ",") << "\n";
  }
  save_file(p, out.str());
}

// Builds one object per row, keyed by column name, and lists the columns separately because the
// JSON objects do not keep the table's column order. Cells are matched to columns by index, so a
// row needs at least as many cells as the table has columns.
nlohmann::json table_json(const Table& t) {
  nlohmann::json rows = nlohmann::json::array();
  for (const Row& row : t.rows) {
    nlohmann::json o = nlohmann::json::object();
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Cell& c = row.cells[i];
      const std::string& name = t.columns[i];
      // These two columns hold words, so their text is stored even when it is empty. In the other
      // columns an empty cell becomes null, which keeps a missing number apart from a zero.
      if (name == "branch" || name == "group")
        o[name] = c.text;
      else if (c.empty())
        o[name] = nullptr;
      else
        o[name] = c.value;
    }
    o["notes"] = row.notes;
    rows.push_back(o);
  }
  return {{"columns", t.columns}, {"rows", rows}};
}

// The column must exist in the table: col() gives a negative number for an unknown name, and the
// cast would turn that into a huge index.
double value(const Row& row, const Table& t, const char* name) {
  return row.cells[static_cast<std::size_t>(t.col(name))].value;
}

// Spectrum points (energy, value) per group, in rising energy.
std::vector<std::vector<std::pair<double, double>>> groups_of(const Results& r) {
  const Table& t = r.results;
  std::vector<std::vector<std::pair<double, double>>> g(static_cast<std::size_t>(r.groups));
  // Two groups are told apart by position, the first half of the rows against the second. With 10
  // rows n is 5, so rows 0 to 4 go to group 0 and rows 5 to 9 to group 1; with 11 rows n is still
  // 5 and row 10 is dropped.
  const std::size_t n = r.groups == 2 ? t.rows.size() / 2 : t.rows.size();
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    if (r.groups == 2 && i >= 2 * n) break;  // an odd row belongs to neither group
    const std::size_t k = (r.groups == 2 && i >= n) ? 1 : 0;
    g[k].push_back({value(t.rows[i], t, "neutron_energy_MeV"),
                    value(t.rows[i], t, "spectrum_n_per_MeV_sr_uC")});
  }
  return g;
}



}  // namespace

// The tables keep fixed file names, which are returned so that the caller can list them among its
// outputs.
std::vector<std::string> write_csv(const std::string& dir, const Results& r) {
  write_table_csv(fs::path(dir) / "results.csv", r.results);
  write_table_csv(fs::path(dir) / "energies.csv", r.energies);
  return {"results.csv", "energies.csv"};
}

// The run record is embedded under "run", so the file can be read without run.json. The spectrum
// block and the yield line appear only when the results have them; a reader must expect the keys
// to be absent.
std::vector<std::string> write_json(const std::string& dir, const Results& r,
                                    const nlohmann::json& record) {
  nlohmann::json j;
  j["run"] = record;
  j["reaction"] = r.reaction;
  j["results"] = table_json(r.results);
  j["energies"] = table_json(r.energies);
  if (!r.spectrum_file.empty()) {
    // The integral is printed with sci5 and read back, so that the JSON number has the same six
    // significant digits as the printed text: 0.123456789 becomes 1.23457E-01 and is stored as
    // 0.123457.
    j["spectrum"] = {{"file", r.spectrum_file},
                     {"groups", r.groups},
                     {"beam_MeV", r.beam},
                     {"angle_deg", r.angle},
                     {"exit_energy_MeV", r.exit_energy},
                     {"integral_n_per_sr_uC", std::strtod(sci5(spectrum_integral(r)).c_str(), nullptr)},
                     {"group_lines", r.group_lines}};
  }
  if (!r.yield_line.empty()) j["yield_line"] = r.yield_line;
  save_file(fs::path(dir) / "results.json", j.dump(2) + "\n");
  return {"results.json"};
}

// Sums mean height times width over neighbouring points; the points (1, 2) and (3, 4) give 0.5 *
// (2 + 4) * 2 = 6. No trapezoid spans the gap between two groups, and a group with fewer than two
// points adds nothing.
double spectrum_integral(const Results& r) {
  double sum = 0;
  for (const auto& g : groups_of(r))
    for (std::size_t i = 1; i < g.size(); ++i)
      sum += 0.5 * (g[i].second + g[i - 1].second) * (g[i].first - g[i - 1].first);
  return sum;
}

namespace {

// A quantity is drawn on a logarithmic axis where all its values are above zero and they span
// more than two decades.
bool log_axis(const std::vector<double>& v) {
  // Without values there is no range to judge and front() would be undefined, so the axis stays
  // linear.
  if (v.empty()) return false;
  double lo = v.front(), hi = v.front();
  for (double x : v) {
    // Written as a negated comparison so that NaN also rules out the logarithmic axis, along with
    // zero and negative values.
    if (!(x > 0)) return false;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  // Strictly more than a factor of 100: values from 1 to 100 stay linear, 1 to 101 become
  // logarithmic.
  return hi > 100 * lo;
}

// Ten colours told apart easily; more energies than that are drawn on a colour scale.
constexpr const char* kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
// Taken from the colour table itself, so that the switch to the colour scale moves along when a
// colour is added or removed, and a labelled curve always finds its colour.
constexpr std::size_t kLabelled = std::size(kColours);

// One curve against the angle: the rows of one energy and branch, in the listing's order.
struct Curve {
  // Together with `low` this text identifies the curve. Comparing the listed text avoids comparing
  // doubles.
  std::string energy_text;  // as listed
  double energy = 0;
  bool low = false;
  // These point into the table's rows, so the table must outlive the curves and must not grow or
  // be reordered meanwhile.
  std::vector<const Row*> rows;
};

// Curves come out in the order in which their energy and branch first appear. That order fixes the
// block numbers in plot-angles.dat.
std::vector<Curve> curves_of(const Table& t) {
  std::vector<Curve> out;
  const auto ecol = static_cast<std::size_t>(t.col("energy_MeV"));
  const auto bcol = static_cast<std::size_t>(t.col("branch"));
  for (const Row& row : t.rows) {
    const std::string& branch = row.cells[bcol].text;
    if (branch.empty()) continue;  // a requested angle without neutrons
    const Cell& e = row.cells[ecol];
    Curve* c = nullptr;
    // A branch text other than "low" counts as the high branch. The pointer is looked up afresh
    // for each row because push_back below may move the vector's elements.
    for (Curve& x : out)
      if (x.energy_text == e.text && x.low == (branch == "low")) c = &x;
    if (!c) {
      out.push_back({e.text, e.value, branch == "low", {}});
      c = &out.back();
    }
    c->rows.push_back(&row);
  }
  return out;
}

// Collects the filled cells of one column over all curves, as input for log_axis. A column the
// table does not have gives an empty list and so a linear axis.
std::vector<double> values_of(const std::vector<Curve>& curves, const Table& t, const char* name) {
  std::vector<double> v;
  const int k = t.col(name);
  if (k < 0) return v;
  for (const Curve& c : curves)
    for (const Row* row : c.rows)
      if (!row->cells[static_cast<std::size_t>(k)].empty())
        v.push_back(row->cells[static_cast<std::size_t>(k)].value);
  return v;
}

// The plot command of one quantity (data column `column` of plot-angles.dat) against the angle:
// up to ten energies as labelled curves, more on a colour scale of the energy; the low-energy
// branch dashed.
std::string angle_plot(const std::vector<Curve>& curves, int column, const std::string& energy_name) {
  std::vector<std::string> energies;
  std::vector<double> values;
  bool any_low = false;
  for (const Curve& c : curves) {
    // Both branches of one energy share an entry here and so a colour. Ten energies with two
    // branches are 20 curves but still count as ten, and stay labelled.
    if (std::find(energies.begin(), energies.end(), c.energy_text) == energies.end()) {
      energies.push_back(c.energy_text);
      values.push_back(c.energy);
    }
    any_low = any_low || c.low;
  }
  std::ostringstream p;
  const bool scale = energies.size() > kLabelled;
  if (scale) {
    // The list cannot be empty here, since this path needs more than kLabelled energies; the
    // iterators may be dereferenced.
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    p << "set palette defined (0 '#440154', 1 '#3b528b', 2 '#21918c', 3 '#5ec962', 4 '#fde725')\n"
      << "set cbrange [" << fmt_g(*lo) << ":" << fmt_g(*hi) << "]\n"
      << (log_axis(values) ? "set logscale cb\n" : "")
      << "set cblabel " << gp_quote(energy_name + " (MeV)") << "\nset colorbox\nset key below\n";
  } else {
    p << "set key outside right title " << gp_quote(energy_name) << "\n";
  }
  p << "plot ";
  for (std::size_t b = 0; b < curves.size(); ++b) {
    const Curve& c = curves[b];
    const auto k = static_cast<std::size_t>(
        std::find(energies.begin(), energies.end(), c.energy_text) - energies.begin());
    // gnuplot's index counts data blocks from 0, so b must be the curve's position in the same
    // vector from which write_plots wrote the blocks.
    p << (b ? ", " : "") << "'plot-angles.dat' index " << b << " using 1:" << column
      << (scale ? " with lines" : " with linespoints") << " dt " << (c.low ? 2 : 1);
    // Without the scale there are at most kLabelled energies, so k is a valid colour index. The
    // words "low" and "high" are added to the titles only if some curve is on the low branch.
    if (scale)
      p << " lc palette cb " << fmt_g(c.energy) << " notitle";
    else
      p << " lc rgb '" << kColours[k] << "' title "
        << gp_quote(fmt_g(c.energy) + " MeV" + (any_low ? (c.low ? ", low" : ", high") : ""));
  }
  // Curves on the colour scale carry no title, so separate key entries explain what the solid and
  // dashed lines mean.
  if (scale) {
    p << ", keyentry with lines lc rgb 'black' dt 1 title 'high-energy branch'";
    if (any_low) p << ", keyentry with lines lc rgb 'black' dt 2 title 'low-energy branch'";
  }
  return p.str() + "\n";
}

// A curve of points (x, y) against the energy, in rising energy, to a data file.
void write_points(const fs::path& file, std::vector<std::pair<const Cell*, const Cell*>> points) {
  // The vector is the function's own copy, so sorting leaves the caller's order alone. gnuplot
  // joins points in file order, and unsorted energies would make the line run back and forth.
  std::sort(points.begin(), points.end(),
            [](const auto& a, const auto& b) { return a.first->value < b.first->value; });
  std::ostringstream out;
  // An empty y is written as NaN so that the line still has two columns and gnuplot leaves that
  // point out.
  for (const auto& [x, y] : points) out << x->text << " " << (y->empty() ? "NaN" : y->text) << "\n";
  save_file(file, out.str());
}

// Gives the settings for logarithmic axes only; a linear axis needs none, because each plot that
// uses this text starts from a gnuplot reset.
std::string axes(bool log_x, bool log_y) {
  return std::string(log_x ? "set logscale x\nset format x '%g'\n" : "") +
         (log_y ? "set logscale y\nset format y '%g'\n" : "");
}

}  // namespace

// Ten digits hide the rounding noise of sums: 0.1 + 0.2 prints as 0.3. Trailing zeros are dropped,
// so 2.0 prints as 2.
std::string fmt_g(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// One digit before the point and five after it: 12345.678 gives 1.23457E+04.
std::string sci5(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.5E", v);
  return buf;
}

// Inside gnuplot's single quotes a backslash is an ordinary character and a quote is written
// twice, so it's becomes 'it''s'.
std::string gp_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // The cast matters where char is signed: without it the bytes of a UTF-8 letter would be
    // negative, compare below 0x20 and be dropped. Newlines must go because they would end the
    // gnuplot command.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + "'";
}

// `error` is left untouched when gnuplot is found, so the caller should pass in an empty string.
std::string find_gnuplot(std::string& error) {
  const std::string gnuplot = find_on_path("gnuplot");
  if (gnuplot.empty())
    error = "gnuplot was not found on PATH: install it (Debian: apt-get install gnuplot-nox) "
            "for --plot";
  return gnuplot;
}

std::vector<std::string> run_gnuplot(const std::string& gnuplot, const std::string& dir,
                                     const std::string& script,
                                     const std::vector<std::string>& images, double seconds,
                                     std::string& error) {
  const fs::path d(dir);
  save_file(d / "plot.gp", script);
  // The callback answers every line with an empty Reply, since gnuplot reads its commands from the
  // script and is not driven by a dialogue.
  const ChildResult res =
      run_child({gnuplot, "plot.gp"}, dir, seconds, [](const std::string&) { return Reply{}; });
  // An interrupted run returns no images and sets no error, so an empty result alone does not mean
  // that gnuplot failed.
  if (res.interrupted) return {};  // the caller sees the signal
  if (res.timed_out) {
    char limit[40];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    error = std::string("gnuplot did not finish within ") + limit + " s and was stopped";
    return {};
  }
  // A start error takes precedence over the exit status in the message, as a process that never
  // started has no status to report. gnuplot's own output follows, because it usually names the
  // faulty script line.
  if (!res.start_error.empty() || res.status != 0) {
    error = "gnuplot failed (" + (res.start_error.empty() ? "exit status " + std::to_string(res.status)
                                                         : res.start_error) +
            "): " + res.screen;
    return {};
  }
  std::vector<std::string> made;
  // Only images present on disk are reported, in the order asked for.
  for (const auto& f : images)
    if (fs::exists(d / f)) made.push_back(f);
  return made;
}

std::vector<std::string> write_plots(const std::string& dir, Prog prog, const Results& r,
                                     const std::vector<std::pair<double, double>>& joined,
                                     const std::string& title, double seconds,
                                     std::string& error) {
  // Looked up before anything is written, so that a missing gnuplot leaves no data files behind.
  const std::string gnuplot = find_gnuplot(error);
  if (gnuplot.empty()) return {};
  const fs::path d(dir);
  std::ostringstream gp;
  gp << "set datafile separator whitespace\n";
  std::vector<std::string> images;
  // Adds one plot to the script twice, as PNG and as SVG. The reset clears axis and key settings
  // of the plot before, and the bare "set output" at the end closes the image so that it is
  // complete on disk.
  const auto plot_both = [&](const std::string& name, const std::string& body) {
    for (const char* term : {"png", "svg"}) {
      const std::string file = name + "." + term;
      gp << "reset\nset grid\nset title " << gp_quote(title) << "\n";
      gp << (std::string(term) == "png" ? "set terminal pngcairo size 960,640\n"
                                        : "set terminal svg size 960,640\n");
      gp << "set output " << gp_quote(file) << "\n" << body << "set output\n";
      images.push_back(file);
    }
  };
  if (prog == Prog::contspec) {
    std::ostringstream data;
    std::vector<double> values;
    // A joined spectrum is treated as a single group, so its points are drawn as one unbroken
    // line; otherwise the groups are drawn as listed.
    const auto groups = joined.empty() ? groups_of(r) : decltype(groups_of(r)){joined};
    for (const auto& g : groups) {
      for (const auto& [e, v] : g) {
        data << fmt_g(e) << " " << fmt_g(v) << "\n";
        values.push_back(v);
      }
      // The blank lines break the curve, so that gnuplot draws no line from the end of one group
      // to the start of the next.
      data << "\n\n";
    }
    save_file(d / "plot-spectrum.dat", data.str());
    std::ostringstream avg;
    for (const std::string& l : r.group_lines) {
      std::vector<BackField> f;
      // A group line may follow either layout. Lines that match neither, or do not give exactly
      // two fields, add no average point.
      if ((read_back(l, layouts::kSpcLow, f) || read_back(l, layouts::kSpcHigh, f)) &&
          f.size() == 2)
        avg << fmt_g(f[0].value) << " " << fmt_g(f[1].value) << "\n";
    }
    save_file(d / "plot-averages.dat", avg.str());
    std::ostringstream body;
    body << "set key outside right\n"
         << "set xlabel 'neutron energy (MeV)'\nset ylabel 'spectrum (neutrons/(MeV sr uC))'\n"
         << axes(false, log_axis(values))
         << "plot 'plot-spectrum.dat' using 1:2 with linespoints title 'spectrum', "
         << "'plot-averages.dat' using 1:2 with points pointtype 7 pointsize 2 "
         << "title 'group averages'\n";
    plot_both("spectrum", body.str());
  } else {
    const Table& t = r.results;
    const bool recip = prog == Prog::recipx;
    // The yield column is optional; its absence removes both the fourth data column and the yield
    // plots.
    const bool yields = t.col("yield_n_per_sr_pC") >= 0;
    const std::string energy_name = recip ? "neutron energy" : "beam energy";
    const std::vector<Curve> curves = curves_of(t);
    const char* ename = recip ? "particle_energy_MeV" : "neutron_energy_MeV";
    {
      std::ostringstream data;
      data << "# angle_lab_deg xs_lab_mb_sr " << ename << (yields ? " yield_n_per_sr_pC" : "")
           << "\n";
      // An empty cell must still fill its place: columns are separated by blanks, so leaving it
      // out would shift the later values one column to the left.
      const auto text = [&](const Row* row, const char* name) {
        const Cell& c = row->cells[static_cast<std::size_t>(t.col(name))];
        return c.empty() ? std::string("NaN") : c.text;
      };
      for (const Curve& c : curves) {
        for (const Row* row : c.rows) {
          data << text(row, "angle_lab_deg") << " " << text(row, "xs_lab_mb_sr") << " "
               << text(row, ename);
          if (yields) data << " " << text(row, "yield_n_per_sr_pC");
          data << "\n";
        }
        // Two blank lines end a block in gnuplot's sense, which makes this curve addressable by
        // "index".
        data << "\n\n";
      }
      save_file(d / "plot-angles.dat", data.str());
    }
    std::ostringstream xs, en;
    // The column numbers 2, 3 and 4 passed to angle_plot follow the order in which the data line
    // above was written; change both together.
    xs << "set xlabel 'laboratory angle (deg)'\nset ylabel 'laboratory cross section (mb/sr)'\n"
       << axes(false, log_axis(values_of(curves, t, "xs_lab_mb_sr")))
       << angle_plot(curves, 2, energy_name);
    en << "set xlabel 'laboratory angle (deg)'\n"
       << "set ylabel '" << (recip ? "particle" : "neutron") << " energy (MeV)'\n"
       << axes(false, log_axis(values_of(curves, t, ename))) << angle_plot(curves, 3, energy_name);
    plot_both("xs_lab", xs.str());
    plot_both(recip ? "particle_energy" : "neutron_energy", en.str());
    if (yields) {
      std::ostringstream y;
      y << "set xlabel 'laboratory angle (deg)'\nset ylabel 'yield (neutrons/(sr pC))'\n"
        << axes(false, log_axis(values_of(curves, t, "yield_n_per_sr_pC")))
        << angle_plot(curves, 4, energy_name);
      plot_both("yield", y.str());
      // The 0-degree yield against the beam energy, for each branch listed at 0 degrees.
      std::vector<std::pair<const Cell*, const Cell*>> branch[2];
      std::vector<double> xv, yv;
      const auto acol = static_cast<std::size_t>(t.col("angle_lab_deg"));
      const auto ycol = static_cast<std::size_t>(t.col("yield_n_per_sr_pC"));
      const auto ecol = static_cast<std::size_t>(t.col("energy_MeV"));
      for (const Curve& c : curves)
        for (const Row* row : c.rows)
          if (!row->cells[acol].empty() && row->cells[acol].value == 0) {
            branch[c.low ? 1 : 0].push_back({&row->cells[ecol], &row->cells[ycol]});
            xv.push_back(row->cells[ecol].value);
            // A row without a yield stays in the point list, where it is written as NaN, but has
            // no say in the choice of axis.
            if (!row->cells[ycol].empty()) yv.push_back(row->cells[ycol].value);
          }
      // One point makes no curve, so at least two energies on the high branch are needed. The low
      // branch is drawn only as an addition to it.
      if (branch[0].size() > 1) {
        write_points(d / "plot-yield0.dat", branch[0]);
        std::ostringstream z;
        z << "set xlabel 'beam energy (MeV)'\nset ylabel 'yield at 0 deg (neutrons/(sr pC))'\n"
          << (branch[1].empty() ? "unset key\n" : "set key below\n") << axes(log_axis(xv), log_axis(yv))
          << "plot 'plot-yield0.dat' using 1:2 with linespoints title 'high-energy branch'";
        if (branch[1].size() > 0) {
          write_points(d / "plot-yield0-low.dat", branch[1]);
          z << ", 'plot-yield0-low.dat' using 1:2 with linespoints dt 2 title 'low-energy branch'";
        }
        plot_both("yield_0deg", z.str() + "\n");
      }
    }
    const Table& et = r.energies;
    // With a single energy there is nothing to plot against, so this plot is left out.
    if (et.rows.size() > 1) {
      std::vector<std::pair<const Cell*, const Cell*>> points;
      std::vector<double> xv, yv;
      for (const Row& row : et.rows) {
        const Cell& e = row.cells[static_cast<std::size_t>(et.col("energy_MeV"))];
        const Cell& x = row.cells[static_cast<std::size_t>(et.col("xs_int_mb"))];
        points.push_back({&e, &x});
        xv.push_back(e.value);
        if (!x.empty()) yv.push_back(x.value);
      }
      write_points(d / "plot-energies.dat", points);
      std::ostringstream ix;
      ix << "set xlabel '" << (recip ? "neutron" : "projectile") << " energy (MeV)'\n"
         << "set ylabel 'integrated cross section (mb)'\nunset key\n"
         << axes(log_axis(xv), log_axis(yv))
         << "plot 'plot-energies.dat' using 1:2 with linespoints title 'integrated cross section'\n";
      plot_both("xs_int", ix.str());
    }
  }
  return run_gnuplot(gnuplot, dir, gp.str(), images, seconds, error);
}

}  // namespace nsrun
