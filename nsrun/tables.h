#pragma once
// The data directory as nsrun sees it: where it is, the reactions of its setup tables with
// their masses, thresholds and table ranges, and what every file is and where it comes from.
#include <optional>
#include <string>
#include <vector>

namespace nsrun {

// A failure of the data: nsrun ends with exit status 2 and this message.
struct DataError {
  std::string message;
};

// One reaction block of a setup table, with what nsrun derives from the other tables.
struct Reaction {
  std::string setup;        // "setyie.tab" or "setrec.tab"
  int id = 0;
  std::string text;         // reaction text of the ID line (A36, trailing blanks removed)
  std::string legfile;      // Legendre table
  std::string elfile;       // stopping-power table
  int iap = 0, iat = 0, izp = 0, izt = 0;
  double ex_res = 0;        // excitation energy of the residual nucleus, MeV
  bool masses = false;      // all four rest energies found in mass.tab
  double m[4] = {0, 0, 0, 0};  // rest energies, MeV: projectile, target, neutron, residual
  double q = 0;             // Q-value of the reaction the program computes, MeV
  double threshold = 0;     // lowest energy of the program's energy answer, MeV (0: none)
  bool range = false;       // table range known
  double lo = 0, hi = 0;    // table range in the energy of the program's energy answer, MeV
  std::string range_problem;  // why the range is not known: the Legendre table is missing or
                              // its first line gives no rising range (empty when known or
                              // when the masses are not)
  bool recip() const { return setup == "setrec.tab"; }
};

// The directory with the tables: --data, else NSRUN_DATA, else the installed tables, else the
// current directory when it holds the setup table. A directory given that does not exist, or
// does not hold the setup table, is a DataError naming it and how it was given.
struct DataDir {
  std::string path;
  std::string how;  // "--data", "NSRUN_DATA", "installed", "current directory"
  std::string why;  // the same in words, for the screen and the run record
};
DataDir find_data(const std::optional<std::string>& option, const std::string& setup,
                  const std::string& exe_dir);

// Every reaction of one setup table (empty when the table is not there); DataError when the
// table or the mass table is damaged.
std::vector<Reaction> read_reactions(const std::string& dir, const std::string& setup);

// The data files a run of this reaction reads.
std::vector<std::string> files_used(const Reaction& r);

// Where a data file comes from: the source named in its header, else data/README.md's table.
std::string file_source(const std::string& dir, const std::string& name);

// SHA-256 of a file as 64 lower-case hex digits; DataError when it cannot be read.
std::string sha256_file(const std::string& path);

}  // namespace nsrun
