// The program identity of a fuzz target, given when it is built.
#include "common/program.h"

const suite::Program suite::program = suite::Program::SUITE_FUZZ_PROGRAM;
