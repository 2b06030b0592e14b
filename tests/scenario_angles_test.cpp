// Whole runs through every path of the angle dialogue, in each program that has it. The
// listing lines are checked column by column against closed-form two-body kinematics and the
// fixture's Legendre tables (scenario_fixture.h).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "harness.h"
#include "prompts.h"
#include "scenario_fixture.h"

using namespace suite;

namespace {

using namespace scen;

// A monoprod/monoprev angle line (F11.2 and fields of 10 columns) against the closed form. The
// layout of the energy and laboratory cross-section fields depends on the neutron energy and
// the centre-of-mass cross section.
void expect_mono_line(const std::string& l, const Line& w) {
  SCOPED_TRACE("line '" + l + "'");
  ASSERT_EQ(l.size(), 51u);
  EXPECT_NEAR(field(l, 0, 11), w.thlab, 0.0051);
  const bool e_fixed = w.elab >= 1.0, s_fixed = w.sigcm >= 0.1;
  EXPECT_EQ(l.substr(11, 10).find('E') == std::string::npos, s_fixed);
  EXPECT_EQ(l.substr(21, 10).find('E') == std::string::npos, e_fixed);
  if (s_fixed) EXPECT_NEAR(field(l, 11, 10), w.sglab, 0.0006 + 2e-5 * w.sglab);
  else EXPECT_NEAR(field(l, 11, 10), w.sglab, 6e-4 * w.sglab);
  if (e_fixed) EXPECT_NEAR(field(l, 21, 10), w.elab, 6e-6 + 1e-6 * w.elab);
  else EXPECT_NEAR(field(l, 21, 10), w.elab, 6e-4 * w.elab);
  EXPECT_NEAR(field(l, 31, 10), w.thcm, 0.0052);
  EXPECT_NEAR(field(l, 41, 10), w.sigcm, 0.0006 + 2e-5 * w.sigcm);
}


struct Expected {
  double th;  // requested angle, degrees
  bool cm;    // a centre-of-mass angle
  bool high;  // laboratory angle: high-energy branch
};

struct Scenario {
  const char* name;
  double energy;
  std::string angle_answers;            // after the step answer
  std::vector<std::string> screen;      // run of screen lines after the step prompt
  std::vector<Expected> lines;          // the angle lines, in order
  std::map<std::string, std::string> extra_files;
};

std::string many_angles() {
  std::string t = "  182\n";
  for (int k = 0; k < 182; ++k) t += " 1.0";
  return t + "\n";
}

std::vector<Scenario> scenarios() {
  const double top = 179.999999;
  return {
      {"typed list, laboratory angles folded once", 3.0, "3\n10\n200\n-30\n",
       {prompt::count, prompt::list, "", prompt::energy},
       {{10, false, true}, {160, false, true}, {30, false, true}}, {}},
      {"negative count: centre-of-mass angles", 3.0, "-4\n10\n200\n-30\n300\n",
       {prompt::count, prompt::list, "", prompt::energy},
       {{10, true, true}, {160, true, true}, {30, true, true}, {60, true, true}}, {}},
      {"constant spacing in degrees over the default range", 3.0, "5\n\n\n\n",
       {prompt::count, prompt::list, prompt::spacing, prompt::range,
        " Const. spacing OPTION: RANGE from   0.00 to 180.00 is divided into   4 portions ", "",
        prompt::energy},
       {{0, false, true}, {top / 4, false, true}, {top / 2, false, true}, {3 * top / 4, false, true},
        {top, false, true}}, {}},
      {"range above 180 asked again, then a descending range", 3.0, "3\n\n1\n0,190\n90,30\n",
       {prompt::count, prompt::list, prompt::spacing, prompt::range, prompt::range,
        " Const. spacing OPTION: RANGE from  90.00 to  30.00 is divided into   2 portions ", "",
        prompt::energy},
       {{90, false, true}, {60, false, true}, {30, false, true}}, {}},
      {"constant spacing in cosine", 3.0, "3\n\n2\n0,90\n",
       {prompt::count, prompt::list, prompt::spacing, prompt::range,
        " COSINE option: RANGE from   0.00 to  90.00 is divided into   2 portions ", "",
        prompt::energy},
       {{0, false, true}, {60, false, true}, {90, false, true}}, {}},
      {"count 182 asked again; a single angle must be typed", 3.0, "182\n1\n\n25\n",
       {prompt::count, prompt::count, prompt::one, prompt::one, "", prompt::energy}, {{25, false, true}}, {}},
      {"angle file: missing, count 0, then good", 3.0, "\nnothere.ang\nzero.ang\ngood.ang\n",
       {prompt::count, prompt::file, prompt::file, "  Angle file zero.ang: count of angles is 0, no angle to evaluate",
        prompt::file, "", prompt::energy},
       {{10, true, true}, {20, true, true}, {30, true, true}},
       {{"zero.ang", "    0\n 10 20 30\n"}, {"good.ang", "   -3\n 10 20\n 30 40\n"}}},
      {"angle file: short, too many, not a number, then good", 3.0,
       "\nshort.ang\nmany.ang\nbad.ang\ngood.ang\n",
       {prompt::count, prompt::file, "  Angle file short.ang: fewer angles than its count", prompt::file,
        "  Angle file many.ang: more than 181 angles", prompt::file,
        "  Angle file bad.ang: not a number: x20", prompt::file, "", prompt::energy},
       {{10, true, true}, {20, true, true}, {30, true, true}},
       {{"short.ang", "    4\n 10 20 30\n"},
        {"many.ang", many_angles()},
        {"bad.ang", "    2\n 10 x20\n"},
        {"good.ang", "    3\n 10\n 20\n 30\n"}}},
      {"blank file name goes back to the count", 3.0, "\n\n1\n15\n",
       {prompt::count, prompt::file, prompt::count, prompt::one, "", prompt::energy}, {{15, false, true}}, {}},
      // 1.1 MeV lies in the double-valued range (cone about 54 degrees): the option is offered
      // for a generated range inside 90 degrees; its marker adds the low-energy branch of every
      // angle of the range.
      {"low-energy-group option taken", 1.1, "3\n\n\n0,45\n1\n",
       {prompt::count, prompt::list, prompt::spacing, prompt::range,
        " Const. spacing OPTION: RANGE from   0.00 to  45.00 is divided into   2 portions ", prompt::low,
        "", prompt::energy},
       {{0, false, true}, {22.5, false, true}, {45, false, true}, {0, false, false},
        {22.5, false, false}, {45, false, false}}, {}},
      {"low-energy-group option declined", 1.1, "3\n\n\n0,45\n0\n",
       {prompt::count, prompt::list, prompt::spacing, prompt::range,
        " Const. spacing OPTION: RANGE from   0.00 to  45.00 is divided into   2 portions ", prompt::low,
        "", prompt::energy},
       {{0, false, true}, {22.5, false, true}, {45, false, true}}, {}},
  };
}

}  // namespace

