// The keyboard ending at every kind of prompt of the energy and angle dialogues ends the run in
// order (exit status 3, no loop), and the contspec series dialogue as a whole run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fmt.h"
#include "harness.h"
#include "prompts.h"
#include "scenario_fixture.h"

using namespace suite;

namespace {

using namespace scen;


}  // namespace

TEST(ScenarioEndOfInput, AtEveryKindOfPrompt) {
  struct Case {
    const char* prog;
    std::string keys;   // the whole keyboard; it ends right after the last prompt
    std::string last;   // the last prompt (or message) before the end
  };
  const Case cases[] = {
      {"monoprod", "1\n", prompt::energy},
      {"monoprod", "1\n3\n", prompt::step2},
      {"monoprod", "1\n3\n\n", prompt::count},
      {"monoprod", "1\n3\n\n1\n", " INPUT of one ANGLE: "},
      {"monoprod", "1\n3\n\n3\n10\n", prompt::list},  // inside the line-by-line list (no prompt there)
      {"monoprod", "1\n3\n\n3\n\n", " Constant SPACING options: COSINE= 2, DEF.= degrees: "},
      {"monoprod", "1\n3\n\n3\n\n\n", " Enter MIN. and MAX. angle of RANGE, DEFAULT= full range: "},
      {"monoprod", "1\n1.1\n\n3\n\n\n0,45\n", " LOW energy group OPTION= 1: "},
      {"monoprod", "1\n3\n\n\n", "  File name containing CM angles: "},
      {"monoprod", "1\n3\n\n\nnothere.ang\n", "  File name containing CM angles: "},
      {"monoprod", "1\n3\n\n1\n0\n", prompt::energy},  // the second energy prompt
      {"monoprev", "-1\n-3\n-0.5,3\n1\n", " INPUT of one ANGLE: "},
      {"monoprev", "1\n3\n\n\n", "  File name containing CM angles: "},
      {"recipx", "1\n", " Incoming NEUTRON energy in MeV or <enter> for END: "},
      {"recipx", "1\n2\n", prompt::count},
      {"recipx", "1\n2\n2\n", prompt::list},
      {"recipx", "1\n2\n\n", "  File name containing CM angles: "},
      {"contspec", "1\n", " BEAM energy or NEGATIVE maximum 0-deg NEUTRON energy in MeV or <enter> for END:"},
      {"contspec", "1\n4\n", prompt::neutron_spacing},
      {"contspec", "1\n4\n0.0005,5\n", prompt::neutron_spacing},
      {"contspec", "1\n4\n0.1,3\n", prompt::white_count},
      {"contspec", "1\n4\n0.1,3\n1\n", " INPUT of ONE angle: "},
      {"contspec", "1\n4\n0.1,3\n2\n", " ANGLES: individual input: LINE-BY-LINE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prog) + " after '" + c.keys + "'");
    const RunResult r = run_program(c.prog, files(), c.keys);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 3);
    const std::vector<std::string> l = lines_of(r.screen);
    ASSERT_GE(l.size(), 3u) << r.screen;
    EXPECT_EQ(l.back(), kEndOfInput);
    // The prompt is the last text before it (the energy prompts are followed by an empty line).
    std::size_t k = l.size() - 2;
    while (k > 0 && l[k].empty()) --k;
    EXPECT_EQ(l[k], c.last) << r.screen;
    // The listing was open at every one of these prompts; it is closed, not lost.
    EXPECT_EQ(r.files.count("for002.dat"), 1u);
  }
}

// The series dialogue of contspec in a whole run: the downward start from a beam energy, the
// minimum of three steps, the refused spacing, and a start typed as a neutron energy.
TEST(ScenarioEndOfInput, ContspecSeriesDialogue) {
  const double en0 = static_cast<double>(cf::kinetic(cf::p3_at_lab_angle(kTpn, 4, 0, true), kN));
  std::string down = fstr("(' Working DOWNWARDS from ',F7.3,' MeV NEUTRON energy - at',' 0 deg -')", en0);
  down.pop_back();
  const RunResult r = run_program("contspec", files(), "1\n4\n0.0005,10\n0.1,2\n1\n0\n-2.5\n0.2,3\n1\n0\n\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::vector<std::string> want = {
      " BEAM energy or NEGATIVE maximum 0-deg NEUTRON energy in MeV or <enter> for END:", "", down,
      prompt::neutron_spacing, "  Minimum allowed neutron energy spacing is 0.001 MeV", prompt::neutron_spacing,
      "  Number of steps set to 3 (minimum value)", prompt::white_count, " INPUT of ONE angle: "};
  EXPECT_TRUE(has_run(lines_of(r.screen), want)) << r.screen;
  // The second answer has no "Working DOWNWARDS" line: it starts at 2.5 MeV neutron energy.
  EXPECT_TRUE(has_run(lines_of(r.screen),
                      {" BEAM energy or NEGATIVE maximum 0-deg NEUTRON energy in MeV or <enter> for END:", "",
                       prompt::neutron_spacing, prompt::white_count}))
      << r.screen;
  // The listing: three neutron energies 0.1 MeV apart from the 0-degree one at 4 MeV, then
  // three 0.2 MeV apart from 2.5 MeV (E11.4 in columns 22-32 of the angle lines).
  std::vector<double> got;
  for (const std::string& l : number_lines(r.files.at("for002.dat"))) got.push_back(field(l, 21, 11));
  ASSERT_EQ(got.size(), 6u) << r.files.at("for002.dat");
  const double want_en[] = {en0, en0 - 0.1, en0 - 0.2, 2.5, 2.3, 2.1};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want_en[i], 5e-4 + 1e-6) << i;
  EXPECT_NEAR(got[0], 3.222, 5e-4);
}
