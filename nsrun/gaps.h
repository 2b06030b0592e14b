#pragma once
// What a run did not give, said in its tables: requested angles without neutrons (beyond the
// emission cone), double-valued energies of which only one branch was computed, and the energy
// each row was asked for beside the text the listing printed for it.
#include <string>
#include <vector>

#include "nsrun/listing.h"

namespace nsrun {

// What the command line asked for.
struct Asked {
  std::vector<double> energies;  // the energies typed or generated, MeV, in the order asked
  bool neutron = false;          // they are 0-degree neutron energies (--neutron-energy)
  std::vector<double> angles;    // the angles asked for, deg
  bool cm = false;               // centre-of-mass angles
  bool angle_range = false;      // the angles were given as a range (--angle-range)
  bool low_group = false;        // --low-group
};

// Adds a row with empty values and a note for every requested laboratory angle the listing has
// no line for at an energy, and a note to each energy of which only the high-energy branch was
// computed where the cross sections are double valued. `screen` is the program's screen text
// (it states the emission cone). Returns the notes for the run record.
std::vector<std::string> mark_gaps(Prog prog, const Asked& asked, const std::string& screen,
                                   Results& r);

// Adds the column energy_requested_MeV (neutron_energy_requested_MeV for 0-degree neutron
// energies) to both tables: the energy as asked, in full, where energy_MeV is the listing's text.
void add_requested(const Asked& asked, Results& r);

}  // namespace nsrun
