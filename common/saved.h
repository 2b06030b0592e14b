#pragma once
// The values procedures keep from one call to the next, one small record per procedure, and the
// files open during a run. Like the records of common/records.h they exist once per process and
// start at their initial values below; reset_state() brings them and the records back to the
// program start (for tests, each of which starts from a clean state). What is kept only to go
// faster is in common/caches.h.
#include <fstream>
#include <sstream>
#include <vector>

#include "common/array1.h"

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

struct Saved {
  RelkinSaved relkin;
  AllcalSaved allcal;
  LcalSaved lcal;
  LegintSaved legint;
  EninpoSaved eninpo;
  OutputSaved output;
  WhispcSaved whispc;
};

extern Saved saved;

// The files written during the energy dialogue.
extern std::ofstream listing;  // "for002.dat"
extern std::ofstream scratch;  // "for001.dat" (contspec)
