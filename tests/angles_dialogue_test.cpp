// The angle dialogues: the contspec count and lines, the option dialogue of the other programs
// (typed list, constant spacing in degrees and in the cosine, low-energy-group option) and the
// angle file. Expected angle lists are worked out by hand in each case.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "common/records.h"
#include "dialogue/angles.h"
#include "dialogue/dialogue.h"
#include "tests/program_for.h"
#include "tests/prompts.h"

using namespace suite;

namespace {


// Every answer gets its own newline, so an empty string stands for Enter pressed on a blank line.
std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

// Holds the arguments anginp works on, so they carry over from one dialogue call to the next
// within a test. The angle list and the CM flag live in the global records blank and ausg instead,
// which SetUp does not reset; a test that depends on their starting state sets it first.
struct AngleDialogue : ::testing::Test {
  // nang and ang1 start at -99, a value no test expects, so a dialogue that leaves them unwritten
  // is noticed.
  int irecip = 0, nang = -99, kgroup = 0, idbl = 1;
  double ang1 = -99;
  void SetUp() override {
    // Radians per degree: atan(1) is pi/4, and a 45th of it is pi/180 = 0.01745.
    blank.degrad = std::atan(1.0) / 45.0;
    allgdt.q_value = -1.6;  // endothermic: the low-energy group exists
  }
  // Runs anginp with the given typed lines; returns the screen.
  std::string dialogue(const std::vector<std::string>& typed) {
    // The feed and the capture are local, so they cover this one call, and the screen text is
    // taken before they go out of scope.
    KeyboardFeed keys(lines(typed));
    ScreenCapture screen;
    anginp(irecip, ang1, nang, kgroup, idbl);
    return screen.str();
  }
  // The list in force, counted by blank.nang and not by the member nang, which the tests check
  // separately. blank.ang is indexed from 1, the returned vector from 0.
  std::vector<double> list() const {
    std::vector<double> v;
    for (int i = 1; i <= blank.nang; ++i) v.push_back(blank.ang(i));
    return v;
  }
};

// The size check comes first because the loop indexes got by the length of want. A failed ASSERT
// leaves only this helper, and the calling test goes on. A tolerance of 0 demands exact equality.
void expect_list(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "angle " << i + 1;
}

// ---------------------------------------------------------------- contspec

TEST_F_FOR(AngleDialogue, ContspecCountSignIgnoredAndAnglesFolded, Program::contspec) {
  // The count -3 still reads three angles and leaves the lab frame. 200 folds to 360 - 200 = 160,
  // and -30 loses its sign.
  const std::string screen = dialogue({"-3", "10", "200", "-30"});
  EXPECT_EQ(screen, prompt::line(prompt::white_count) + prompt::line(prompt::white_lines));
  expect_list(list(), {10, 160, 30}, 0);
  EXPECT_EQ(nang, 3);
  EXPECT_EQ(ang1, 10.0);
  EXPECT_EQ(ausg.icm, 0);
  EXPECT_EQ(kgroup, 0);  // no marker on the line-by-line path
}

// An empty or zero count becomes 1 and a count of 500 becomes 181, each without a message on the
// screen.
TEST_F_FOR(AngleDialogue, ContspecCountCorrectedWithoutMessage, Program::contspec) {
  for (const char* count : {"", "0"}) {
    SCOPED_TRACE(count);
    allgdt.q_value = 2.0;  // no marker
    EXPECT_EQ(dialogue({count, "33"}), prompt::line(prompt::white_count) + prompt::line(prompt::white_one));
    EXPECT_EQ(nang, 1);
    EXPECT_EQ(blank.ang(1), 33.0);
  }
  std::vector<std::string> typed{"500"};
  // Exactly 181 answers are fed, the number left after the cut from 500. The remainder keeps each
  // angle below 180, so none is folded; the 180th is 0 and the 181st is 1.
  for (int i = 1; i <= 181; ++i) typed.push_back(std::to_string(i % 180));
  EXPECT_EQ(dialogue(typed), prompt::line(prompt::white_count) + prompt::line(prompt::white_lines));
  EXPECT_EQ(nang, 181);
  EXPECT_EQ(blank.nang, 181);
  EXPECT_EQ(blank.ang(181), 1.0);
}

// Two limits are pinned here. 179.9999 still counts as 180 degrees (kgroup 2, CM flag set, message
// shown), while 179.9998 does not. The marker 90.0001 is added as a second angle only where the
// typed angle is at most 90, Q is at most 0 and idbl is not 0 on entry; 95 degrees, Q = 1 or idbl
// = 0 each leave a single angle.
TEST_F_FOR(AngleDialogue, ContspecSingleAngle, Program::contspec) {
  struct {
    const char* typed;
    double q;
    int idbl_in, kgroup_in;
    std::vector<double> want;
    int kgroup, idbl, icm;
    bool msg180;
  } cases[] = {
      {"180", -1.6, 1, 0, {180}, 2, 1, 1, true},
      {"179.99995", -1.6, 1, 0, {179.99995}, 2, 1, 1, true},
      {"180.0001", -1.6, 1, 0, {180.0001}, 2, 1, 1, true},
      {"179.9999", -1.6, 0, 0, {179.9999}, 2, 0, 1, true},
      {"179.9998", -1.6, 1, 0, {179.9998}, 0, 1, 0, false},
      {"45", -1.6, 1, 0, {45, 90.0001}, 1, 1, 0, false},
      {"-45", -1.6, 1, 0, {45, 90.0001}, 1, 1, 0, false},
      {"90", 0.0, 5, 0, {90, 90.0001}, 1, 1, 0, false},  // Q = 0 counts; idbl becomes 1
      {"95", -1.6, 1, 0, {95}, 0, 1, 0, false},
      {"45", -1.6, 0, 0, {45}, 0, 0, 0, false},
      {"45", 1.0, 1, 0, {45}, 0, 1, 0, false},
      {"200", -1.6, 1, 0, {200}, 0, 1, 0, false},  // no folding on the single-angle path
      {"", -1.6, 1, 0, {0, 90.0001}, 1, 1, 0, false},
      // kgroup 2 of an earlier 180-degree answer does not outlive it
      {"45", -1.6, 1, 2, {45, 90.0001}, 1, 1, 0, false},
      {"95", -1.6, 1, 2, {95}, 0, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " kgroup in " + std::to_string(c.kgroup_in));
    allgdt.q_value = c.q;
    idbl = c.idbl_in;
    kgroup = c.kgroup_in;
    // Set to 1 beforehand so that the rows expecting 0 prove that the dialogue clears the flag
    // itself.
    ausg.icm = 1;
    const std::string screen = dialogue({"1", c.typed});
    EXPECT_EQ(screen, prompt::line(prompt::white_count) + prompt::line(prompt::white_one) + (c.msg180 ? prompt::line(prompt::white_180) : ""));
    expect_list(list(), c.want, 0);
    EXPECT_EQ(nang, static_cast<int>(c.want.size()));
    EXPECT_EQ(ang1, c.want[0]);
    EXPECT_EQ(kgroup, c.kgroup);
    EXPECT_EQ(idbl, c.idbl);
    EXPECT_EQ(ausg.icm, c.icm);
  }
}

// ---------------------------------------------------------------- option dialogue

TEST_F_FOR(AngleDialogue, NegativeCountTypedListIsCentreOfMass, Program::monoprod) {
  // Here the minus sign of the count selects centre-of-mass angles, unlike in contspec. The angles
  // fold as 360 - 200 = 160 and 360 - 300 = 60.
  const std::string screen = dialogue({"-4", "10", "200", "-30", "300"});
  EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::list));  // no low-energy option after a typed list
  expect_list(list(), {10, 160, 30, 60}, 0);
  EXPECT_EQ(nang, 4);
  EXPECT_EQ(ausg.icm, 1);
  EXPECT_EQ(ang1, 10.0);
}

