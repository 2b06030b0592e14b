#pragma once
// Source terms for transport codes: the spectrum of each computed angle as one polar bin about
// the beam axis (+z), normalised to the beam charge, written for OpenMC (settings.xml,
// source.py), MCNP (source.sdef) and Geant4's General Particle Source (source.mac); and the
// `nsrun source` command that runs contspec at every angle side by side.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "nsrun/dialogue.h"
#include "nsrun/listing.h"
#include "nsrun/spectra.h"
#include "nsrun/tables.h"

namespace nsrun {

// One polar bin: the angle computed, its edges, and what the source emits into it.
struct AngleBin {
  double angle = 0;          // laboratory angle of the spectrum, deg
  double lo = 0, hi = 0;     // bin edges, deg, lo < hi
  Spectrum spectrum;         // neutrons/(MeV sr uC) at `angle`
  double yield = 0;          // its integral, neutrons/(sr uC)
  double mean = 0;           // its mean energy, MeV
  double strength = 0;       // neutrons per uC into the bin: yield times the bin's solid angle
  std::string note;          // why the bin is empty, or ""
};

// Edges halfway between neighbouring angles (sorted, rising); the outer edges half a spacing
// beyond the first and last angle, within 0..180 (one angle alone: half a degree each way).
// Sets lo, hi and strength.
void set_bins(std::vector<AngleBin>& bins);

struct SourceText {
  std::string version, reaction, made_by, record;  // for the comments
  double beam = 0;                                 // MeV
  std::string normalisation;                       // how the strengths are meant
};

// Writes the files of `kinds` (mcnp, openmc, geant4); returns their names.
std::vector<std::string> write_source_files(const std::string& dir,
                                            const std::vector<AngleBin>& bins,
                                            const std::vector<std::string>& kinds,
                                            const SourceText& text);

// An angle that leaves the emission cone within a step or two of the series: contspec finds
// too few points for a spectrum and stops ("Consecutive neutron energies are equal", "Zero
// neutron energy"); the angle's spectrum holds next to nothing.
bool leaves_cone_at_once(const std::string& failure, const std::vector<std::string>& notes);
inline constexpr char kLeavesCone[] =
    "the angle leaves the emission cone within a step of the series: too few points for a "
    "spectrum";

// The points of one group of a contspec spectrum ("low" or "high").
Spectrum group_points(const Results& r, const std::string& group);

// The low-energy group of a beam that slows into the double-valued range from above: contspec
// run again in `dir`, from just inside the range down to `end_beam`, at `angle`.
struct LowGroupRun {
  bool ran = false;
  double beam = 0;            // its start, MeV
  int steps = 0;
  Spectrum low;               // its low-energy group (empty: none at this angle)
  std::string failure;        // non-empty when the run failed
  std::vector<std::string> notes;
};
LowGroupRun run_low_group(const std::string& program, const std::string& dir,
                          const Reaction& r, const std::string& data_dir,
                          const std::vector<std::string>& files, double spacing,
                          const std::string& angle_answer, double end_beam, bool to_the_end,
                          double seconds);

// A thick-target series: the steps that take the beam from its energy to the end it can reach.
struct ThickSeries {
  bool on = false;
  int steps = 0;
  double end = 0;         // beam energy of the end, MeV
  bool one_more = false;  // the program ends the series itself, at the threshold
};
// Sets the spacing answer of `plan`; a UsageError when the series needs more than 499 steps.
ThickSeries thick_series(const Reaction& r, double beam, double spacing, Plan& plan);

// The one spectrum of a contspec run (spectrum.csv in `run_dir`): its own groups, and the
// low-energy group of a double-valued range the beam slowed into, from a second run in
// low-group/. Adds the series and the second run to `record`; `why` is set when it fails.
Spectrum both_groups(const Reaction& r, double angle, bool cm, double spacing,
                     const ThickSeries& thick, const std::vector<std::string>& series_end,
                     const std::string& program, const std::string& run_dir,
                     const std::string& data_dir, double seconds, const Results& results,
                     nlohmann::json& record, std::string& why);

// `nsrun source`: everything of the command line but the run directory and the data, which
// the caller has found and checked.
struct SourceRequest {
  int id = 0;
  double beam = 0, spacing = 0;
  bool thick = false;
  int steps = 0;
  std::vector<double> angles;  // deg, distinct, within 0..180
  std::vector<std::string> kinds, formats;
  bool plot = false;
  int jobs = 1;
  double current_uA = 0;       // 0: not given
  std::string beam_text, spacing_text, timeout;
};
// Runs it in `run_dir` and completes `record` (run.json); returns the exit status.
int run_source(const SourceRequest& q, const Reaction& r, const std::string& data_dir,
               const std::string& run_dir, const std::string& self, nlohmann::json& record,
               bool quiet);

}  // namespace nsrun
