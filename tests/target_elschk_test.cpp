// The check of a whole stopping-power table at the reaction choice: the list-directed forms
// elsinp reads pass, and a refusal names the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "io_error_death.h"
#include "target/target.h"

using namespace suite;

namespace {

void check_file(const std::string& text) { check_table(elschk, "t.stp", text); }

}  // namespace

TEST(TargetElschk, FormsTheReaderAcceptsPass) {
  for (const std::string t : {
           "       3\n 0.1 1.0 10.0\n 100.0 50.0 10.0\n",
           "       3\n 0.1, 1.0 ,10.0\n 100.0, 50.0, 10.0,\n",           // commas beside blanks
           "       3\n 0.1\n 1.0\n 10.0\n\n 100.0 50.0\n 10.0\n",          // any number of lines
           "       3  points\n 0.1 1.0 10.0\n 1E2 5D1 10\n\nProtons in gas\n 2 MeV\n",  // title
           "       3\r\n 0.1 1.0 10.0\r\n 100.0 50.0 10.0 per atom\r\n",  // text after the last
       }) {
    SCOPED_TRACE(t);
    check_file(t);  // returns: no exit
  }
}

TEST(TargetElschkDeathTest, RefusalNamesFileLineAndFault) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"       3\n 0.1 1.0 10.0\n 100.0 5,0 10.0\n", "line 3: '5,0' is not one number \\(a decimal comma\\?\\)"},
      {"       3\n 0.1,1.0 10.0\n 100.0 50.0 10.0\n", "line 2: '0.1,1.0' is not one number"},
      {"       1\n 0.1\n 100.0\n", "line 1: count of points 1; it must be 2 to 100"},
      {"     101\n 0.1\n", "line 1: count of points 101; it must be 2 to 100"},
      {"     3 0\n", "line 1: count of points: columns 1-8 must hold one integer"},
      {"       2\n 0.1 1.0 10.0\n 100.0 50.0 10.0\n",
       "line 2: more numbers follow energy 2 on its line; the stopping powers start on the line after"},
      {"       3\n 1.0 0.1 10.0\n 100.0 50.0 10.0\n", "line 2: energy 2, 0.1, does not rise above energy 1, 1.0"},
      {"       3\n 0.1 1.0 10.0\n 100.0 0 10.0\n", "line 3: stopping power 2, 0, is not positive"},
      {"       3\n 0.1 1.0 10.0\n 100.0 50.0 10.0\n 5.0\n", "line 4: '5.0' is number 7 before any text"},
      {"       3\n 0.1 1.0 10.0\n 100.0 50.0\nProtons\n",
       "line 4: 'Protons' is not a number, and 5 numbers come before it where the count 3 needs 3 "
       "energies and 3 stopping powers"},
      {"       3\n 0.1 1.0 10.0\n", "line 2: the file ends: 3 numbers come before it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_io_error([&] { check_file(c.text); }, " I/O ERROR: file \"t.stp\": " + c.message);
  }
}
