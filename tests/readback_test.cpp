// Reading written records back through their layouts (common/readback.h): every case writes a
// line with write_record's formatter and reads it back, so the expected fields are the written ones.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/fmt.h"
#include "common/readback.h"

using namespace suite;

namespace {

std::string line(const std::string& records, int k = 0) {
  std::size_t start = 0;
  for (int i = 0; i < k; ++i) start = records.find('\n', start) + 1;
  return records.substr(start, records.find('\n', start) - start);
}

std::vector<std::string> texts(const std::vector<BackField>& f) {
  std::vector<std::string> t;
  for (const auto& x : f) t.push_back(x.stars ? "*" : x.text);
  return t;
}

}  // namespace

TEST(ReadBack, OnlyTheLayoutThatWroteALineReadsIt) {
  // The four angle-line layouts of monoprod: the same columns, fixed point or scientific
  // notation by field. Each line is read by its own layout and refused by the three others.
  const Layout layouts[4] = {
      "(F11.2,F10.3,F10.5,F10.2,F10.3,10X,1P,E10.3)",
      "(F11.2,1P,E10.3,0P,F10.5,F10.2,1P,E10.3,10X,E10.3)",
      "(F11.2,F10.3,1P,E10.3,0P,F10.2,F10.3,10X,1P,E10.3)",
      "(F11.2,1P,2E10.3,0P,F10.2,1P,E10.3,10X,E10.3)",
  };
  const double values[4][6] = {
      {10, 65.33, 1.20263, 12.5, 29.912, 0.7581},
      {20, 0.0123, 2.5, 25.5, 0.0456, 1.5e-3},
      {30, 36.513, 0.4252, 118.53, 41.566, 0.5778},
      {40, 0.0123, 0.0456, 170.25, 0.0789, 2.2e-5},
  };
  for (int w = 0; w < 4; ++w) {
    const auto& v = values[w];
    const std::string l = line(fstr(layouts[w], v[0], v[1], v[2], v[3], v[4], v[5]));
    for (int r = 0; r < 4; ++r) {
      std::vector<BackField> f;
      const bool ok = read_back(l, layouts[r], f);
      EXPECT_EQ(ok, r == w) << "written with " << w << ", read with " << r << ": " << l;
      if (r != w || !ok) continue;
      ASSERT_EQ(f.size(), 6u);
      // The texts are the line's own blank-separated fields, and their values the numbers.
      std::istringstream in(l);
      for (std::size_t k = 0; k < 6; ++k) {
        std::string word;
        in >> word;
        EXPECT_EQ(f[k].text, word);
        EXPECT_NEAR(f[k].value, v[k], 5e-3 * std::fabs(v[k]));
      }
    }
  }
}

TEST(ReadBack, TextsRecordsAsterisksAndShortRecords) {
  struct Case {
    std::string layout;
    std::string line;
    int record;
    bool ok;
    std::vector<std::string> fields;  // "*" for a field of asterisks
  };
  const std::string inc = "(/,' INCIDENT LAB ENERGY',F12.6,' INT. CROSS SECT.=',1P,E12.5,' mb')";
  const std::vector<Case> cases = {
      {inc, line(fstr(Layout::runtime(inc), 2.0, 432.0), 1), 1, true, {"2.000000", "4.32000E+02"}},
      {inc, line(fstr(Layout::runtime(inc), 2.0, 432.0), 1), 0, false, {}},                 // the empty record
      {inc, " INCIDENT LAB ENERGY    2.000000 INT. CROSS SECT.= 4.32000E+02 mb!", 1, false, {}},
      {inc, " INCIDENT LAB ENERGX    2.000000 INT. CROSS SECT.= 4.32000E+02 mb", 1, false, {}},
      {"(F6.2,I4)", line(fstr("(F6.2,I4)", 12345.0, 7)), 0, true, {"*", "7"}},
      {"(F6.2,I4)", "  1.2x   7", 0, false, {}},
      // Writing stops where the items end: the record has the fields written.
      {"(F6.2,10X,1P,E10.3)", line(fstr("(F6.2,10X,1P,E10.3)", 1.5)), 0, true, {"1.50"}},
      // A text field keeps inner blanks and loses the trailing ones.
      {"('1NEUTRONS FROM THE REACTION ',A36,/)",
       line(fstr("('1NEUTRONS FROM THE REACTION ',A36,/)", std::string("T(p,n)3He   T2 gas"))), 0,
       true, {"T(p,n)3He   T2 gas"}},
      {"(1X,1P,E10.4,',',E10.4)", line(fstr("(1X,1P,E10.4,',',E10.4)", 15.627, 5.0534e7)), 0,
       true, {"1.5627E+01", "5.0534E+07"}},
      {"(1X,1P,E10.4,',',E10.4)", " 1.5627E+01;5.0534E+07", 0, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<BackField> f;
    EXPECT_EQ(read_back(c.line, Layout::runtime(c.layout), f, c.record), c.ok) << c.layout << " | " << c.line;
    if (c.ok) {
      EXPECT_EQ(texts(f), c.fields) << c.line;
    }
  }
}
