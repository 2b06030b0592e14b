#pragma once
// Tests written for some of the programs. The program identity of a test executable is fixed
// when it is linked: each suite_tests_<program> defines `program` once
// (tests/program_identity.cpp). A file of such tests includes this header and declares each of
// its tests with the programs it is for,
//   TEST_FOR(Suite, Name, Program::monoprod, Program::recipx) { ... }
//   TEST_F_FOR(Fixture, Name, Program::contspec) { ... }
// and the test is registered in the executables of those programs only: it runs once for each
// program it names, and the others do not list it. A parameterized suite takes its cases for the
// program at hand with for_this_program (and allows an executable without cases).
// tests/CMakeLists.txt links every test file that includes this header into the four program
// test executables, every other test file into monoprod's alone.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

#include "common/program.h"

namespace suite {

inline bool runs_as_one_of(std::initializer_list<Program> programs) {
  for (Program p : programs)
    if (p == program) return true;
  return false;
}

// Test Suite.Name of this file and line registered where the executable is one of the programs;
// make() makes the test. (The identity is a constant, set before any test is registered.)
template <class Make>
bool register_for(std::initializer_list<Program> programs, const char* suite_name,
                  const char* test_name, const char* file, int line, Make make) {
  if (!runs_as_one_of(programs)) return false;
  ::testing::RegisterTest(suite_name, test_name, nullptr, nullptr, file, line, make);
  return true;
}

// The cases for this executable's program: those whose member p (or prog) is `program`.
template <class Case>
std::vector<Case> for_this_program(const std::vector<Case>& cases) {
  std::vector<Case> mine;
  for (const Case& c : cases) {
    if constexpr (requires { c.p; }) {
      if (c.p == program) mine.push_back(c);
    } else {
      if (c.prog == program) mine.push_back(c);
    }
  }
  return mine;
}

// All the cases where this executable is one of the programs, else none.
template <class Cases>
auto cases_for(std::initializer_list<Program> programs, const Cases& cases) {
  std::vector<std::decay_t<decltype(*std::begin(cases))>> mine;
  if (runs_as_one_of(programs)) mine.assign(std::begin(cases), std::end(cases));
  return mine;
}

}  // namespace suite

#define SUITE_TEST_FOR_(fixture, suite_name, test_name, ...)                               \
  class suite_name##_##test_name##_Test : public fixture {                                \
   public:                                                                                \
    void TestBody() override;                                                             \
  };                                                                                      \
  [[maybe_unused]] static const bool suite_name##_##test_name##_registered =              \
      ::suite::register_for({__VA_ARGS__}, #suite_name, #test_name, __FILE__, __LINE__,   \
                            []() -> fixture* { return new suite_name##_##test_name##_Test; }); \
  void suite_name##_##test_name##_Test::TestBody()

#define TEST_FOR(suite_name, test_name, ...) \
  SUITE_TEST_FOR_(::testing::Test, suite_name, test_name, __VA_ARGS__)
#define TEST_F_FOR(fixture, test_name, ...) \
  SUITE_TEST_FOR_(fixture, fixture, test_name, __VA_ARGS__)