TEST_F_FOR(AngleDialogue, TypedListFoldsOnceAndIgnoresSecondNumber, Program::monoprod) {
  // 400 folds to 360 - 400 = -40 and is not folded or made positive again, while ang1 receives the
  // magnitude 40. The empty answer counts as 0 degrees, and of "7,99" only the 7 is used.
  dialogue({"3", "400", "", "7,99"});
  expect_list(list(), {-40, 0, 7}, 0);
  EXPECT_EQ(ausg.icm, 0);
  EXPECT_EQ(ang1, 40.0);
}

TEST_F_FOR(AngleDialogue, FiveAnglesOverTheDefaultRange, Program::monoprod) {
  // The blank first angle leaves the typed list for the spacing question, the blank spacing answer
  // means equal steps in degrees, and the blank range means 0 to 180.
  const std::string screen = dialogue({"5", "", "", ""});
  EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::list) + prompt::line(prompt::spacing) + prompt::line(prompt::range) +
                        " Const. spacing OPTION: RANGE from   0.00 to 180.00 is divided into   4 "
                        "portions \n");
  // step 179.999999/4 = 44.99999975
  expect_list(list(), {0, 44.99999975, 89.9999995, 134.99999925, 179.999999}, 1e-9);
}

TEST_F_FOR(AngleDialogue, RangeAboveHalfCircleAskedAgainAndDescendingRange, Program::monoprod) {
  // The ranges 200,10 and 10,181 each have an end above 180, so the range is asked three times.
  // 90,30 is taken as typed, with steps of (30 - 90) / 2 = -30. No angle exceeds 90, so the
  // low-energy option follows, and the last blank line declines it.
  const std::string screen = dialogue({"3", "", "", "200,10", "10,181", "90,30", ""});
  EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::list) + prompt::line(prompt::spacing) + prompt::line(prompt::range) + prompt::line(prompt::range) + prompt::line(prompt::range) +
                        " Const. spacing OPTION: RANGE from  90.00 to  30.00 is divided into   2 "
                        "portions \n" + prompt::line(prompt::low));
  expect_list(list(), {90, 60, 30}, 1e-12);
}

