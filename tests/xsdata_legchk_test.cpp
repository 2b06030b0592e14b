// The check of a whole Legendre table at the reaction choice: every layout the readers accept
// passes (segments, blank or zero validity limits, short and blank records), and a refusal
// names the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/caches.h"
#include "common/saved.h"
#include "io_error_death.h"
#include "xsdata/xsdata.h"
#include "xsdata_fixture.h"

using namespace suite;

namespace {

std::vector<TabRow> rows_at(const std::vector<double>& energies) {
  std::vector<TabRow> rows;
  for (double e : energies) rows.push_back({e, 10 + e, {0.75, 0.25}});
  return rows;
}

// Segments with validity range 2.5 .. 3.5: the lower one ends at 2.4999, the middle one runs
// from 2.5 to 3.5, the upper one starts at 3.5001.
const std::vector<double> kSegmented{1.0, 1.5, 2.0, 2.4999, 2.5, 3.0, 3.5, 3.5001, 4.0, 5.0};
const std::vector<double> kPlain{1.0, 2.0, 3.0, 4.0};

void check_file(const std::string& text) { check_table(legchk, "t.leg", text); }

}  // namespace

TEST(XsdataLegchk, LayoutsTheReadersAcceptPass) {
  const std::string plain = table_text(1, 4, 0, 0, rows_at(kPlain));
  std::string short_records = plain;  // the rows' second records empty: c8..c17 read as 0
  for (std::size_t at = 0; (at = short_records.find("\n  0.0000  0.0000", at)) != std::string::npos;)
    short_records.erase(at + 1, short_records.find('\n', at + 1) - at - 1);
  const std::vector<std::string> tables{
      table_text(1, 5, 2.5, 3.5, rows_at(kSegmented)),  // three segments
      table_text(1, 5, 1, 5, rows_at(kSegmented)),      // limits at the table ends
      table_text(1, 5, -1, -1, rows_at(kSegmented)),    // limits blank
      table_text(1, 5, 0, 3.5, rows_at(kSegmented)),    // one limit 0
      plain + "\n   \n",                               // blank lines after the last row
      short_records,
      "   1.   4.\n" + plain.substr(plain.find('\n') + 1),  // header written shorter
  };
  ASSERT_NE(short_records, plain);
  for (const std::string& t : tables) {
    SCOPED_TRACE(t.substr(0, t.find('\n')));
    check_file(t);  // returns: no exit
  }
}

TEST(XsdataLegchkDeathTest, RefusalNamesFileLineAndFault) {
  const std::string plain = table_text(1, 4, 0, 0, rows_at(kPlain));
  const std::size_t row = 162;  // two records of 80 columns and their line ends
  const std::size_t after_row2 = plain.find('\n') + 1 + 2 * row;
  struct Case {
    std::string text, message;
  } cases[] = {
      // A doubled row: before, the spline stopped in LEGINT without naming the table.
      {plain.substr(0, after_row2) + plain.substr(after_row2 - row, row) + plain.substr(after_row2),
       "line 6: row energy '2.0000' does not rise above the energy of the row before, '2.0000' \\(line 4\\)"},
      {table_text(1.5, 4, 0, 0, rows_at(kPlain)), "line 1: etmin '1.5000' is not the energy of the first row, '1.0000' \\(line 2\\)"},
      {table_text(1, 4, 0, 4.5, rows_at(kPlain)), "line 1: upper validity limit evhi '4.5000' is neither 0 nor inside"},
      {table_text(1, 4, 3, 2, rows_at(kPlain)), "line 1: lower validity limit evlo '3.0000' lies above the upper one"},
      {plain + "end\n", "line 10: first record of a row is not ten numbers"},
      {plain.substr(0, plain.size() - 81), "line 8: the table ends after the first record of a row"},
      {"", "is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    expect_io_error([&] { check_file(c.text); }, " I/O ERROR: file \"t.leg\": " + c.message);
  }
}

// Blank lines after the last row are read but not held: a table followed by a hundred thousand
// of them holds its header and rows alone (before, every blank line was held with room for ten
// numbers, 590 MB for five million of them), and a blank record inside a row stays held.
TEST(XsdataLegchk, BlankLinesAfterTheLastRowAreNotHeld) {
  const std::string plain = table_text(1, 4, 0, 0, rows_at(kPlain));
  std::string blanks;
  for (int k = 0; k < 100000; ++k) blanks += k % 2 ? "\n" : "      \n";
  TempDir dir;
  dir.write("t.leg", plain + blanks);
  legchk("t.leg");
  EXPECT_EQ(caches.legtab.records.size(), 1 + 2 * kPlain.size());

  std::string short_last = plain.substr(0, plain.size() - 81);  // the last row's second record
  dir.write("u.leg", short_last + "\n" + blanks);                // blank: c8..c17 read as 0
  legchk("u.leg");
  EXPECT_EQ(caches.legtab.records.size(), 1 + 2 * kPlain.size());
}
