// Whole runs of the four programs: banners, the reaction choice with its silent rejection, the
// ways a run ends before and at the energy dialogue.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

const char* const kPrograms[] = {"monoprod", "monoprev", "recipx", "contspec"};

const std::string kSetup =
    "     1\n"
    "  1  T(p,n)3He\n"
    "  2  7Li(p,n)7Be\n"
    "    2   7Li(p,n)7Be\n"
    "        li7pn.leg  li7pn.el\n"
    "         1   7   1   3    0.0000\n"
    "        1.00000\n"
    "    1   T(p,n)3He\n"
    "        tpn.leg    tpn.el\n"
    "         1   3   1   1    0.0000\n"
    "        1.00000\n"
    " 1000\n";

// No lithium-7 or beryllium-7: reaction 2 cannot be computed.
const std::string kMass =
    "2020\n"
    "  0  1 0.5   939.5654205\n"
    "  1  1 0.5   938.2720882\n"
    "  1  3 0.5  2808.9211321\n"
    "  2  3 0.5  2808.3916072\n";

std::map<std::string, std::string> fixture(bool setup = true, bool mass = true) {
  std::map<std::string, std::string> f;
  if (setup) {
    f["setyie.tab"] = kSetup;
    f["setrec.tab"] = kSetup;
  }
  if (mass) f["mass.tab"] = kMass;
  return f;
}

std::vector<std::string> banner(const std::string& prog) {
  if (prog == "recipx") return {" Cross sections of (n,p), (n,d), (n,t) and (n,alpha) REACTIONS"};
  if (prog == "contspec")
    return {std::string(19, ' ') + " WHITE NEUTRON PRODUCTION (isotopically pure targets)", ""};
  return {std::string(15, ' ') + " MONOENERGETIC NEUTRON PRODUCTION (isotopically pure targets)", ""};
}

std::string last_prompt(const std::string& prog) {
  return prog == "monoprod" || prog == "monoprev" ? " Enter ID, negative for YIELD calculation"
                                                  : " Enter ID: ";
}

std::string pad78(const std::string& s) { return s + std::string(78 - s.size(), ' '); }

// Screen of one pass through the reaction choice, from the banner to the ID prompt.
std::vector<std::string> choice_screen(const std::string& prog) {
  std::vector<std::string> s = banner(prog);
  s.push_back(pad78("  1  T(p,n)3He"));
  s.push_back(pad78("  2  7Li(p,n)7Be"));
  s.push_back(last_prompt(prog));
  return s;
}

const std::string kEndOfInput = " End of keyboard input: run ended.";

}  // namespace

TEST(RunProgram, EndOfInputAtTheIdPromptEndsEveryProgram) {
  // Closed at once, after a blank answer and after a refused one: the run ends, never loops.
  for (const std::string prog : kPrograms) {
    for (const std::string typed : {"", "\n", "x\n"}) {
      SCOPED_TRACE(prog + " typed '" + typed + "'");
      RunResult r = run_program(prog, fixture(), typed);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 3);
      EXPECT_EQ(r.errors, "");
      std::vector<std::string> want = choice_screen(prog);
      if (typed == "\n") want.push_back(last_prompt(prog));
      if (typed == "x\n") want.push_back("  Input ERROR, repeat input! ");
      want.push_back("");
      want.push_back(kEndOfInput);
      EXPECT_EQ(lines_of(r.screen), want);
      EXPECT_EQ(r.files.count("for002.dat"), 0u);
    }
  }
}

TEST(RunProgram, ReactionMissingFromTheMassTableReturnsSilentlyToTheBanner) {
  for (const std::string prog : kPrograms) {
    SCOPED_TRACE(prog);
    RunResult r = run_program(prog, fixture(), "2\n");
    EXPECT_EQ(r.status, 3);
    std::vector<std::string> want = choice_screen(prog);
    want.push_back(" Uses  2020 mass table");
    for (const std::string& l : choice_screen(prog)) want.push_back(l);
    want.push_back("");
    want.push_back(kEndOfInput);
    EXPECT_EQ(lines_of(r.screen), want);
  }
}

TEST(RunProgram, AfterARejectionTheNextChoiceGoesOn) {
  for (const std::string prog : kPrograms) {
    SCOPED_TRACE(prog);
    RunResult r = run_program(prog, fixture(), "2\n1\n");
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.status, 0);  // the keyboard ends before the energy dialogue is over
    std::vector<std::string> want = choice_screen(prog);
    want.push_back(" Uses  2020 mass table");
    for (const std::string& l : choice_screen(prog)) want.push_back(l);
    want.push_back(" Uses  2020 mass table");
    want.push_back(prog == "recipx" ? " REACTION T(p,n)3He                           "
                                    : " NEUTRONS from the REACTION T(p,n)3He                           ");
    want.push_back("");
    std::vector<std::string> got = lines_of(r.screen);
    ASSERT_GE(got.size(), want.size());
    got.resize(want.size());
    EXPECT_EQ(got, want);
  }
}

TEST(RunProgram, SetupTableStopEndsWithItsText) {
  for (const std::string prog : kPrograms) {
    for (const std::string typed : {"0\n", "5\n"}) {
      SCOPED_TRACE(prog + " " + typed);
      RunResult r = run_program(prog, fixture(), typed);
      EXPECT_EQ(r.status, 1);
      std::vector<std::string> want = choice_screen(prog);
      want.push_back(" ERROR in connection with SETUP table");
      EXPECT_EQ(lines_of(r.screen), want);
    }
  }
}

TEST(RunProgram, MissingDataFileIsNamed) {
  for (const std::string prog : kPrograms) {
    SCOPED_TRACE(prog);
    const std::string setup = prog == "recipx" ? "setrec.tab" : "setyie.tab";
    RunResult r = run_program(prog, fixture(false, true), "1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.screen.find("\"" + setup + "\""), std::string::npos) << r.screen;

    r = run_program(prog, fixture(true, false), "1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.screen.find("\"mass.tab\""), std::string::npos) << r.screen;
  }
}