TEST_F_FOR(AngleDialogue, CosineOptionEqualCosineSteps, Program::monoprod) {
  allgdt.q_value = 1.0;  // no low-energy option
  // The answer 2 to the spacing question selects equal steps in the cosine.
  const std::string screen = dialogue({"3", "", "2", "0,90"});
  EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::list) + prompt::line(prompt::spacing) + prompt::line(prompt::range) +
                        " COSINE option: RANGE from   0.00 to  90.00 is divided into   2 portions \n");
  // cosines 1, 0.5, 0
  expect_list(list(), {0, 60, 90}, 1e-9);
}

TEST_F_FOR(AngleDialogue, CosineToHalfCircleStaysANumber, Program::monoprod) {
  // Successive cosine differences can end a hair below -1 at a range end of 180 degrees.
  for (int n = 2; n <= 181; ++n) {
    // cosang is called directly, so the range is the only input it needs from the keyboard; the
    // conversion factor comes from SetUp.
    KeyboardFeed keys("0,180\n");
    ScreenCapture screen;
    cosang(n);
    for (int i = 1; i <= n; ++i) ASSERT_FALSE(std::isnan(blank.ang(i))) << n << " " << i;
    // The tolerance is wide because the arccosine is steep near -1: an error of 1e-14 in the
    // cosine shifts the angle by about sqrt(2e-14) = 1.4e-7 radians, or 8e-6 degrees.
    EXPECT_NEAR(blank.ang(n), 180.0, 1e-5) << n;
    EXPECT_EQ(blank.ang(1), 0.0);
  }
}

TEST_F_FOR(AngleDialogue, CountAbove181AskedAgain, Program::monoprod) {
  // 182 is refused and the count asked again; -181 is within the limit and also selects
  // centre-of-mass angles. 181 angles make 180 portions.
  const std::string screen = dialogue({"182", "-181", "", "", ""});
  EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::count) + prompt::line(prompt::list) + prompt::line(prompt::spacing) + prompt::line(prompt::range) +
                        " Const. spacing OPTION: RANGE from   0.00 to 180.00 is divided into 180 "
                        "portions \n");
  EXPECT_EQ(nang, 181);
  EXPECT_EQ(ausg.icm, 1);
  dialogue({"182", "1", "33"});
  EXPECT_EQ(nang, 1);
  EXPECT_EQ(ausg.icm, 0);  // the count answer asked again starts again in the lab frame
}

TEST_F_FOR(AngleDialogue, SingleAngleMustBeTyped, Program::monoprod) {
  for (const char* count : {"1", "0"}) {
    // A count of 0 is treated as 1. With a single angle a blank answer does not lead on to the
    // spacing question; the angle is asked again until one is typed, here at the third prompt.
    const std::string screen = dialogue({count, "", "", "-20"});
    EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::one) + prompt::line(prompt::one) + prompt::line(prompt::one));
    expect_list(list(), {20}, 0);
  }
}

