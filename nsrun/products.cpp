#include "nsrun/products.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/readback.h"
#include "nsrun/child.h"
#include "output/layouts.h"

using namespace suite;

namespace fs = std::filesystem;

namespace nsrun {

namespace {

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::string join(const std::vector<std::string>& v, const std::string& sep) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
  return s;
}

void write_table_csv(const fs::path& p, const Table& t) {
  std::ofstream out(p);
  std::vector<std::string> head = t.columns;
  head.push_back("notes");
  out << join(head, ",") << "\n";
  for (const Row& row : t.rows) {
    std::vector<std::string> f;
    for (const Cell& c : row.cells) f.push_back(csv_field(c.text));
    f.push_back(csv_field(join(row.notes, "; ")));
    out << join(f, ",") << "\n";
  }
}

nlohmann::json table_json(const Table& t) {
  nlohmann::json rows = nlohmann::json::array();
  for (const Row& row : t.rows) {
    nlohmann::json o = nlohmann::json::object();
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Cell& c = row.cells[i];
      const std::string& name = t.columns[i];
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

double value(const Row& row, const Table& t, const char* name) {
  return row.cells[static_cast<std::size_t>(t.col(name))].value;
}

// Spectrum points (energy, value) per group, in rising energy.
std::vector<std::vector<std::pair<double, double>>> groups_of(const Results& r) {
  const Table& t = r.results;
  std::vector<std::vector<std::pair<double, double>>> g(static_cast<std::size_t>(r.groups));
  const std::size_t n = r.groups == 2 ? t.rows.size() / 2 : t.rows.size();
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    if (r.groups == 2 && i >= 2 * n) break;  // an odd row belongs to neither group
    const std::size_t k = (r.groups == 2 && i >= n) ? 1 : 0;
    g[k].push_back({value(t.rows[i], t, "neutron_energy_MeV"),
                    value(t.rows[i], t, "spectrum_n_per_MeV_sr_uC")});
  }
  return g;
}

std::string fmt_g(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A text inside a single-quoted gnuplot string: quotes doubled, control characters dropped.
std::string gp_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + "'";
}

}  // namespace

std::vector<std::string> write_csv(const std::string& dir, const Results& r) {
  write_table_csv(fs::path(dir) / "results.csv", r.results);
  write_table_csv(fs::path(dir) / "energies.csv", r.energies);
  return {"results.csv", "energies.csv"};
}

std::vector<std::string> write_json(const std::string& dir, const Results& r,
                                    const nlohmann::json& record) {
  nlohmann::json j;
  j["run"] = record;
  j["reaction"] = r.reaction;
  j["results"] = table_json(r.results);
  j["energies"] = table_json(r.energies);
  if (!r.spectrum_file.empty()) {
    j["spectrum"] = {{"file", r.spectrum_file},
                     {"groups", r.groups},
                     {"beam_MeV", r.beam},
                     {"angle_deg", r.angle},
                     {"exit_energy_MeV", r.exit_energy},
                     {"integral_n_per_sr_uC", spectrum_integral(r)},
                     {"group_lines", r.group_lines}};
  }
  if (!r.yield_line.empty()) j["yield_line"] = r.yield_line;
  std::ofstream(fs::path(dir) / "results.json") << j.dump(2) << "\n";
  return {"results.json"};
}

double spectrum_integral(const Results& r) {
  double sum = 0;
  for (const auto& g : groups_of(r))
    for (std::size_t i = 1; i < g.size(); ++i)
      sum += 0.5 * (g[i].second + g[i - 1].second) * (g[i].first - g[i - 1].first);
  return sum;
}

std::vector<std::string> write_plots(const std::string& dir, Prog prog, const Results& r,
                                     const std::string& title, double seconds,
                                     std::string& error) {
  const std::string gnuplot = find_on_path("gnuplot");
  if (gnuplot.empty()) {
    error = "gnuplot was not found on PATH: install it (Debian: apt-get install gnuplot-nox) "
            "for --plot";
    return {};
  }
  const fs::path d(dir);
  std::ostringstream gp;
  gp << "set datafile separator whitespace\nset grid\nset key outside right\n";
  std::vector<std::string> images;
  const auto plot_both = [&](const std::string& name, const std::string& body) {
    for (const char* term : {"png", "svg"}) {
      const std::string file = name + "." + term;
      gp << (std::string(term) == "png" ? "set terminal pngcairo size 960,640\n"
                                        : "set terminal svg size 960,640\n");
      gp << "set output " << gp_quote(file) << "\n" << body << "set output\n";
      images.push_back(file);
    }
  };
  if (prog == Prog::contspec) {
    std::ofstream data(d / "plot-spectrum.dat");
    for (const auto& g : groups_of(r)) {
      for (const auto& [e, v] : g) data << fmt_g(e) << " " << fmt_g(v) << "\n";
      data << "\n\n";
    }
    std::ofstream avg(d / "plot-averages.dat");
    for (const std::string& l : r.group_lines) {
      std::vector<BackField> f;
      if ((read_back(l, layouts::kSpcLow, f) || read_back(l, layouts::kSpcHigh, f)) &&
          f.size() == 2)
        avg << fmt_g(f[0].value) << " " << fmt_g(f[1].value) << "\n";
    }
    std::ostringstream body;
    body << "set title " << gp_quote(title) << "\n"
         << "set xlabel 'neutron energy (MeV)'\nset ylabel 'spectrum (neutrons/(MeV sr uC))'\n"
         << "plot 'plot-spectrum.dat' using 1:2 with linespoints title 'spectrum', "
         << "'plot-averages.dat' using 1:2 with points pointtype 7 pointsize 2 "
         << "title 'group averages'\n";
    plot_both("spectrum", body.str());
  } else {
    const Table& t = r.results;
    const bool recip = prog == Prog::recipx;
    // One block per energy and branch.
    std::vector<std::pair<std::string, std::string>> blocks;  // (energy text, branch)
    std::map<std::pair<std::string, std::string>, std::vector<const Row*>> rows;
    const auto ecol = static_cast<std::size_t>(t.col("energy_MeV"));
    const auto bcol = static_cast<std::size_t>(t.col("branch"));
    for (const Row& row : t.rows) {
      const auto key = std::make_pair(row.cells[ecol].text, row.cells[bcol].text);
      if (!rows.count(key)) blocks.push_back(key);
      rows[key].push_back(&row);
    }
    const char* ename = recip ? "particle_energy_MeV" : "neutron_energy_MeV";
    std::ofstream data(d / "plot-angles.dat");
    data << "# angle_lab_deg xs_lab_mb_sr " << ename << "\n";
    for (const auto& key : blocks) {
      for (const Row* row : rows[key]) {
        const Cell& a = row->cells[static_cast<std::size_t>(t.col("angle_lab_deg"))];
        const Cell& x = row->cells[static_cast<std::size_t>(t.col("xs_lab_mb_sr"))];
        const Cell& e = row->cells[static_cast<std::size_t>(t.col(ename))];
        data << a.text << " " << (x.empty() ? "NaN" : x.text) << " "
             << (e.empty() ? "NaN" : e.text) << "\n";
      }
      data << "\n\n";
    }
    const auto curves = [&](int column) {
      std::ostringstream p;
      p << "plot ";
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        p << (b ? ", " : "") << "'plot-angles.dat' index " << b << " using 1:" << column
          << " with linespoints title " << gp_quote(blocks[b].first + " MeV, " + blocks[b].second);
      }
      return p.str() + "\n";
    };
    std::ostringstream xs, en;
    xs << "set title " << gp_quote(title) << "\nset xlabel 'laboratory angle (deg)'\n"
       << "set ylabel 'laboratory cross section (mb/sr)'\n" << curves(2);
    en << "set title " << gp_quote(title) << "\nset xlabel 'laboratory angle (deg)'\n"
       << "set ylabel '" << (recip ? "particle" : "neutron") << " energy (MeV)'\n" << curves(3);
    plot_both("xs_lab", xs.str());
    plot_both(recip ? "particle_energy" : "neutron_energy", en.str());
    const Table& et = r.energies;
    if (et.rows.size() > 1) {
      std::ofstream edata(d / "plot-energies.dat");
      for (const Row& row : et.rows) {
        const Cell& e = row.cells[static_cast<std::size_t>(et.col("energy_MeV"))];
        const Cell& x = row.cells[static_cast<std::size_t>(et.col("xs_int_mb"))];
        edata << e.text << " " << (x.empty() ? "NaN" : x.text) << "\n";
      }
      std::ostringstream ix;
      ix << "set title " << gp_quote(title) << "\nset xlabel '"
         << (recip ? "neutron" : "projectile") << " energy (MeV)'\n"
         << "set ylabel 'integrated cross section (mb)'\n"
         << "plot 'plot-energies.dat' using 1:2 with linespoints title 'integrated cross section'\n";
      plot_both("xs_int", ix.str());
    }
  }
  std::ofstream(d / "plot.gp") << gp.str();
  const ChildResult res =
      run_child({gnuplot, "plot.gp"}, dir, seconds, [](const std::string&) { return Reply{}; });
  if (!res.start_error.empty() || res.status != 0 || res.timed_out) {
    error = "gnuplot failed (" + (res.start_error.empty() ? "exit status " + std::to_string(res.status)
                                                         : res.start_error) +
            "): " + res.screen;
    return {};
  }
  std::vector<std::string> made;
  for (const auto& f : images)
    if (fs::exists(d / f)) made.push_back(f);
  return made;
}

}  // namespace nsrun