TEST(ScenarioAngles, MonoprodAndMonoprevEveryOptionPath) {
  for (const std::string prog : {"monoprod", "monoprev"}) {
    for (const Scenario& s : scenarios()) {
      SCOPED_TRACE(prog + ": " + s.name);
      std::map<std::string, std::string> f = files();
      for (const auto& [n, text] : s.extra_files) f[n] = text;
      const std::string keys = "1\n" + std::to_string(s.energy) + "\n\n" + s.angle_answers + "\n";
      const RunResult r = run_program(prog, f, keys);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 0) << r.screen;
      std::vector<std::string> screen = lines_of(r.screen);
      // The cone line, when there is one, comes between the step prompt and the count prompt.
      std::vector<std::string> want = {" OR using tabulated energy values:  MAXIMUM energy, -2; "};
      if (s.energy < 1.147) {
        const double cone = static_cast<double>(cf::cone_deg(kTpn, s.energy));
        ASSERT_NEAR(cone, 54.26, 0.01);  // closed form, the rest energies of mass.tab
        // The printed half angle lies a small margin inside the closed-form cone.
        const std::string start = prog == std::string("monoprod")
                                      ? " At    1.100 MeV half opening angle of CONE is"
                                      : " Half opening angle of CONE is";
        bool found = false;
        for (const std::string& l : screen)
          if (l.rfind(start, 0) == 0 && l.size() > 8 && l.substr(l.size() - 8) == " degrees") {
            found = true;
            const double v = std::stod(l.substr(start.size(), l.size() - 8 - start.size()));
            EXPECT_NEAR(v, cone, 0.002) << l;
            EXPECT_LE(v, cone + 1e-4) << l;
            want.push_back(l);
          }
        EXPECT_TRUE(found) << r.screen;
      }
      for (const std::string& l : s.screen) want.push_back(l);
      EXPECT_TRUE(has_run(screen, want)) << join(want) << "----\n" << r.screen;
      const std::vector<std::string> got = number_lines(r.files.at("for002.dat"));
      ASSERT_EQ(got.size(), s.lines.size()) << r.files.at("for002.dat");
      for (std::size_t i = 0; i < got.size(); ++i) {
        const Expected& e = s.lines[i];
        expect_mono_line(got[i], e.cm ? at_cm(kTpn, s.energy, e.th, sigma_tpn)
                                      : at_lab(kTpn, s.energy, e.th, e.high, sigma_tpn));
      }
    }
  }
}