TEST_F_FOR(AngleDialogue, LowEnergyGroupOption, Program::monoprod) {
  // The first row meets all the conditions, and each refused row breaks one of them: at most 90
  // angles, none above 90 degrees, lab frame, Q not positive, irecip 0 and idbl not 0. Only the
  // answer 1 takes the option, which adds one angle: 90 angles become 91.
  struct {
    const char* name;
    double q;
    int irecip, idbl;
    std::vector<std::string> typed;
    bool offered;
    int nang;
  } cases[] = {
      {"offered, taken", -1.6, 0, 1, {"3", "", "", "0,60", "1"}, true, 4},
      {"offered, declined", -1.6, 0, 1, {"3", "", "", "0,60", ""}, true, 3},
      {"offered, other number", -1.6, 0, 1, {"3", "", "", "0,60", "2"}, true, 3},
      {"Q = 0", 0.0, 0, 1, {"3", "", "", "0,60", "1"}, true, 4},
      {"cosine", -1.6, 0, 1, {"3", "", "2", "0,90", "1"}, true, 4},
      {"90 angles", -1.6, 0, 1, {"90", "", "", "0,90", "1"}, true, 91},
      {"91 angles", -1.6, 0, 1, {"91", "", "", "0,90"}, false, 91},
      {"one angle above 90", -1.6, 0, 1, {"3", "", "", "0,90.5"}, false, 3},
      {"CM angles", -1.6, 0, 1, {"-3", "", "", "0,60"}, false, 3},
      {"exothermic", 0.5, 0, 1, {"3", "", "", "0,60"}, false, 3},
      {"recipx", -1.6, 1, 1, {"3", "", "", "0,60"}, false, 3},
      {"single valued", -1.6, 0, 0, {"3", "", "", "0,60"}, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    allgdt.q_value = c.q;
    irecip = c.irecip;
    idbl = c.idbl;
    const std::string screen = dialogue(c.typed);
    EXPECT_EQ(screen.find(prompt::line(prompt::low)) != std::string::npos, c.offered);
    EXPECT_EQ(nang, c.nang);
    EXPECT_EQ(blank.nang, c.nang);
    // More than three angles among the offered rows means the option was taken. The added marker
    // lies just above 90 degrees and is closer to it than the 90.0001 of contspec.
    if (c.offered && c.nang > 3) {
      EXPECT_EQ(blank.ang(c.nang), 90.00000001);
    }
    if (!c.offered || c.nang == 3) {
      EXPECT_LE(blank.ang(c.nang), 90.5);
    }
  }
}

// ---------------------------------------------------------------- angle file

TEST_F_FOR(AngleDialogue, AngleFileCountSignIgnoredValuesAsTheyStand, Program::monoprod) {
  TempDir dir;
  // The count fills columns 1 to 5. The angles may spread over several lines, a carriage return
  // does no harm, and "abc" is never reached because the third angle completes the list.
  dir.write("cm.ang", "   -3 rest of the record is not read\n10 20\r\n30 abc\n");
  dir.write("raw.ang", "    4\n-10,200\n\n 400 1.5E1\n");
  const std::string screen = dialogue({"", "cm.ang"});
  EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::file));
  expect_list(list(), {10, 20, 30}, 0);
  EXPECT_EQ(nang, 3);
  EXPECT_EQ(ausg.icm, 1);
  dialogue({"", "raw.ang"});
  expect_list(list(), {-10, 200, 400, 15}, 0);  // no absolute value, no folding
  // As with typed angles, ang1 is the magnitude of the first angle although the list keeps -10.
  EXPECT_EQ(ang1, 10.0);
}

TEST_F_FOR(AngleDialogue, AngleFileOf181AnglesIsUsed, Program::monoprod) {
  TempDir dir;
  std::string text = "  181\n";
  // Ten numbers to a line. The 181st, 180, is followed by a blank and no newline, so the last
  // angle is read from an unterminated line.
  for (int i = 1; i <= 181; ++i) text += std::to_string(i - 1) + (i % 10 ? " " : "\n");
  dir.write("all.ang", text);
  dialogue({"", "all.ang"});
  EXPECT_EQ(nang, 181);
  EXPECT_EQ(blank.ang(181), 180.0);
}

