#pragma once
// The program identity of a test executable is fixed when it is linked: each suite_tests_<program>
// defines `program` once (tests/program_identity.cpp). A test written for some of the programs
// starts with ONLY_FOR(...) and is skipped in the executables of the others; a test that is
// about no program in particular names monoprod, the identity the library has without a main.
#include <gtest/gtest.h>

#include <initializer_list>

#include "common/program.h"

namespace suite {

inline bool runs_as_one_of(std::initializer_list<Program> programs) {
  for (Program p : programs)
    if (p == program) return true;
  return false;
}

#define ONLY_FOR(...) \
  if (!runs_as_one_of({__VA_ARGS__})) GTEST_SKIP() << "written for another program"

}  // namespace suite
