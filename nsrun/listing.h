#pragma once
// The results of a run as tables, read back from the listing file (and the spectrum file
// of contspec) through the layouts they were written with. A cell keeps the number exactly as
// printed; a field of asterisks becomes an empty cell with a note.
#include <string>
#include <vector>

#include "nsrun/dialogue.h"

namespace nsrun {

struct Cell {
  std::string text;  // as printed, blanks removed; empty for asterisks or no value
  double value = 0;
  bool stars = false;
  bool empty() const { return text.empty(); }
};

struct Row {
  std::vector<Cell> cells;  // one per column
  std::vector<std::string> notes;
};

struct Table {
  std::vector<std::string> columns;  // names with units
  std::vector<Row> rows;
  int col(const std::string& name) const;  // index of a column, -1 when absent
};

struct Results {
  std::string reaction;  // reaction text of the listing
  Table results;         // one row per listed angle line and branch (contspec: the spectrum)
  Table energies;        // one row per energy
  // contspec spectrum file.
  std::string spectrum_file;
  int groups = 1;             // neutron groups of the spectrum
  double beam = 0, angle = 0, exit_energy = 0;
  std::string yield_line;     // the printed "YIELD ... integrated over neutron energies" line
  double yield_per_pc = 0;    // its value, n/(sr pC)
  std::vector<std::string> group_lines;  // the group-average lines of the spectrum file
  // contspec series: energies evaluated, the beam energy of the last one, and the printed
  // "abs. TOTAL neutron output" (n/pC; 0 when not printed).
  int steps = 0;
  double last_beam = 0;
  double total_per_pc = 0;
};

// A layout problem: the file holds a line no known layout writes.
struct ListingError {
  std::string message;
};

Results read_results(Prog prog, const std::string& dir, bool yields,
                     const std::string& spectrum_file);

}  // namespace nsrun