TEST_F_FOR(AngleDialogue, UnusableAngleFileAsksForAnotherName, Program::monoprod) {
  TempDir dir;
  dir.write("good.ang", "    2\n5 6\n");
  // A null text means that no file is written, whereas an empty string creates an empty file. The
  // order of the rows matters: the null-value rows rely on the two-angle list that good.ang left
  // in the row before.
  struct {
    const char* file;
    const char* text;
    std::string message;
  } cases[] = {
      {"none.ang", nullptr, ""},  // cannot be opened: no message
      {"empty.ang", "", "  Angle file empty.ang: no count of angles in columns 1 to 5\n"},
      {"word.ang", "three\n1 2 3\n", "  Angle file word.ang: no count of angles in columns 1 to 5\n"},
      {"zero.ang", "    0\n1 2 3\n", "  Angle file zero.ang: count of angles is 0, no angle to evaluate\n"},
      {"big.ang", "  182\n1 2 3\n", "  Angle file big.ang: more than 181 angles\n"},
      {"short.ang", "    3\n10 20\n", "  Angle file short.ang: fewer angles than its count\n"},
      {"bad.ang", "    3\n10 x20 30\n", "  Angle file bad.ang: not a number: x20\n"},
      {"rep.ang", "    3\n0*10 20 30\n", "  Angle file rep.ang: not a number: 0*10\n"},
      // a null where the list in force (two angles, from good.ang) has no angle to keep
      {"null.ang", "    3\n1 2,,\n", "  Angle file null.ang: angle 3 is a null value, and no angle 3 stands before it\n"},
      {"slash.ang", "    4\n1 2 /\n", "  Angle file slash.ang: angle 3 is a null value, and no angle 3 stands before it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.text) dir.write(c.file, c.text);
    // Place 3 lies beyond the two angles of good.ang, so a value that a refused file stored there
    // would remain visible after the good file is read.
    blank.ang(3) = 77.0;
    const std::string screen = dialogue({"", c.file, "good.ang"});
    EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::file) + c.message + prompt::line(prompt::file));
    expect_list(list(), {5, 6}, 0);
    EXPECT_EQ(blank.ang(3), 77.0);  // a refused file wrote nothing into the list
    EXPECT_EQ(ausg.icm, 1);
  }
}

// The file is read list-directed: r*value repeats a value, a null value keeps the angle the
// list in force holds at that place, a slash makes every angle after it null.
TEST_F_FOR(AngleDialogue, AngleFileRepeatCountsAndNullValues, Program::monoprod) {
  TempDir dir;
  dir.write("rep.ang", "    4\n2*10,,30\n");
  dir.write("null.ang", "    4\n,40/\n");
  // Puts 5, 15, 25, 35 in force. rep.ang then gives 10 twice, keeps 25 for its null and sets 30;
  // null.ang keeps the first angle, sets 40, and its slash keeps the last two.
  dialogue({"4", "5", "15", "25", "35"});
  dialogue({"", "rep.ang"});
  expect_list(list(), {10, 10, 25, 30}, 0);
  dialogue({"", "null.ang"});
  expect_list(list(), {10, 40, 25, 30}, 0);
  EXPECT_EQ(ausg.icm, 1);
}

TEST_F_FOR(AngleDialogue, BlankFileNameReturnsToTheCount, Program::monoprod) {
  TempDir dir;
  // blank name at once; then a missing file given up with a name blank in its first five
  const std::string screen =
      dialogue({"", "    ", "", "none.ang", "     x", "2", "5", "6"});
  // The first blank name leads back to the count. The missing file leads only to a second name
  // prompt, and "     x" counts as blank there, so the count comes up a third time and 2 starts a
  // typed list.
  EXPECT_EQ(screen, prompt::line(prompt::count) + prompt::line(prompt::file) + prompt::line(prompt::count) + prompt::line(prompt::file) + prompt::line(prompt::file) + prompt::line(prompt::count) + prompt::line(prompt::list));
  expect_list(list(), {5, 6}, 0);
  EXPECT_EQ(ausg.icm, 0);
}

TEST_F_FOR(AngleDialogue, EndOfInputAtTheFileNameEndsTheRun, Program::monoprod) {
  // The death test matches its pattern against the child's standard error, so the screen output is
  // redirected there. The single empty line answers the count, and the input ends at the file name
  // prompt.
  EXPECT_EXIT(
      {
        KeyboardFeed keys("\n");
        std::cout.rdbuf(std::cerr.rdbuf());
        anginp(irecip, ang1, nang, kgroup, idbl);
      },
      ::testing::ExitedWithCode(3), "File name containing CM angles");
}

}  // namespace
