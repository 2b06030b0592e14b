#pragma once
// Helpers for tests of runs that end through the input/output error report (the screen goes
// to stderr, where the death test reads it) and of the table checks that lead to it.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

#include "capture.h"

namespace suite {

// A table check (legchk, elschk) on a file of the given text in a temporary directory.
inline void check_table(void (*check)(const std::string&), const std::string& name,
                        const std::string& text) {
  TempDir dir;
  dir.write(name, text);
  check(name);
}

// f() must end the run with exit status 2 and a screen text matching the regular expression.
inline void expect_io_error(const std::function<void()>& f, const std::string& message) {
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        f();
      },
      ::testing::ExitedWithCode(2), message);
}

}  // namespace suite
