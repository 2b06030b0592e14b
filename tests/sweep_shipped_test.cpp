// Whole runs of the four programs on the shipped data tables: beam and neutron-energy answers
// across every table's range, thin and thick targets, normal and inverse kinematics, the
// low-energy group, centre-of-mass and cosine-spaced angles. A run must end normally, print no
// unphysical value, never warn about the Legendre interpolation or the table range for energies
// inside the tables, and end with status 3 wherever the keyboard input runs out.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

using namespace suite;

namespace {

bool have_shipped_data() {
  return std::filesystem::exists(std::filesystem::path(SUITE_SOURCE_DIR) / "data" / "setyie.tab");
}

// A value that overflowed its field ("****"), or a floating-point value that is not finite (the
// word nan, inf or infinity in any case). Plain string checks, not <regex>: gcc 12 warns falsely
// inside <regex> in the sanitizer build.
bool unphysical(const std::string& line) {
  if (line.find("****") != std::string::npos) return true;
  const auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t i = 0; i < line.size();) {
    if (!word_char(line[i])) {
      ++i;
      continue;
    }
    std::string word;
    for (; i < line.size() && word_char(line[i]); ++i)
      word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))));
    if (word == "nan" || word == "inf" || word == "infinity") return true;
  }
  return false;
}

std::string first_unphysical(const std::string& text) {
  for (const std::string& line : lines_of(text))
    if (unphysical(line)) return line;
  return "";
}

// Angle answers of the option dialogue (monoprod, monoprev, recipx).
const std::string kDeg7 = "7\n\n\n\n";               // 0 to 180 degrees in 6 portions
const std::string kCm5 = "-5\n\n\n\n";               // centre-of-mass 0 to 180 degrees
const std::string kCos5 = "5\n\n2\n\n";              // equal cosine spacing
const std::string kLow4 = "4\n\n\n0,90\n1\n";        // 0 to 90 degrees plus the low-energy group
const std::string kOne0 = "1\n0\n";                  // a single angle of 0 degrees

struct Case {
  const char* prog;
  const char* what;
  std::string keys;
};

