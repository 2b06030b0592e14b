#pragma once
// The answers nsrun types for the options given, and how it reads the program's screen: each
// known prompt gets its answer when it appears; any refusal or error text of the programs ends
// the keyboard at once, so that a refused answer is never followed by answers meant for
// another question.
#include <string>
#include <vector>

#include "nsrun/child.h"

namespace nsrun {

enum class Prog { monoprod, monoprev, recipx, contspec };
const char* prog_name(Prog p);

struct EnergyAnswer {
  std::string energy;  // the energy answer as typed
  std::string step;    // the step-dialogue answer ("" for a single energy)
};

struct Plan {
  Prog prog = Prog::monoprod;
  std::string id;                      // the ID answer (negative for yields)
  std::vector<EnergyAnswer> energies;  // one per energy answer
  // Angle dialogue of monoprod, monoprev and recipx.
  bool cm = false;
  std::vector<std::string> angles;     // a typed list, or
  int range_count = 0;                 // a range of this many angles over range_text
  std::string range_text;              // "FROM,TO"
  bool low_group = false;              // answer the low-energy-group option with 1
  // contspec.
  std::string spacing;                 // "DE,K"
  std::string angle;                   // the one angle
};

// Follows one run's screen and answers it.
class Driver {
 public:
  explicit Driver(const Plan& plan) : plan_(plan) {}
  Reply on_line(const std::string& line);

  // The first refusal, error or stop text the program wrote (empty when none).
  const std::string& failure() const { return failure_; }
  // Every energy answer was given and the program ended its dialogue normally.
  bool finished() const { return energies_done_ && stopped_; }
  bool commented() const { return commented_; }
  const std::vector<std::string>& spectrum_files() const { return spectrum_files_; }
  // Warnings the program wrote that do not make the run fail.
  const std::vector<std::string>& notes() const { return notes_; }
  // The lines with which a contspec series ended at an energy the beam cannot reach.
  const std::vector<std::string>& series_end() const { return ended_; }
  // The program asked whether to add the low-energy group.
  bool low_group_offered() const { return low_group_offered_; }

 private:
  Reply fail(const std::string& line);
  const Plan& plan_;
  std::size_t next_energy_ = 0;
  bool energies_done_ = false;
  bool stopped_ = false;
  bool commented_ = false;
  bool id_given_ = false;
  bool low_group_offered_ = false;
  int spacing_asked_ = 0;
  std::string failure_;
  std::vector<std::string> spectrum_files_;
  std::vector<std::string> notes_;
  std::vector<std::string> ended_;
};

}  // namespace nsrun
