// The setup table: listing pages of 20, 22 and then 21 lines, the prompt of each program, the
// search for the chosen ID through blocks in any order, and the fields of the chosen block.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "capture.h"
#include "common/records.h"
#include "run/run.h"

using namespace suite;

namespace {

const std::string kMore = " Enter ID, negative for YIELD calculation - blank continues table: ";
const std::string kLast = " Enter ID, negative for YIELD calculation";
const std::string kMoreShort = " Enter ID - blank continues the table: ";
const std::string kLastShort = " Enter ID: ";

std::string listing_line(int k) { return "  listing line " + std::to_string(k); }

// A table with nlist+1 listing lines and three blocks in no order of their IDs, with lines
// between the blocks whose columns 1-5 are blank.
std::string table(int nlist) {
  std::string t = std::to_string(nlist);
  t = std::string(6 - t.size(), ' ') + t + "\n";
  for (int k = 1; k <= nlist + 1; ++k) t += listing_line(k) + "\n";
  t +=
      "   12   7Li(p,n)7Be ground state\n"
      "        li7pn.leg  li7pn.el\n"
      "         1   7   1   3    0.0000\n"
      "        1.00000\n"
      "\n"
      "     -- deuteron reactions below --\n"
      "    3   D(d,n)3He\n"
      "        ddn.leg    dd n.el\n"
      "         2   2   1   1\n"
      "          95000\n"        // implied decimals: 0.95
      "    7   T(p,n)3He to an excited state\n"
      "        tpn.leg    tpn.el\n"
      "         1   3   1   1     12345\n"  // implied decimals: 1.2345 MeV
      "        \n"               // blank factor: the default
      " 1000\n";
  return t;
}

struct Chosen {
  std::string screen;
  int ithick = -1;
};

Chosen choose(const std::string& tab, const std::string& typed, int irecip, int iwhite) {
  reset_state();
  TempDir dir;
  dir.write("setyie.tab", tab);
  KeyboardFeed keys(typed);
  ScreenCapture screen;
  Chosen c;
  rdstup("setyie.tab", c.ithick, irecip, iwhite);
  c.screen = screen.str();
  return c;
}

// For runs that stop: the screen goes to stderr, where the death test sees it.
void choose_and_stop(const std::string& tab, const std::string& typed) {
  std::cout.rdbuf(std::cerr.rdbuf());
  TempDir dir;
  dir.write("setyie.tab", tab);
  KeyboardFeed keys(typed);
  int ithick = 0;
  rdstup("setyie.tab", ithick, 0, 0);
}

std::string lines(int from, int to) {
  std::string s;
  for (int k = from; k <= to; ++k) {
    std::string l = listing_line(k);
    s += l + std::string(78 - l.size(), ' ') + "\n";  // A78: trailing blanks included
  }
  return s;
}

}  // namespace

TEST(RunSetup, PagesOfTwentyTwentyTwoAndTheRestWithEachProgramsPrompts) {
  struct {
    int irecip, iwhite;
    std::string more, last;
  } programs[] = {{0, 0, kMore, kLast}, {0, 1, kMoreShort, kLastShort}, {1, 0, kMoreShort, kLastShort}};
  for (const auto& p : programs) {
    SCOPED_TRACE("irecip " + std::to_string(p.irecip) + " iwhite " + std::to_string(p.iwhite));
    // nlist 44: 45 lines. A blank answer after the last page prompts again without output.
    Chosen c = choose(table(44), "\n\n\n7\n", p.irecip, p.iwhite);
    EXPECT_EQ(c.screen, lines(1, 20) + p.more + "\n" + lines(21, 42) + p.more + "\n" +
                            lines(43, 45) + p.last + "\n" + p.last + "\n" +
                            "  Energy loss adjustment factor set to default: 1.0\n");
    EXPECT_EQ(char_.reaction, "T(p,n)3He to an excited state       ");
  }
  // 21 lines from the third page on: nlist 64 gives 65 = 20 + 22 + 21 + 2.
  Chosen c = choose(table(64), "\n\n\n\n3\n", 0, 0);
  EXPECT_EQ(c.screen, lines(1, 20) + kMore + "\n" + lines(21, 42) + kMore + "\n" + lines(43, 63) +
                          kMore + "\n" + lines(64, 65) + kLast + "\n" + kLast + "\n");
}

