// contspec: entry point. Defines the program identity, sets the run-mode flags, runs the main loop,
// then the post-processing of the spectrum library (linked into contspec alone).
#include "common/program.h"
#include "run/run.h"
#include "spectrum/spectrum.h"

using namespace suite;

const Program suite::program = Program::contspec;

int main() {
  const int irecip = 0;  // 1: reciprocal-reaction program
  const int iwhite = 1;  // 1: continuous-spectrum program
  int iinv = 0, idbl = 0;
  mainpg(irecip, iwhite, iinv, idbl);
  whiend(iinv, idbl);  // the spectra of the scratch file, the average energy, the end
}
