#pragma once
// What nsrun makes of a run's results: CSV and JSON tables and plots drawn by gnuplot (the
// transport-code sources: source.h).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "nsrun/listing.h"

namespace nsrun {

// results.csv and energies.csv; returns the file names written.
std::vector<std::string> write_csv(const std::string& dir, const Results& r);
// results.json with the tables and the run record.
std::vector<std::string> write_json(const std::string& dir, const Results& r,
                                    const nlohmann::json& record);

// A trapezoid integral of a group-wise spectrum: each group on its own.
double spectrum_integral(const Results& r);

// A number for the plot data and the sources' text: ten significant digits (%.10g), and the
// normalisation's six significant digits (%.5E).
std::string fmt_g(double v);
std::string sci5(double v);

// A text inside a single-quoted gnuplot string: quotes doubled, control characters dropped.
std::string gp_quote(const std::string& s);

// gnuplot's path on PATH; empty, with `error` saying how to install it, when there is none.
std::string find_gnuplot(std::string& error);

// Runs `gnuplot` (started directly, no shell) on `script`, written to plot.gp in the run
// directory, within `seconds`; returns those of `images` it made. `error` is set when gnuplot
// fails or is stopped at the time bound.
std::vector<std::string> run_gnuplot(const std::string& gnuplot, const std::string& dir,
                                     const std::string& script,
                                     const std::vector<std::string>& images, double seconds,
                                     std::string& error);

// The plots; gnuplot is started directly (no shell) in the run directory with a script file
// written there. Returns the images written; `error` is set when gnuplot is missing or fails.
// contspec's plot draws `joined`, the spectrum with both groups, where it is given.
std::vector<std::string> write_plots(const std::string& dir, Prog prog, const Results& r,
                                     const std::vector<std::pair<double, double>>& joined,
                                     const std::string& title, double seconds,
                                     std::string& error);

}  // namespace nsrun
