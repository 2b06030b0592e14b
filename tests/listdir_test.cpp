// List-directed items: repeat counts, null values and the slash, against gfortran.
//
// Reference: gfortran 12, a program that sets a(1:3) = 1, 2, 3 and then does
// READ(10,*,IOSTAT=ios) a(1:3) from the records of each case; "done" is ios = 0, "end" ios < 0
// (the file ended first), "bad" ios > 0 (an item is not a number). The values are the a(1:3)
// it printed afterwards (after a refused read they are of no use and not compared).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/listdir.h"

using namespace suite;

namespace {

enum class Outcome { done, end, bad };

// Reads three items over the previous values 1, 2, 3 as a READ(*) into a(1:3) does: a null keeps
// the item, the end of the file or a bad item stops the read with the rest unchanged.
Outcome read_three(const std::string& text, std::vector<double>& a) {
  std::istringstream in(text);
  ListDirected list(in);
  a = {1, 2, 3};
  for (double& x : a) {
    const ListDirected::Status st = list.next(x);
    if (st == ListDirected::end) return Outcome::end;
    if (st == ListDirected::bad) return Outcome::bad;
  }
  return Outcome::done;
}

}  // namespace

TEST(ListDirectedInput, RepeatNullAndSlashAsGfortranReadsThem) {
  using O = Outcome;
  const struct {
    const char* text;
    O outcome;
    std::vector<double> a;
  } cases[] = {
      {"2*10\n", O::end, {10, 10, 3}},
      {"3*7.5\n", O::done, {7.5, 7.5, 7.5}},
      {"2*-5\n", O::end, {-5, -5, 3}},
      {"10,,30\n", O::done, {10, 2, 30}},
      {"10 , , 30\n", O::done, {10, 2, 30}},
      {",10\n", O::end, {1, 10, 3}},
      {" , 10\n", O::end, {1, 10, 3}},
      {",,\n", O::end, {1, 2, 3}},
      {"10,,\n", O::end, {10, 2, 3}},
      {"10, ,\n", O::end, {10, 2, 3}},
      {"10,\n,30\n", O::done, {10, 2, 30}},   // a comma after the record end: a null
      {"10,\n30\n", O::end, {10, 30, 3}},     // a record end after a comma: none
      {"10\n ,\n", O::end, {10, 2, 3}},       // blanks and a comma: one separator
      {"10\n\n20\n", O::end, {10, 20, 3}},
      {"10\t,\t20\n", O::end, {10, 20, 3}},
      {"2*\n", O::end, {1, 2, 3}},
      {"2*,5\n", O::done, {1, 2, 5}},
      {"2* 5\n", O::done, {1, 2, 5}},
      {"2*,,\n", O::done, {1, 2, 3}},
      {"10/\n", O::done, {10, 2, 3}},
      {"10 /\n", O::done, {10, 2, 3}},
      {"10,20,/\n", O::done, {10, 20, 3}},
      {"10,20,30,40\n", O::done, {10, 20, 30}},
      {"1.5D1 1.5-1 2\n", O::done, {15, 0.15, 2}},
      {"x\n", O::bad, {}},
      {"2*x\n", O::bad, {}},
      {"1*10 0*5\n", O::bad, {}},
      {"2 *5\n", O::bad, {}},
      {"2.0*5\n", O::bad, {}},
      {"+2*5\n", O::bad, {}},
      {"2*10*3\n", O::bad, {}},
      {"+ 5\n", O::bad, {}},
      {". 5\n", O::bad, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<double> a;
    EXPECT_EQ(read_three(c.text, a), c.outcome);
    if (c.outcome != O::bad) {
      EXPECT_EQ(a, c.a);  // a refused read is never used
    }
  }
}
