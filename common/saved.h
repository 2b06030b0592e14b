#pragma once
// The values procedures keep from one call to the next, one small record per procedure, and the
// files open during a run. Like the records of common/records.h they exist once per process and
// start at their initial values below; reset_state() brings them and the records back to the
// program start (for tests, each of which starts from a clean state).
#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/array1.h"
#include "common/recordfile.h"

// relkin: the energies of its last call and its two report counters.
struct RelkinSaved {
  double e0 = 0;        // projectile energy as passed, MeV
  double esc = 0;       // projectile energy at which the cross sections are taken, MeV
  int below_count = 0;  // below-threshold reports handed to belthr since the last energy above it
  int cone_count = 0;   // contspec: evaluations that reached the cone step in this run
};

// allcal: the result of the last angle dialogue and its frame, restored at every full evaluation.
struct AllcalSaved {
  double ang1s = 0;  // |first angle| as returned by the angle dialogue, deg
  int nangs = 1;     // number of angles as returned by the angle dialogue
  int icms = 1;      // copy of ausg.icm (1: centre-of-mass angles)
};

// lcal: what a preparation (mode 0) leaves for the evaluations that follow it.
struct LcalSaved {
  int npts = 0;    // rows loaded into int_.legtab
  int idleg = 0;   // where the energy lies in the table (readtb: 0 inside, 1 below, 2 above)
  int ifail = 0;   // 1 when the interpolation failed
  int nterm = 18;  // Legendre terms summed; all 18 before any successful preparation
};

// legint: the energies of the loaded rows; beyond the rows of the last call they keep older
// values, which only the stop diagnostic shows.
struct LegintSaved {
  Arr1<double, 11> ex;  // MeV
};

// eninpo: the series values, handed by reference to the series procedures. kgroup and nosetup
// survive an energy answer; the others are set again at the start of every answer.
struct EninpoSaved {
  double step = 0;    // energy step (MeV); with the count -2 the maximum energy
  double eabs = 0;    // |current energy|; the 0-degree neutron energy of a neutron series, MeV
  double yang1 = 0;   // yield at the first angle of the last full evaluation
  int nosetup = 0;    // 1: evaluate angle 1 only, without the angle set-up
  int iover = 0;      // set by the kinematics when the energy is out of reach
  int kstep = 0;      // evaluations that ran the angle set-up since the answer
  int iquiet = 1;     // 1: quiet evaluations (kinematics only)
  double dekev = 0;   // target thickness as projectile energy loss, keV
  double yfac = 0;    // yield factor, neutrons/(sr pC) per mb/sr
  int imode = 1;      // conversions per neutron energy: 2 for a thick target
  int inone = 0;      // contspec: no neutron at 0 degrees for the beam energy
  int itab = 0;       // tabulated-energy mode
  int kgroup = 0;     // low-energy-group marker of the angle dialogue
  int ineu = 0;       // 1: the series runs in 0-degree neutron energy
  int idone = 0;      // 1: the projectile series has ended
  int iloss = 0;      // series task of neueng, a SeriesTask of dialogue/dialogue.h (0: thin series)
  double etop = 0;    // last energy of the tabulated mode, MeV
};

// output: the count of contspec output calls in this run; the scratch header goes with the first.
struct OutputSaved {
  int white_calls = 0;
};

// The scratch results file read back as a sequential file: each record's start is kept so that
// the reader can step back over records already read.
struct ScratchReader {
  std::istringstream f;  // the file's bytes, read whole when it is opened
  std::vector<std::streampos> starts;
  int nread = 0;  // records read since the file was opened (for messages)
};

// whispc and pldtin: the scratch file being read, and the reference angle of all its passes
// (the angle of the first row of the table, deg).
struct WhispcSaved {
  ScratchReader reader;
  double angsav = 0;
};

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

// fndang: the first levels of midpoints of the CM-angle halving over an interval that comes back
// energy after energy (0 .. 180 degrees where there is no cone), in order: nodes[0] = lo,
// nodes[2^levels] = hi, every other node the midpoint (a + b) / 2 of its two neighbours one level
// up, as the halving computes it. Built once the same interval has been searched often enough.
struct HalvingSaved {
  double lo = 0, hi = 0;      // rad: the interval of the last searches
  long repeats = 0;           // searches in a row on that interval
  int levels = 0;             // levels held in nodes (0: none)
  std::vector<double> nodes;  // rad
  // sin and cos of the laboratory angles searched for, kept by angle (rad) in the slot its bits
  // hash to or one of the next few: the same angles come back at every energy.
  struct LabTrig {
    double th = std::numeric_limits<double>::quiet_NaN();  // none
    double sin = 0, cos = 0;
  };
  std::array<LabTrig, 512> lab_trig{};
};

struct Saved {
  RelkinSaved relkin;
  AllcalSaved allcal;
  LcalSaved lcal;
  LegintSaved legint;
  EninpoSaved eninpo;
  OutputSaved output;
  WhispcSaved whispc;
  LegtabCache legtab;
  HalvingSaved halving;
};

extern Saved saved;

// The files written during the energy dialogue.
extern suite::RecordFile listing;  // "for002.dat", written on a thread of its own
extern std::ofstream scratch;  // "for001.dat" (contspec)
