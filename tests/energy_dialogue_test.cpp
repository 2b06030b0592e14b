// The energy dialogue from the keyboard: prompts, threshold refusal, the order of the energies
// of a step series per program, recipx's single energies and the downward series of contspec. The
// evaluation is the probe of energy_probe.h, so the energies asked for can be read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/io.h"
#include "common/records.h"
#include "dialogue/dialogue.h"
#include "tests/capture.h"
#include "tests/energy_probe.h"
#include "tests/program_for.h"
#include "tests/prompts.h"

using namespace suite;

namespace {

using namespace energy_probe;

const std::string kPrompt = "\n" + prompt::line(prompt::energy) + "\n";
const std::string kStepPrompt = prompt::line(prompt::step1) + prompt::line(prompt::step2);

class EnergyDialogue : public EnergySeries {
 protected:
  // The reaction's Legendre table, 2 to 25 MeV, which bounds the step series.
  TempDir table_dir;
  void SetUp() override {
    EnergySeries::SetUp();
    table_dir.write("tab.leg", "     2.0    25.0\n     2.0    10.0     1.0\n\n    25.0    10.0     1.0\n\n");
    char_.legfile = "tab.leg   ";
  }
  int iwhite = 0;
  // Runs the energy loop on the typed answers; returns the screen.
  std::string dialogue(const std::string& typed) {
    KeyboardFeed keys(typed);
    ScreenCapture screen;
    enginp(irecip, iinv, iwhite, ithick, idbl);
    return screen.str();
  }
  // A stopping-power table falling from 100 at 1 MeV to 20 at etop (adjustment factor 1), for a
  // projectile of mass number iap and the mass-number sum ia_sum of projectile and target.
  void stopping_table(double etop, int iap, int ia_sum) {
    loss.nel = 2;
    loss.elen(1) = 1;
    loss.elen(2) = etop;
    loss.elsp(1) = 100;
    loss.elsp(2) = 20;
    loss.elfac = 1;
    masse.iap = iap;
    masse.ia_sum = ia_sum;
  }
};

// The order of the energies of a step series (start energy 10).
TEST_F_FOR(EnergyDialogue, StepSeriesOrder, Program::monoprod, Program::monoprev) {
  struct Case {
    Program prog;
    const char* steps;
    std::vector<double> energies;
  };
  const std::vector<Case> cases = {
      {Program::monoprod, "0.5,5", {12, 11.5, 11, 10.5, 10}},  // run from the top down
      {Program::monoprev, "0.5,5", {10, 10.5, 11, 11.5, 12}},
      {Program::monoprod, "-0.5,5", {10, 9.5, 9, 8.5, 8}},
      {Program::monoprev, "-0.5,5", {10, 9.5, 9, 8.5, 8}},
      {Program::monoprod, "0.5", {10}},  // no count: one energy
      {Program::monoprod, "", {10}},
      {Program::monoprod, "0.5,-3", {11, 10.5, 10}},  // the count's sign is not a direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prog == Program::monoprod ? "monoprod " : "monoprev ") + c.steps);
    if (c.prog != program) continue;
    evals.clear();
    const std::string screen = dialogue(std::string("10\n") + c.steps + "\n\n");
    EXPECT_EQ(screen, std::string(kPrompt) + kStepPrompt + kPrompt);
    const std::vector<double> full = full_energies();
    ASSERT_EQ(full.size(), c.energies.size());
    for (std::size_t i = 0; i < full.size(); ++i) EXPECT_NEAR(full[i], c.energies[i], 1e-12);
    EXPECT_EQ(evals.size(), full.size());
  }
}

// A count no one can mean: the series is shortened, with one line saying why, so that it stays
// within twice the table's range and rising energies end a table width (23 MeV) above its end,
// at 48 MeV. Before, "1,2147483647" ran two thousand million energies, nearly all far above the
// table, and filled the disk.
TEST_F_FOR(EnergyDialogue, CountsBeyondTheTableAreCapped, Program::monoprod, Program::monoprev) {
  const std::string kRise =
      " Number of energy steps reduced to         39: the energies would rise beyond    48.0000 MeV, far "
      "outside the LEGENDRE table\n";
  const std::string kSpan =
      " Number of energy steps reduced to       4601: more would span over twice the range of the LEGENDRE "
      "table\n";
  const std::string kZero = " Number of energy steps reduced to          1: a step of 0 repeats one energy\n";
  struct Case {
    Program prog;
    const char* typed;
    std::string said;
    std::size_t n;
    double first, last;
  } cases[] = {
      {Program::monoprod, "10\n1,2147483647", kRise, 39, 48, 10},  // from the top down
      {Program::monoprev, "10\n1,2147483647", kRise, 39, 10, 48},
      {Program::monoprod, "48\n-0.01,100000", kSpan, 4601, 48, 2},
      {Program::monoprod, "10\n0,2147483647", kZero, 1, 10, 10},
      {Program::monoprod, "10\n-0.5,1000000", "", 19, 10, 1},  // ends by itself at the threshold
      {Program::monoprod, "2\n0.5,93", "", 93, 48, 2},           // up to the limit: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.prog != program) continue;
    evals.clear();
    const std::string screen = dialogue(std::string(c.typed) + "\n\n");
    EXPECT_EQ(screen, kPrompt + kStepPrompt + c.said + kPrompt);
    const std::vector<double> full = full_energies();
    ASSERT_EQ(full.size(), c.n);
    EXPECT_NEAR(full.front(), c.first, 1e-9);
    EXPECT_NEAR(full.back(), c.last, 1e-9);
  }
}

// An empty first answer ends the loop at once.
TEST_F_FOR(EnergyDialogue, EmptyAnswerEnds, Program::monoprod) {
  EXPECT_EQ(dialogue("\n"), kPrompt);
  EXPECT_TRUE(evals.empty());
}

// Endothermic reaction, threshold set to 1.019 MeV: the threshold itself and 0 are refused,
// a neutron energy is taken without the test; the double-valued range (up to 1.148 MeV) sets
// the flag.
TEST_F_FOR(EnergyDialogue, ThresholdAndDoubleValuedRange, Program::monoprod) {
  allgdt.ethr = 1.019;
  const std::string screen = dialogue("1.019\n0\n1.0191\n\n\n");
  EXPECT_EQ(screen, std::string(kPrompt) +
                        " Redo input! Input energy of   1.019000 below threshold of  1.019000\n" +
                        kPrompt +
                        " Redo input! Input energy of   0.000000 below threshold of  1.019000\n" +
                        kPrompt + kStepPrompt + kPrompt);
  ASSERT_EQ(full_energies().size(), 1u);
  EXPECT_DOUBLE_EQ(full_energies()[0], 1.0191);
  EXPECT_EQ(idbl, 1);

  idbl = 0;
  evals.clear();
  dialogue("1.2\n\n\n");
  EXPECT_EQ(idbl, 0);  // above the double-valued range

  // -0.5: a wanted neutron energy of 0.5 MeV, one point, evaluated at its projectile energy.
  evals.clear();
  dialogue("-0.5\n\n\n");
  ASSERT_EQ(full_energies().size(), 1u);
  EXPECT_NEAR(zero_degree_energy(full_energies()[0]), 0.5, 2.5e-7);
}

// A neutron-energy answer with a step: the series runs in neutron energy, upwards as typed
// (also in monoprod).
TEST_F_FOR(EnergyDialogue, NeutronEnergySeries, Program::monoprod) {
  dialogue("-2\n0.5,3\n\n");
  const std::vector<double> full = full_energies();
  ASSERT_EQ(full.size(), 3u);
  const double wanted[] = {2, 2.5, 3};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(zero_degree_energy(full[i]), wanted[i], 5e-7 * wanted[i]);
}

// recipx: no step prompt, one energy per answer, 0 taken as 1e-12 MeV; a reaction chosen with
// the yield flag computes no thickness and no yields.
TEST_F_FOR(EnergyDialogue, RecipxSingleEnergies, Program::recipx) {
  irecip = 1;
  ithick = 0;  // recipx never computes yields, whatever ID was typed
  set_reaction(kMn, kMhe3, kMp, kMt);  // 3He(n,p)t, exothermic
  const std::string screen = dialogue("0\n2.5\n-1.5\n\n");
  const std::string prompt = "\n Incoming NEUTRON energy in MeV or <enter> for END: \n";
  EXPECT_EQ(screen, prompt + prompt + prompt + prompt);
  const std::vector<double> full = full_energies();
  ASSERT_EQ(full.size(), 3u);
  EXPECT_EQ(full[0], 1e-12);
  EXPECT_EQ(full[1], 2.5);
  EXPECT_EQ(full[2], 1.5);
  EXPECT_EQ(evals.size(), 3u);  // no conversions
  for (const Eval& v : evals) EXPECT_EQ(v.dekev, 0);
}

// contspec: a beam energy starts the series at its 0-degree neutron energy; too few steps are
// raised to 3, too small a spacing is asked again.
TEST_F_FOR(EnergyDialogue, ContspecDownwardSeries, Program::contspec) {
  open_output(listing, "for002.dat");  // in the fixture's folder, beside the table
  iwhite = 1;
  ithick = 1;
  set_reaction(kMd, kMt, kMn, kMhe4);  // exothermic: no threshold test
  stopping_table(10, 2, 5);
  // 14.759 MeV neutrons from 100 keV deuterons (14.78 without the relativistic correction)
  const double en0 = zero_degree_energy(0.1);
  const std::string screen = dialogue("0.1\n0.0005,10\n0.1,2\n\n");
  const std::string spacing = " Neutron energy SPACING at 0 deg, Nr. of energy STEPS: \n";
  const std::string expected_head =
      "\n BEAM energy or NEGATIVE maximum 0-deg NEUTRON energy in MeV or <enter> for END:\n\n"
      " Working DOWNWARDS from  14.759 MeV NEUTRON energy - at 0 deg -\n" +
      spacing + "  Minimum allowed neutron energy spacing is 0.001 MeV\n" + spacing +
      "  Number of steps set to 3 (minimum value)\n";
  EXPECT_EQ(screen.substr(0, expected_head.size()), expected_head);
  EXPECT_NEAR(en0, 14.759, 5e-4);
  const std::vector<double> full = full_energies();
  ASSERT_EQ(full.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(zero_degree_energy(full[i]), en0 - 0.1 * i, 5e-7 * en0);
  EXPECT_DOUBLE_EQ(masse.enspac, 0.1);
  EXPECT_EQ(masse.nysum, 3);

  // -16: no "Working DOWNWARDS" line; the series starts at 16 MeV.
  evals.clear();
  const std::string screen2 = dialogue("-16\n0.5,3\n\n");
  EXPECT_EQ(screen2.find("Working DOWNWARDS"), std::string::npos);
  ASSERT_EQ(full_energies().size(), 3u);
  EXPECT_NEAR(zero_degree_energy(full_energies()[0]), 16, 8e-6);
  EXPECT_NEAR(zero_degree_energy(full_energies()[2]), 15, 8e-6);
  EXPECT_EQ(masse.nysum, 3);  // a new answer starts new sums
}

// contspec: a spacing that reaches zero from the maximum leaves no second energy, and a huge one
// (1E308) overflowed the scratch record, which the post-processing then called damaged: both are
// refused and asked again. A count beyond twice the table's range (2 to 25 MeV) is reduced.
TEST_F_FOR(EnergyDialogue, ContspecSpacingAndCountHeldToTheTable, Program::contspec) {
  open_output(listing, "for002.dat");
  iwhite = 1;
  ithick = 1;
  set_reaction(kMd, kMt, kMn, kMhe4);
  stopping_table(10, 2, 5);
  const std::string spacing = " Neutron energy SPACING at 0 deg, Nr. of energy STEPS: \n";
  const std::string refused = " Neutron energy spacing must be smaller than the maximum neutron energy,   16.0000 MeV\n";
  const std::string screen = dialogue("-16\n1.E308\n16,3\n0.5,3\n\n");
  const std::string head = "\n BEAM energy or NEGATIVE maximum 0-deg NEUTRON energy in MeV or <enter> for END:\n\n" +
                           spacing + "  Number of steps set to 3 (minimum value)\n" + refused + spacing + refused +
                           spacing + " YIELD at";
  EXPECT_EQ(screen.substr(0, head.size()), head);
  ASSERT_EQ(full_energies().size(), 3u);
  EXPECT_DOUBLE_EQ(masse.enspac, 0.5);

  evals.clear();
  const std::string capped = dialogue("-100\n0.01,999999\n\n");
  EXPECT_NE(capped.find(spacing +
                        " Number of energy steps reduced to       4601: more would span over twice the range of "
                        "the LEGENDRE table\n"),
            std::string::npos)
      << capped;
  ASSERT_EQ(full_energies().size(), 4601u);
  EXPECT_NEAR(zero_degree_energy(full_energies().back()), 54, 1e-4);
}

// A table from 2 to 25 MeV with rows at the given energies, as the reaction's table "tab.leg".
void table_of_rows(const TempDir& dir, std::initializer_list<const char*> energies) {
  std::string table = "     2.0    25.0\n";
  for (const char* en : energies) table += std::string(en) + "    10.0     1.0\n\n";
  dir.write("tab.leg", table);
  char_.legfile = "tab.leg   ";
}

// The maximum with the count -2: the series runs through the energies of the Legendre table
// (2, 5, 10, 15, 20, 25 MeV here) up to the maximum, in monoprod upwards too.
TEST_F_FOR(EnergyDialogue, TabulatedEnergies, Program::monoprod, Program::monoprev) {
  TempDir dir;
  table_of_rows(dir, {"     2.0", "     5.0", "    10.0", "    15.0", "    20.0", "    25.0"});
  struct Case {
    Program prog;
    const char* typed;
    std::vector<double> energies;
  };
  const std::vector<Case> cases = {
      {Program::monoprod, "10\n20,-2\n\n", {10, 15, 20}},
      {Program::monoprev, "10\n20,-2\n\n", {10, 15, 20}},
      {Program::monoprod, "12\n20,-2\n\n", {15, 20}},  // onto the next tabulated energy
      {Program::monoprod, "12\n6,-2\n\n", {15}},       // a maximum below the start adds to it
      // neutron energies 3 to 12 MeV: protons of 3.78 to 12.9 MeV, through 5 and 10 MeV
      {Program::monoprod, "-3\n-12,-2\n\n", {5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.prog != program) continue;
    evals.clear();
    dialogue(c.typed);
    const std::vector<double> full = full_energies();
    ASSERT_EQ(full.size(), c.energies.size());
    for (std::size_t i = 0; i < full.size(); ++i) EXPECT_DOUBLE_EQ(full[i], c.energies[i]);
  }
}

// A table read without its check (rows 10 and 15 MeV swapped): from 10 MeV the scan lands on
// 15 MeV with a step back to 10, and would repeat 15 MeV for ever. The series stops instead,
// naming the table.
TEST_F_FOR(EnergyDialogue, TabulatedSeriesThatDoesNotAdvanceStops, Program::monoprod) {
  TempDir dir;
  table_of_rows(dir, {"     2.0", "     5.0", "    15.0", "    10.0", "    20.0", "    25.0"});
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        KeyboardFeed keys("10\n20,-2\n\n");
        enginp(irecip, iinv, iwhite, ithick, idbl);
      },
      ::testing::ExitedWithCode(2),
      "I/O ERROR: file \"tab.leg\": the tabulated energy series does not advance after 15.0 MeV");
}

// monoprod, thick target: every answer integrates its own series. Two equal answers give the
// same integral (the sums start from zero at each answer); a series of beam energies enters
// no sums and reports no integral.
TEST_F_FOR(EnergyDialogue, ThickTargetAnswersIntegrateSeparately, Program::monoprod) {
  open_output(listing, "for002.dat");  // in the fixture's folder, beside the table
  ithick = 1;
  stopping_table(20, 1, 4);
  const std::string screen = dialogue("-3\n-0.5,3\n-3\n-0.5,3\n3\n0.5,2\n\n");
  std::vector<std::string> totals;
  for (std::size_t at = screen.find(" abs. TOTAL"); at != std::string::npos;
       at = screen.find(" abs. TOTAL", at + 1))
    totals.push_back(screen.substr(at, screen.find('\n', at) - at));
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0], totals[1]);
  EXPECT_EQ(masse.nysum, 0);  // the beam-energy series
}

}  // namespace
