#pragma once
// What the procedures keep only to go faster: dropping it changes no result. Like the saved values
// of common/saved.h it exists once per process, and reset_state() empties it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// readtb: the records of the Legendre table file as last read. While the file keeps its size and
// modification time its records are served from here, each row parsed once. A copy read within a
// moment of the file's modification time is not trusted (settled false) and read again.
struct LegtabCache {
  // The file read, by device and inode, and its size and modification time (ns since 1970).
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = -1;
  std::int64_t mtime = 0;
  bool settled = false;              // mtime was well before the reading
  std::vector<std::string> records;  // the records, without line ends
  // Per record: 0 not yet read as ten numbers, 1 read into values, -1 not ten numbers.
  std::vector<signed char> parsed;
  std::vector<std::array<double, 10>> values;
  // The energies of the rows 1, 2, ... up to the first row that is not two records of ten
  // numbers (or the end), once asked for; whether they never decrease.
  bool indexed = false;
  std::vector<double> row_energy;
  bool ascending = true;
};

struct Caches {
  LegtabCache legtab;
};

extern Caches caches;
