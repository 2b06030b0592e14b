// monoprev: entry point. Defines the program identity, sets the run-mode flags, then runs the main loop.
#include "common/program.h"
#include "run/run.h"

using namespace suite;

const Program suite::program = Program::monoprev;

int main() {
  const int irecip = 0;  // 1: reciprocal-reaction program
  const int iwhite = 0;  // 1: continuous-spectrum program
  int iinv = 0, idbl = 0;
  mainpg(irecip, iwhite, iinv, idbl);  // ends the run itself
}
