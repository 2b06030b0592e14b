// Whole runs of the four programs: banners, the reaction choice with its silent rejection, the
// ways a run ends before and at the energy dialogue.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/kinematics_closed_form.h"
#include "tests/masses.h"
#include "common/fieldin.h"
#include "common/fmt.h"
#include "harness.h"
#include "xsdata_fixture.h"

using namespace suite;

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
const std::string kMass = "2020\n" + mass::line(0, 1, 0.5, mass::n) + mass::line(1, 1, 0.5, mass::p) +
                          mass::line(1, 3, 0.5, mass::t) + mass::line(2, 3, 0.5, mass::he3);

// The tables a chosen reaction needs: they are checked at the choice, before the dialogue.
// Four rows of T(p,n) at a flat angular distribution (the values do not matter here).
const std::string kLegendre = table_text(1.1, 20, 0, 0,
                                         {{1.1, 10, {1}}, {2, 20, {1}}, {10, 30, {1}}, {20, 40, {1}}});
const std::string kStopping = "       3\n 0.1 1.0 10.0\n 100.0 50.0 10.0\n";

std::map<std::string, std::string> fixture(bool setup = true, bool mass = true) {
  std::map<std::string, std::string> f;
  f["tpn.leg"] = kLegendre;
  f["tpn.el"] = kStopping;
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

// Screen of a choice the program rejects: the mass-table line, the lines naming the nuclides
// the table lacks, then the reaction choice from the banner again.
std::vector<std::string> rejected_choice_screen(const std::string& prog,
                                                const std::vector<std::string>& missing = {}) {
  std::vector<std::string> s = choice_screen(prog);
  s.push_back(" Uses  2020 mass table");
  for (const std::string& l : missing) s.push_back(l);
  for (const std::string& l : choice_screen(prog)) s.push_back(l);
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

// 7Li(p,n)7Be: neither 7Li nor 7Be is in the fixture's mass table.
const std::vector<std::string> kNo7 = {" Nuclide Z =   3, A =   7 not found in mass.tab",
                                       " Nuclide Z =   4, A =   7 not found in mass.tab"};

TEST(RunProgram, ReactionMissingFromTheMassTableNamesTheNuclidesAndReturnsToTheBanner) {
  for (const std::string prog : kPrograms) {
    SCOPED_TRACE(prog);
    RunResult r = run_program(prog, fixture(), "2\n");
    EXPECT_EQ(r.status, 3);
    std::vector<std::string> want = rejected_choice_screen(prog, kNo7);
    want.push_back("");
    want.push_back(kEndOfInput);
    EXPECT_EQ(lines_of(r.screen), want);
  }
}

TEST(RunProgram, QValueThatIsNotANumberReturnsToTheBanner) {
  // Rest energies of 1e308: both mass sums overflow and Q = inf - inf is not a number. Such a
  // reaction must be sent back to the banner like one with |Q| above 40 MeV, not computed.
  std::map<std::string, std::string> f = fixture();
  f["mass.tab"] =
      "2020\n"
      "  0  1 0.5 1.000000E+308\n"
      "  1  1 0.5 1.000000E+308\n"
      "  1  3 0.5 1.000000E+308\n"
      "  2  3 0.5 1.000000E+308\n";
  for (const std::string prog : kPrograms) {
    SCOPED_TRACE(prog);
    RunResult r = run_program(prog, f, "1\n");
    EXPECT_EQ(r.status, 3);
    std::vector<std::string> want = rejected_choice_screen(prog);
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
    std::vector<std::string> want = rejected_choice_screen(prog, kNo7);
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

// ---- the reaction messages before the energy dialogue ----------------------------------------

namespace {

const double kMN = mass::n, kMP = mass::p, kMT = mass::t, kMHe3 = mass::he3;

const std::string kSetup3 =
    "     0\n"
    "  reactions 1, 3, 4\n"
    "    1   T(p,n)3He\n"
    "        tpn.leg    tpn.el\n"
    "         1   3   1   1    0.0000\n"
    "        1.00000\n"
    "    3   H(t,n)3He\n"
    "        tpn.leg    tpn.el\n"
    "         3   1   1   1    0.0000\n"
    "        1.00000\n"
    "    4   D(d,n)3He\n"
    "        ddn.leg    tpn.el\n"
    "         2   2   1   1    0.0000\n"
    "        1.00000\n"
    " 1000\n";

std::string mass_table(double he3) {
  return "2020\n" + mass::line(0, 1, 0.5, mass::n) + mass::line(1, 1, 0.5, mass::p) +
         mass::line(1, 2, 1.0, mass::d) + mass::line(1, 3, 0.5, mass::t) + mass::line(2, 3, 0.5, he3);
}

RunResult run_reaction(const std::string& prog, const std::string& id, double he3 = kMHe3) {
  std::map<std::string, std::string> f;
  f["setyie.tab"] = kSetup3;
  f["setrec.tab"] = kSetup3;
  f["mass.tab"] = mass_table(he3);
  f["tpn.el"] = kStopping;
  f["tpn.leg"] = kLegendre;
  f["ddn.leg"] = kLegendre;
  f["for002.dat"] = "stale listing\n";
  f["for001.dat"] = "stale scratch\n";
  return run_program(prog, f, id + "\n");
}

// A line with the characters of its numbers replaced by '#' (field widths stay), and the numbers.
std::string skeleton(const std::string& line, std::vector<double>& nums) {
  // A number here: an optional sign, digits, a point, digits.
  std::string out = line;
  auto digit = [&](std::size_t k) { return k < line.size() && line[k] >= '0' && line[k] <= '9'; };
  for (std::size_t k = 0; k < line.size();) {
    std::size_t e = k + (line[k] == '-' || line[k] == '+' ? 1 : 0), d = e;
    while (digit(e)) ++e;
    if (e > d && e < line.size() && line[e] == '.' && digit(e + 1)) {
      ++e;
      while (digit(e)) ++e;
      nums.push_back(std::stod(line.substr(k, e - k)));
      out.replace(k, e - k, e - k, '#');
      k = e;
    } else {
      k = e > k ? e : k + 1;
    }
  }
  return out;
}

// The screen lines after the mass-table line against want, the numbers of the third line
// masked by skeleton() and handed back in nums.
::testing::AssertionResult lines_match_with_numbers(const std::string& screen,
                                                    const std::vector<std::string>& want,
                                                    std::vector<double>& nums) {
  std::vector<std::string> got = after_mass_line(screen);
  if (got.size() < want.size())
    return ::testing::AssertionFailure() << "only " << got.size() << " lines:\n" << screen;
  got.resize(want.size());
  got[2] = skeleton(got[2], nums);
  if (got != want) return ::testing::AssertionFailure() << "screen was:\n" << screen;
  return ::testing::AssertionSuccess();
}

// Threshold of m1 + m2 -> m3 + m4 (lab kinetic energy of m1): W = m3 + m4 in closed form.
double threshold(double m1, double m2, double m3, double m4) {
  return static_cast<double>(cf::threshold({m1, m2, m3, m4}));
}
double double_valued_end(double m1, double m2, double m3, double m4) {
  return static_cast<double>(cf::double_valued_end({m1, m2, m3, m4}));
}

const std::string kLowBranch1 = " If starting energy is in the double valued range, the LOW-energy branch ";
const std::string kLowBranch2 = " is automatically included.";

}  // namespace

TEST(RunProgram, DoubleValuedRangeOnAHeavierTarget) {
  // p + t: threshold plus 1e-6 MeV; upper end of the range lowered by 2.1e-6 MeV.
  const double ethr = threshold(kMP, kMT, kMN, kMHe3) + 1e-6;
  const double upper = double_valued_end(kMP, kMT, kMN, kMHe3) - 2.1e-6;
  ASSERT_NEAR(ethr, 1.018979, 1e-6);  // closed form, the rest energies of mass.tab
  ASSERT_NEAR(upper, 1.147255, 1e-6);
  for (const std::string prog : {"monoprod", "monoprev", "contspec"}) {
    SCOPED_TRACE(prog);
    RunResult r = run_reaction(prog, "1");
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.status, 0);  // the keyboard ends at the energy dialogue
    std::vector<std::string> want = {
        " NEUTRONS from the REACTION T(p,n)3He                           ", "",
        " Between   ######## and   ######## MeV LAB cross sections are double valued"};
    if (prog == "contspec") {
      want.push_back(kLowBranch1);
      want.push_back(kLowBranch2);
    }
    std::vector<double> nums;
    ASSERT_TRUE(lines_match_with_numbers(r.screen, want, nums));
    ASSERT_EQ(nums.size(), 2u);
    EXPECT_NEAR(nums[0], ethr, 1e-6);
    EXPECT_NEAR(nums[1], upper, 1e-6);
    // The listing (and the scratch file) was created anew for the energy dialogue.
    ASSERT_EQ(r.files.count("for002.dat"), 1u);
    EXPECT_EQ(r.files["for002.dat"].find("stale"), std::string::npos);
    EXPECT_EQ(r.files["for001.dat"].find("stale"), prog == "contspec" ? std::string::npos : 0u);
  }
}

TEST(RunProgram, ThresholdOnAProtonTarget) {
  // t + p (inverse kinematics): threshold plus 1e-6 and 2e-6 MeV; always double valued.
  const double ethr = threshold(kMT, kMP, kMN, kMHe3) + 3e-6;
  for (const std::string prog : {"monoprod", "contspec"}) {
    SCOPED_TRACE(prog);
    RunResult r = run_reaction(prog, "3");
    EXPECT_NE(r.status, 0);
    std::vector<std::string> want = {
        " NEUTRONS from the REACTION H(t,n)3He                           ", "",
        " THRESHOLD energy of reaction is   ######## MeV",
        " Lab cross sections are DOUBLE valued. Access to LOW energy group"};
    if (prog == "monoprod") {
      want.push_back(" via CM angles OR by requesting at least one angle Outside the cone");
      want.push_back("");
    } else {
      want.push_back(" by input of a NEGATIVE angle number");
      want.push_back("");
      want.push_back(kLowBranch1);
      want.push_back(kLowBranch2);
    }
    std::vector<double> nums;
    ASSERT_TRUE(lines_match_with_numbers(r.screen, want, nums));
    ASSERT_EQ(nums.size(), 1u);
    EXPECT_NEAR(nums[0], ethr, 1e-6);
  }
}

TEST(RunProgram, NoThresholdMessagesForPositiveQOrTheReciprocalProgram) {
  struct {
    std::string prog, id, reaction_line;
  } cases[] = {
      {"monoprod", "4", " NEUTRONS from the REACTION D(d,n)3He                           "},
      {"contspec", "4", " NEUTRONS from the REACTION D(d,n)3He                           "},
      // recipx: 3He(n,d)D has Q < 0, T(p,n)3He read backwards Q > 0; neither prints more.
      {"recipx", "4", " REACTION D(d,n)3He                           "},
      {"recipx", "1", " REACTION T(p,n)3He                           "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prog + " " + c.id);
    RunResult r = run_reaction(c.prog, c.id);
    EXPECT_NE(r.status, 0);
    std::vector<std::string> got = after_mass_line(r.screen);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], c.reaction_line);
    EXPECT_EQ(got[1], "");
    for (const char* text : {" Between", " THRESHOLD", " Lab cross", " If starting"})
      EXPECT_EQ(r.screen.find(text), std::string::npos) << text;
  }
}

TEST(RunProgram, QValueZeroHasNoFiniteUpperEnd) {
  // 3He made heavier so that Q = 0 exactly: no threshold, no search; every energy counts as
  // double valued, which the line shows as an infinite upper end.
  RunResult r = run_reaction("monoprod", "1", kMP + kMT - kMN);
  std::vector<std::string> got = after_mass_line(r.screen);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[2], " Between   0.000000 and   Infinity MeV LAB cross sections are double valued");
}

