// The program identity of one test or benchmark executable, named by SUITE_PROGRAM_IDENTITY
// when it is compiled (tests/CMakeLists.txt, bench/CMakeLists.txt).
#include "common/program.h"

const suite::Program suite::program = suite::Program::SUITE_PROGRAM_IDENTITY;