// Every energy answered here lies inside the Legendre table of its reaction (for recipx: the
// source-reaction energy found by detailed balance does).
std::vector<Case> in_range_cases() {
  return {
      {"monoprod", "T(p,n) thin: double-valued range, mid, near the top, neutron energy",
       "1\n" "1.05\n\n" + kLow4 + "1.147\n\n" + kLow4 + "3\n\n" + kDeg7 + "19.9\n\n" + kCm5 +
           "-1\n\n" + kOne0 + "\n"},
      {"monoprod", "7Li(p,n) thick: near threshold, series, neutron energies",
       "-7\n" "1.9\n0.005,3\n" + kLow4 + "5\n-0.5,3\n" + kCos5 + "-1\n\n" + kOne0 +
           "-10\n-2,3\n" + kDeg7 + "\n"},
      {"monoprev", "9Be(a,n) thick: low, mid, top of the table",
       "-11\n" "0.3\n\n" + kDeg7 + "5\n0.5,3\n" + kCm5 + "14.9\n\n" + kOne0 + "\n"},
      {"monoprod", "T(d,n) thin: from 10 keV to 39.9 MeV",
       "5\n" "0.01\n\n" + kDeg7 + "1\n\n" + kCos5 + "39.9\n\n" + kCm5 + "-15\n\n" + kOne0 + "\n"},
      {"monoprod", "H(t,n) inverse: tabulated series and low-energy group",
       "12\n" "3.1\n4,-2\n" + kLow4 + "59\n\n" + kDeg7 + "\n"},
      {"monoprod", "H(7Li,n) inverse thick: near threshold and high",
       "-13\n" "13.2\n\n" + kLow4 + "100\n\n" + kCm5 + "-5\n\n" + kOne0 + "\n"},
      {"monoprev", "7Li(p,n)7Be* thin", "10\n" "2.4\n\n" + kLow4 + "15\n\n" + kDeg7 + "\n"},
      {"monoprod", "D(d,n) TiD2 thick", "-4\n" "0.05\n\n" + kDeg7 + "19\n\n" + kCm5 + "\n"},
      {"recipx", "3He(n,p)T", "1\n" "1\n" + kDeg7 + "10\n" + kCm5 + "\n"},
      {"recipx", "3He(n,d)D", "2\n" "10\n" + kDeg7 + "\n"},
      {"recipx", "4He(n,d)T", "3\n" "30\n" + kDeg7 + "40\n" + kCos5 + "\n"},
      {"recipx", "7Be(n,p)7Li", "4\n" "1\n" + kDeg7 + "\n"},
      {"recipx", "12C(n,a)9Be", "5\n" "10\n" + kDeg7 + "\n"},
      {"contspec", "D(d,n) from 5 MeV at 0 degrees", "3\n" "5\n0.2,10\n1\n0\n\n"},
      {"contspec", "7Li(p,n) in the double-valued range with the low-energy group",
       "7\n" "1.9\n0.005,5\n1\n20\n\n"},
      {"contspec", "H(t,n) inverse with the low-energy group", "12\n" "3.3\n0.02,10\n1\n10\n\n"},
      {"contspec", "T(d,n) at 180 degrees centre of mass", "6\n" "10\n0.2,10\n1\n180\n\n"},
      {"contspec", "9Be(a,n) from a neutron energy, three angles", "11\n" "-9\n0.3,8\n3\n0\n30\n60\n\n"},
      {"monoprod", "9Be(a,n)12C* 4.439 thick: low and top of the table",
       "-14\n" "1.6\n\n" + kDeg7 + "14.9\n\n" + kCm5 + "\n"},
      {"monoprod", "9Be(a,n)12C* 7.654 thick: double-valued range and high",
       "-15\n" "2.9\n\n" + kLow4 + "10\n\n" + kDeg7 + "\n"},
      {"monoprev", "9Be(p,n)9B thick: near threshold and near the top",
       "-16\n" "2.06\n\n" + kLow4 + "29.9\n\n" + kDeg7 + "\n"},
      {"monoprod", "6Li(d,n)7Be Li metal thick: low and high", "-17\n" "0.1\n\n" + kDeg7 + "4.9\n\n" + kOne0 + "\n"},
      {"contspec", "6Li(d,n)7Be on LiF at 0 degrees", "18\n" "2\n0.2,10\n1\n0\n\n"},
  };
}

}  // namespace

