// recipx: entry point. Sets the program identity and the run-mode flags, then runs the main loop.
#include "common/program.h"
#include "run/run.h"

int main() {
  program = Program::recipx;
  const int irecip = 1;  // 1: reciprocal-reaction program
  const int iwhite = 0;  // 1: continuous-spectrum program
  int iinv = 0, idbl = 0;
  mainpg(irecip, iwhite, iinv, idbl);  // ends the run itself
}