TEST(RunSetup, AnswerOnTheFirstPageSkipsTheRestOfTheListing) {
  // Listing lines 21 to 45 are not shown and not taken for blocks.
  Chosen c = choose(table(44), "12\n", 0, 0);
  EXPECT_EQ(c.screen, lines(1, 20) + kMore + "\n");
  EXPECT_EQ(char_.reaction, "7Li(p,n)7Be ground state            ");
}

TEST(RunSetup, BlockFieldsOfAnyBlock) {
  Chosen c = choose(table(2), "3\n", 0, 0);
  EXPECT_EQ(char_.reaction, "D(d,n)3He                           ");
  EXPECT_EQ(char_.legfile, "ddn.leg   ");
  EXPECT_EQ(char_.elfile, "dd n.el     ");  // inner blanks kept
  EXPECT_EQ(masse.iap, 2);
  EXPECT_EQ(masse.iat, 2);
  EXPECT_EQ(masse.izp, 1);
  EXPECT_EQ(masse.izt, 1);
  EXPECT_EQ(masse.ia_sum, 4);
  EXPECT_EQ(masse.iz_sum, 2);
  EXPECT_EQ(loss.ex_res, 0.0);
  EXPECT_DOUBLE_EQ(loss.elfac, 0.95);
  EXPECT_EQ(c.screen.find("default"), std::string::npos);

  choose(table(2), "-12\n", 0, 0);
  EXPECT_EQ(char_.legfile, "li7pn.leg ");
  EXPECT_EQ(masse.iat, 7);
  EXPECT_EQ(masse.izt, 3);
  EXPECT_EQ(masse.ia_sum, 8);
  EXPECT_EQ(loss.elfac, 1.0);

  c = choose(table(2), "7\n", 0, 0);
  EXPECT_DOUBLE_EQ(loss.ex_res, 1.2345);
  EXPECT_EQ(loss.elfac, 1.0);
  EXPECT_NE(c.screen.find("  Energy loss adjustment factor set to default: 1.0\n"),
            std::string::npos);
}

TEST(RunSetup, NegativeIdAsksForYields) {
  struct {
    const char* typed;
    int irecip, iwhite, ithick;
  } cases[] = {
      {"7\n", 0, 0, 0}, {"-7\n", 0, 0, 1},  // monoprod
      {"7\n", 0, 1, 1}, {"-7\n", 0, 1, 1},  // contspec: always yields
      {"7\n", 1, 0, 0}, {"-7\n", 1, 0, 0},  // recipx: the reaction of ID 7, no yields
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(choose(table(2), c.typed, c.irecip, c.iwhite).ithick, c.ithick);
    EXPECT_EQ(char_.legfile, "tpn.leg   ");
  }
}

TEST(RunSetupDeathTest, StopTexts) {
  // ID 0 (also from 3.0 or a lone comma) and an ID the table does not hold (1000 is the end
  // mark, never an ID) stop with the table's error text; a bad answer is asked again first.
  for (const char* typed : {"0\n", "3.0\n", ",\n", "99\n", "1000\n", "x\n99\n"}) {
    SCOPED_TRACE(typed);
    EXPECT_EXIT(
        choose_and_stop(table(2), typed),
        ::testing::ExitedWithCode(1), "\n ERROR in connection with SETUP table\n$");
  }
}

TEST(RunSetupDeathTest, DamagedTablesNameTheFile) {
  const std::string t = table(2);
  const std::string no_end = t.substr(0, t.find(" 1000"));
  const std::string bad_line = "     2\na\nb\nc\nxx  1   bad ID field\n" + t.substr(t.find("   12"));
  const std::string cut_block = t.substr(0, t.find("        1.00000"));
  struct {
    std::string tab, typed;
  } cases[] = {{no_end, "99\n"}, {bad_line, "3\n"}, {cut_block, "12\n"}, {"", "3\n"}, {"  2\na\n", "3\n"}};
  for (const auto& c : cases) {
    EXPECT_EXIT(
        choose_and_stop(c.tab, c.typed),
        ::testing::ExitedWithCode(2), "setyie.tab");
  }
  // A missing table.
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        TempDir dir;
        int ithick = 0;
        rdstup("setrec.tab", ithick, 1, 0);
      },
      ::testing::ExitedWithCode(2), "setrec.tab");
}