TEST(SweepShipped, RunsInsideTheTablesEndCleanlyWithPhysicalValues) {
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const std::map<std::string, std::string> data = shipped_data();
  for (const Case& c : in_range_cases()) {
    SCOPED_TRACE(std::string(c.prog) + ": " + c.what);
    const RunResult r = run_program(c.prog, data, c.keys);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.errors, "");  // also where sanitizer reports would go
    EXPECT_NE(r.screen.find(" COMMENT: cross section and yield data depend on data base in file: "),
              std::string::npos);
    // The answers stay in step with the dialogue: no refused or unreachable energy.
    EXPECT_EQ(r.screen.find("Input ERROR"), std::string::npos);
    EXPECT_EQ(r.screen.find("Redo input!"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("NOT accessible"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("Interpolation ERROR"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("Energy out of range of LEGENDRE table"), std::string::npos) << r.screen;
    EXPECT_EQ(first_unphysical(r.screen), "");
    ASSERT_TRUE(r.files.count("for002.dat"));
    EXPECT_NE(r.files.at("for002.dat").find("INCIDENT LAB ENERGY"), std::string::npos);
    for (const auto& [name, text] : r.files)
      if (name == "for002.dat" || name == "for001.dat" || name.ends_with(".spc")) {
        SCOPED_TRACE(name);
        EXPECT_EQ(first_unphysical(text), "");
      }
    if (std::string(c.prog) == "contspec" && c.keys.find("\n3\n0\n30\n60\n") == std::string::npos) {
      // One angle: the spectrum file is written.
      bool spectrum = false;
      for (const auto& entry : r.files) spectrum = spectrum || entry.first.ends_with(".spc");
      EXPECT_TRUE(spectrum) << r.screen;
    }
  }
}

TEST(SweepShipped, WantedNeutronEnergyIsTheZeroDegreeEnergyOfTheListing) {
  // A negative answer asks for that neutron energy at 0 degrees: the angle line of the listing
  // shows it in its energy column (F10.5 above 1 MeV), whatever the reaction and the target.
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const std::map<std::string, std::string> data = shipped_data();
  struct Want {
    const char* id;
    double en;
  };
  for (const Want& w : {Want{"1", 2.5}, Want{"-3", 5.0}, Want{"5", 16.0}, Want{"-8", 1.5},
                        Want{"9", 3.0}, Want{"11", 8.0}, Want{"-12", 2.0}, Want{"13", 20.0}}) {
    SCOPED_TRACE(std::string("ID ") + w.id);
    char answer[32];
    std::snprintf(answer, sizeof answer, "-%.1f", w.en);
    const RunResult r = run_program("monoprod", data, std::string(w.id) + "\n" + answer + "\n\n" + kOne0 + "\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::vector<std::string> lines = lines_of(r.files.at("for002.dat"));
    double shown = -1;
    for (const std::string& line : lines) {
      std::istringstream in(line);
      double lab = -1, cross = 0, energy = 0;
      if (line.rfind("       0.00", 0) == 0 && (in >> lab >> cross >> energy)) shown = energy;
    }
    EXPECT_NEAR(shown, w.en, 1.5e-5);
  }
}

TEST(SweepShipped, EndOfInputAtEveryPromptEndsWithStatusThree) {
  // Each script runs to a normal end; cut after any of its lines, the next keyboard read (a
  // prompt, or an angle line read without one) meets the end of input.
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const std::map<std::string, std::string> data = shipped_data();
  const std::vector<Case> scripts = {
      {"monoprod", "thick, low-energy group, angle file name",
       "-7\n1.9\n0.005,2\n4\n\n\n0,90\n1\n5\n\n\nnone.dat\n\n1\n0\n-1\n\n1\n0\n\n"},
      {"monoprev", "typed angle list", "3\n5\n\n3\n10\n20\n30\n\n"},
      {"recipx", "one energy", "2\n10\n-3\n\n\n\n\n"},
      {"contspec", "beam energy, spacing refused then accepted", "7\n1.9\n0.0005,5\n0.005,5\n1\n20\n\n"},
  };
  for (const Case& s : scripts) {
    SCOPED_TRACE(std::string(s.prog) + ": " + s.what);
    const RunResult whole = run_program(s.prog, data, s.keys);
    ASSERT_EQ(whole.status, 0) << whole.screen;
    std::vector<std::string> lines = lines_of(s.keys);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string cut;
      for (std::size_t i = 0; i < k; ++i) cut += lines[i] + "\n";
      SCOPED_TRACE("after " + std::to_string(k) + " lines");
      const RunResult r = run_program(s.prog, data, cut);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 3) << r.screen;
    }
  }
}

TEST(SweepShipped, GarbageAnswersAreAskedAgain) {
  // Letters, an exponent without a decimal point, two signs, a line far longer than the 12
  // characters read: each is refused and the question is asked again.
  if (!have_shipped_data()) GTEST_SKIP() << "no shipped data";
  const std::map<std::string, std::string> data = shipped_data();
  const std::string garbage = "abc\n1e3\n--1\n" + std::string(200, 'x') + "\n";
  const RunResult r = run_program(
      "monoprod", data,
      garbage + "3\n" + garbage + "5\n" + garbage + "\n" + garbage + "1\n" + garbage + "0\n\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.screen;
  std::size_t refused = 0;
  for (std::size_t at = r.screen.find("  Input ERROR, repeat input! "); at != std::string::npos;
       at = r.screen.find("  Input ERROR, repeat input! ", at + 1))
    ++refused;
  EXPECT_EQ(refused, 20u);
  EXPECT_NE(r.files.at("for002.dat").find("INCIDENT LAB ENERGY    5.000000"), std::string::npos);
}