// recipx has the same option dialogue but never offers the low-energy group. Its lines hold the
// reciprocal reaction 3He(n,p)T: centre-of-mass angle, laboratory angle, kinetic energy and
// solid-angle ratio of the proton, from the closed form of n + 3He -> p + t.
TEST(ScenarioAngles, RecipxOptionDialogue) {
  const cf::Reaction rr{kN, kHe3, kP, kT};
  struct Case {
    const char* name;
    std::string answers;
    std::vector<std::string> screen;
    std::vector<Expected> lines;
  };
  const Case cases[] = {
      {"typed list", "3\n10\n200\n-30\n", {prompt::count, prompt::list, ""}, {{10, false, true}, {160, false, true}, {30, false, true}}},
      {"negative count", "-2\n10\n300\n", {prompt::count, prompt::list, ""}, {{10, true, true}, {60, true, true}}},
      {"degrees, no low-energy option", "3\n\n\n0,45\n",
       {prompt::count, prompt::list, prompt::spacing, prompt::range,
        " Const. spacing OPTION: RANGE from   0.00 to  45.00 is divided into   2 portions ", ""},
       {{0, false, true}, {22.5, false, true}, {45, false, true}}},
      {"cosine", "3\n\n2\n0,90\n",
       {prompt::count, prompt::list, prompt::spacing, prompt::range,
        " COSINE option: RANGE from   0.00 to  90.00 is divided into   2 portions ", ""},
       {{0, false, true}, {60, false, true}, {90, false, true}}},
      {"182 asked again", "182\n1\n\n25\n", {prompt::count, prompt::count, prompt::one, prompt::one, ""}, {{25, false, true}}},
      {"file", "\nnothere.ang\ngood.ang\n", {prompt::count, prompt::file, prompt::file, ""}, {{10, true, true}, {20, true, true}}},
  };
  const double en = 2.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> f = files();
    f["good.ang"] = "    2\n 10 20\n";
    const RunResult r = run_program("recipx", f, "1\n2\n" + c.answers + "\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.screen;
    std::vector<std::string> want = {" Incoming NEUTRON energy in MeV or <enter> for END: "};
    for (const auto& l : c.screen) want.push_back(l);
    EXPECT_TRUE(has_run(lines_of(r.screen), want)) << join(want) << "----\n" << r.screen;
    EXPECT_EQ(r.screen.find(prompt::low), std::string::npos);
    // The angle lines: the lines after the column header.
    std::vector<std::string> l = lines_of(r.files.at("for002.dat"));
    std::size_t k = 0;
    while (k < l.size() && l[k].rfind("  ANGLE   ANGLE", 0) != 0) ++k;
    ASSERT_EQ(l.size() - k - 1, c.lines.size()) << r.files.at("for002.dat");
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const std::string& line = l[k + 1 + i];
      SCOPED_TRACE(line);
      const Expected& e = c.lines[i];
      const Line w = e.cm ? at_cm(rr, en, e.th, sigma_tpn) : at_lab(rr, en, e.th, e.high, sigma_tpn);
      const double jac = static_cast<double>(cf::jacobian(rr, en, w.thcm * std::numbers::pi / 180));
      ASSERT_EQ(line.size(), 79u);
      EXPECT_NEAR(field(line, 0, 7), w.thcm, 0.0052);
      EXPECT_NEAR(field(line, 9, 6), w.thlab, 0.0051);
      EXPECT_NEAR(field(line, 15, 9), w.elab, 0.0006);
      EXPECT_NEAR(field(line, 24, 9), jac, 0.00006);
    }
  }
}

// contspec: the count and its corrections, one angle, the line-by-line list.
TEST(ScenarioAngles, ContspecCountAndList) {
  const std::string count = " NUMBER of ANGLES (lab.); if 1, a yield vs. energy file *.SPC is generated ";
  const std::string one = " INPUT of ONE angle: ";
  const std::string list = " ANGLES: individual input: LINE-BY-LINE ";
  struct Case {
    const char* name;
    std::string answers;
    std::vector<std::string> screen;
    std::vector<double> angles;  // laboratory angles of every energy's lines
  };
  const Case cases[] = {
      {"count -3 read as 3, folded once", "-3\n10\n200\n-30\n", {count, list}, {10, 160, 30}},
      {"empty count: one angle", "\n20\n", {count, one}, {20}},
      {"count 0: one angle", "0\n35\n", {count, one}, {35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Beam energy 4 MeV, three neutron energies 0.1 MeV apart.
    const RunResult r = run_program("contspec", files(), "1\n4\n0.1,3\n" + c.answers + "\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(has_run(lines_of(r.screen), c.screen)) << r.screen;
    std::vector<double> got;
    for (const std::string& l : number_lines(r.files.at("for002.dat")))
      if (l.size() > 11 && l[0] == ' ') got.push_back(field(l, 1, 10));
    ASSERT_EQ(got.size(), 3 * c.angles.size()) << r.files.at("for002.dat");
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.angles[i % c.angles.size()], 0.0006);
  }
}
