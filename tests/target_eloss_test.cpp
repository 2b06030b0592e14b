// Stopping-power table and target energy loss. The tables are built so that the power-law
// interpolation is exact: the expected stopping powers are the closed-form laws themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "capture.h"
#include "common/records.h"
#include "target/target.h"

using namespace suite;

namespace {

// S(E) = 100 E^-0.8 at five energies: a single power law, exact everywhere.
const char* kPowerTable =
    "       5\n"
    "0.5 1.0, 2.0\n"
    "4.0 8.0 99.\n"  // nothing after the fifth energy is read
    "174.11011 100.0 57.434918\n"
    "32.987698 18.946457\n";

double s_law(double e) { return 100.0 * std::pow(e, -0.8); }

struct StoppingTable : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    loss.elfac = 1.0;
    masse.iap = 4;  // alpha beam, sum above 5: table entered at the beam energy
    masse.iat = 9;
    masse.ia_sum = 13;
  }
  void read_table(const std::string& text) {
    dir.write("stop.tab", text);
    char_.elfile = "stop.tab    ";
    elsinp();
  }
};

TEST_F(StoppingTable, ReadsCountEnergiesAndStoppingPowers) {
  read_table(kPowerTable);
  ASSERT_EQ(loss.nel, 5);
  EXPECT_EQ(loss.elen(1), 0.5);
  EXPECT_EQ(loss.elen(5), 8.0);
  EXPECT_EQ(loss.elsp(1), 174.11011);
  EXPECT_EQ(loss.elsp(5), 18.946457);
}

TEST_F(StoppingTable, YieldFactorFollowsThePowerLaw) {
  std::string crlf;
  for (char ch : std::string(kPowerTable)) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  read_table(crlf);
  // inside, on a table point, below (extrapolated) and above the table
  for (double ep : {1.5, 2.0, 3.3, 0.2, 12.0}) {
    SCOPED_TRACE(ep);
    double de = ep - 0.02;
    double yf = -1;
    eloss(ep, de, yf);
    EXPECT_NEAR(de, 20.0, 1e-9);
    EXPECT_NEAR(yf, 3.7301 * 20.0 / s_law(ep), 1e-6 * yf);
  }
  // the other face above the beam energy gives the same thickness; elfac scales the factor
  loss.elfac = 2.0;
  double de = 1.51, yf = 0;
  eloss(1.5, de, yf);
  EXPECT_NEAR(de, 10.0, 1e-9);
  EXPECT_NEAR(yf, 2.0 * 3.7301 * 10.0 / s_law(1.5), 1e-6 * yf);
  de = 1.5;
  eloss(1.5, de, yf);
  EXPECT_EQ(de, 0.0);
  EXPECT_EQ(yf, 0.0);
}

TEST_F(StoppingTable, EachIntervalHasItsOwnPowerLaw) {
  // S = 10 E on 1..2 and S = 40/E on 2..4; worked out by hand below.
  read_table("       3\n1 2 4\n10 20 10\n");
  struct {
    double ep, s;
  } cases[] = {
      {1.5, 15.0},   // first interval
      {2.0, 20.0},   // a table point opens the next interval: 40/2
      {3.0, 40.0 / 3.0},
      {0.5, 5.0},    // below the table: law of the first interval
      {8.0, 5.0},    // above the table: law of the last interval
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ep);
    double de = c.ep + 0.001, yf = 0;
    eloss(c.ep, de, yf);
    EXPECT_NEAR(yf, 3.7301 * 1.0 / c.s, 1e-6 * yf);
  }
}

TEST_F(StoppingTable, LightSystemsEnterTheTableOnTheMassThreeScale) {
  read_table(kPowerTable);
  struct {
    int iap, iat;
    double f;
  } cases[] = {
      {1, 3, 2.9945},      // T(p,n)
      {2, 3, 2.9945 / 2},  // T(d,n)
      {2, 2, 2.9945 / 2},  // D(d,n)
      {1, 4, 2.9945},      // sum 5 still light
      {3, 1, 1.0},         // triton beam
      {3, 2, 1.0},
      {1, 7, 1.0},         // 7Li(p,n): sum above 5
      {4, 9, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.iap) + "+" + std::to_string(c.iat));
    masse.iap = c.iap;
    masse.iat = c.iat;
    masse.ia_sum = c.iap + c.iat;
    const double ep = 1.2;
    double de = ep - 0.01, yf = 0;
    eloss(ep, de, yf);
    EXPECT_NEAR(yf, 3.7301 * 10.0 / s_law(ep * c.f), 1e-6 * yf);
  }
}

using StoppingTableDeathTest = StoppingTable;

TEST_F(StoppingTableDeathTest, UnusableTableEndsTheRunNamingTheFile) {
  struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"     101\n", "101 points; it must have 2 to 100"},
      {"       1\n1.0\n10.0\n", "1 points; it must have 2 to 100"},
      {"       0\n", "0 points; it must have 2 to 100"},
      {"      -3\n1 2 3\n3 2 1\n", "-3 points; it must have 2 to 100"},
      {"", "is empty"},
      {"   three\n", "no count of points"},
      {"       3\n0.0 1 2\n3 2 1\n", "energy 1 is not positive"},
      {"       3\n0.5 1 2\n3 -2 1\n", "stopping power 2 is not positive"},
      {"       3\n0.5 1 1\n3 2 1\n", "energies do not rise at point 3"},
      {"       3\n0.5 2 1\n3 2 1\n", "energies do not rise at point 3"},
      {"       3\n0.5 1 2\n3 2\n", "ends before its 3 stopping powers"},
      {"       3\n0.5 1\n", "ends before its 3 energies"},
      {"       3\n0.5 1 2\n3 x 1\n", "\"x\" among its stopping powers, not a number \\(line 3\\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          read_table(c.text);
        },
        ::testing::ExitedWithCode(2), std::string("stop\\.tab.*") + c.why);
  }
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        char_.elfile = "nothere.tab ";
        elsinp();
      },
      ::testing::ExitedWithCode(2), "nothere\\.tab");
}

}  // namespace