// ---- the shipped data tables ----------------------------------------------------------------

namespace {

struct Entry {
  int id;
  std::string reaction;  // A36 as read
};

// The reactions of a shipped setup table: every ID line after the listing.
std::vector<Entry> reactions_of(const std::string& tab) {
  std::vector<std::string> l = lines_of(tab);
  std::vector<Entry> out;
  int nlist = 0;
  if (l.empty() || !read_fields(l[0], "(I6)", nlist)) return out;
  for (std::size_t k = static_cast<std::size_t>(nlist) + 2; k < l.size(); ++k) {
    Entry e{0, ""};
    if (!read_fields(l[k], "(I5,3X,A36)", e.id, e.reaction)) continue;
    if (e.id == 1000) break;
    if (e.id != 0) out.push_back(e);
  }
  return out;
}

}  // namespace

TEST(RunProgram, EveryShippedReactionIsAccepted) {
  // Every reaction of the shipped setup tables has its four particles in the shipped mass table
  // (it is not sent back to the banner) and gets as far as the energy dialogue.
  if (!std::filesystem::exists(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / "mass.tab"))
    GTEST_SKIP() << "no shipped data";
  const std::map<std::string, std::string> data = shipped_data();
  for (const std::string prog : {"monoprod", "recipx"}) {
    const std::vector<Entry> entries = reactions_of(data.at(prog == "recipx" ? "setrec.tab" : "setyie.tab"));
    EXPECT_FALSE(entries.empty());
    for (const Entry& e : entries) {
      SCOPED_TRACE(prog + " ID " + std::to_string(e.id));
      RunResult r = run_program(prog, data, std::to_string(e.id) + "\n");
      EXPECT_FALSE(r.timed_out);
      std::vector<std::string> got = after_mass_line(r.screen);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got[0], (prog == "recipx" ? " REACTION " : " NEUTRONS from the REACTION ") + e.reaction);
    }
  }
}

// One answer that filled the disk: monoprod run "1.,2147483647" from 2 MeV from the top down,
// two thousand million energies far above T(p,n)'s table (1.019 to 20 MeV), 700 MB in ten
// seconds. The series is reduced to the energies up to a table width above the table, 2 to 38
// MeV, with one line saying so, and ends as any other.
TEST(RunProgram, SeriesFarBeyondTheTableIsReduced) {
  if (!std::filesystem::exists(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / "setyie.tab"))
    GTEST_SKIP() << "no shipped data";
  const RunResult r = run_program("monoprod", shipped_data(), "1\n2\n1.,2147483647\n1\n0\n\n", 20);
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(" Number of energy steps reduced to         37: the energies would rise beyond    "
                          "38.9810 MeV, far outside the LEGENDRE table\n"),
            std::string::npos)
      << r.screen;
  const std::vector<double> energies = values_after(r.files.at("for002.dat"), " INCIDENT LAB ENERGY");
  ASSERT_EQ(energies.size(), 37u);
  EXPECT_EQ(energies.front(), 38);
  EXPECT_EQ(energies.back(), 2);
}
