// Typed answers turned into at most two numbers. Every expected value below is worked out by
// hand from the answer rules: a 12-character window, the first comma as the only separator, a
// field with a point read as a real (integer form 0), any other field read as an integer from
// its first nine characters up to its first embedded blank (both forms).
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "capture.h"
#include "common/ndeflt.h"

using namespace suite;

namespace {

struct Answer {
  double val1 = -99, val2 = -99;
  int ival1 = -99, iblank = -99, ival2 = -99;
};

const std::string kError = "  Input ERROR, repeat input! \n";

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(RunNdeflt, AnswerTable) {
  struct Case {
    const char* typed;  // lines typed; every line before the last is a refused answer
    double val1;
    int ival1, iblank;
    double val2;
    int ival2;
  } cases[] = {
      {"3,5\n", 3.0, 3, 0, 5.0, 5},
      {"1.5,2\n", 1.5, 0, 0, 2.0, 2},
      {",5\n", 0, 0, 0, 5.0, 5},
      {"5,\n", 5.0, 5, 0, 0, 0},
      {"-7\n", -7.0, -7, 0, 0, 0},
      {"-.5\n", -0.5, 0, 0, 0, 0},
      {"3 5\n", 3.0, 3, 0, 0, 0},          // digits after an embedded blank are dropped
      {"1.E3\n", 1000.0, 0, 0, 0, 0},
      {"2.0\n", 2.0, 0, 0, 0, 0},          // typed with a point: no integer form
      {"7,1.5\n", 7.0, 7, 0, 1.5, 0},
      {" 5\n", 5.0, 5, 0, 0, 0},           // one leading blank is harmless
      {"3,  5\n", 3.0, 3, 0, 0, 0},        // field 2 starts with two blanks: integer part blank
      {",\n", 0, 0, 0, 0, 0},              // not blank, but nothing to read
      {"\n", 0, 0, 1, 0, 0},
      {"      \n", 0, 0, 1, 0, 0},
      {"3,5\r\n", 3.0, 3, 0, 5.0, 5},      // a CRLF line end is not data
      // Over-long lines are cut after the 12th character.
      {"            5\n", 0, 0, 1, 0, 0},  // the 5 is the 13th character
      {"1.5,2       99\n", 1.5, 0, 0, 2.0, 2},
      {"1234567890123\n", 123456789.0, 123456789, 0, 0, 0},  // first nine digits
      // Refused answers, each followed by a fresh read.
      {"abc\n4\n", 4.0, 4, 0, 0, 0},
      {"+-3\n1,2\n", 1.0, 1, 0, 2.0, 2},
      {"1.2.3\n\n", 0, 0, 1, 0, 0},
      {"3,x\n,\n", 0, 0, 0, 0, 0},         // nothing of a refused answer survives
      {"5x\n2.5x\n1e3\n6\n", 6.0, 6, 0, 0, 0},  // an exponent needs a point to be a real
      {"- 5\n-5\n", -5.0, -5, 0, 0, 0},    // a sign alone before the blank is refused
      {"3,4,5\n3,4\n", 3.0, 3, 0, 4.0, 4}, // a third number is refused, not cut off
      {"1.E999\n8\n", 8.0, 8, 0, 0, 0},    // no infinite values
      // A tab is not a blank: refused wherever it stands in the window.
      {"3\t5\n35\n", 35.0, 35, 0, 0, 0},
      {"1.\t5\n1.5\n", 1.5, 0, 0, 0, 0},
      {"3,\t5\n3,5\n", 3.0, 3, 0, 5.0, 5},
      {"\t\n\n", 0, 0, 1, 0, 0},
      {"7          \t\n7\n", 7.0, 7, 0, 0, 0},  // the tab is the 12th character
      {"7           \t\n", 7.0, 7, 0, 0, 0},    // the 13th: cut off before it is seen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed: ") + c.typed);
    KeyboardFeed keys(c.typed);
    ScreenCapture screen;
    Answer a;
    ndeflt(a.val1, a.ival1, a.iblank, a.val2, a.ival2);
    EXPECT_EQ(a.val1, c.val1);
    EXPECT_EQ(a.ival1, c.ival1);
    EXPECT_EQ(a.iblank, c.iblank);
    EXPECT_EQ(a.val2, c.val2);
    EXPECT_EQ(a.ival2, c.ival2);
    std::size_t refused = count_of(c.typed, "\n") - 1;
    EXPECT_EQ(screen.str(), [&] {
      std::string s;
      for (std::size_t k = 0; k < refused; ++k) s += kError;
      return s;
    }());
    // The accepted line was the last one typed: nothing more was read.
    std::string rest;
    EXPECT_FALSE(std::getline(std::cin, rest));
  }
}

TEST(RunNdefltDeathTest, EndOfInputEndsTheRun) {
  // At the prompt, and after a refused answer: the run ends, it never repeats the message.
  for (const char* typed : {"", "abc\n"}) {
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          KeyboardFeed keys(typed);
          Answer a;
          ndeflt(a.val1, a.ival1, a.iblank, a.val2, a.ival2);
        },
        ::testing::ExitedWithCode(3), "End of keyboard input");
  }
}
