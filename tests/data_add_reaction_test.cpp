// tools/add-reaction on a tiny ENDF-6 file of our own (tests/data/flat-ddn.endf: D(d,n)3He with
// 100 mb from 1 to 4 MeV, isotropic in the centre of mass) and a five-point stopping-power grid
// (tests/data/pstarEng.dat, PSTAR.dat, made-up values): the new block, listing line and count
// of the setup table, a monoprod run on the new entry, and the refusals that leave every file
// as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>

#include <sys/wait.h>

#include "capture.h"
#include "converters.h"
#include "harness.h"
#include "scenario_fixture.h"

using namespace suite;

namespace {

namespace fs = std::filesystem;

// Every file of a folder, name -> contents.
std::map<std::string, std::string> folder(const fs::path& dir) {
  std::map<std::string, std::string> f;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    f[e.path().filename().string()] = s.str();
  }
  return f;
}

// add-reaction on the fixture folder d/ of the current directory; what it said in r.out.
ToolRun add_reaction(const std::string& args) {
  return run_script("add-reaction --data d --bin " + std::string(SUITE_BIN_DIR) + " " + args, true);
}

const std::string kFixtures = fixture_dir();
const std::string kMake = "--setup setyie.tab --text 'D(d,n)3He   flat' --beam 1,2 --target 1,2 --endf " +
                          kFixtures + "/flat-ddn.endf --mt 50 ";
const std::string kStopping = " -- --dir " + kFixtures + " --add pstar:1:1 --title 'made-up values'";

}  // namespace

TEST(DataAddReaction, NewEntryInTheSetupTableAndMonoprodOnIt) {
  TempDir dir;
  fs::create_directory("d");
  for (const auto& [name, text] : scen::files()) dir.write("d/" + name, text);
  const ToolRun r = add_reaction(kMake + "--id 7 --leg flat.leg --stp flat.stp" + kStopping);
  ASSERT_EQ(r.status, 0) << r.out;
  std::map<std::string, std::string> d = folder("d");
  // The listing line (the fixture listing has no column headings to align with) after the
  // listing, the count raised by one, the block before the end line in make-data.sh's layout.
  const std::string old_blocks = scen::kSetup.substr(scen::kSetup.find("    1   T(p,n)3He"));
  EXPECT_EQ(d.at("setyie.tab"),
            "     1\n"
            " ID   REACTION\n"
            "   7  D(d,n)3He   flat  flat.leg 1-4 MeV\n" +
                old_blocks.substr(0, old_blocks.size() - 6) +
                "    7   D(d,n)3He   flat                    \n"
                "        flat.leg   flat.stp    \n"
                "          2   2   1   1    0.0000\n"
                "        1.00000\n"
                " 1000\n");
  // s0 = 100 mb / (4 pi) = 7.95775 mb/sr, c0 = 1: the isotropic distribution of the file.
  const std::string& leg = d.at("flat.leg");
  EXPECT_EQ(leg.substr(leg.find('\n') + 1, 32), "      1. 7.95775      1.      0.");
  EXPECT_EQ(d.at("flat.stp").substr(0, 8), "       5");
  for (const auto& [name, text] : d) EXPECT_EQ(name.find(".add-reaction"), std::string::npos) << name;
  EXPECT_NE(d.at("add-reaction.log").find("endf2leg: wrote flat.leg"), std::string::npos);

  const RunResult m = run_program("monoprod", d, "7\n2\n\n2\n0\n90\n\n");
  ASSERT_EQ(m.status, 0) << m.screen;
  const std::string& list = m.files.at("for002.dat");
  EXPECT_NE(list.find(" INCIDENT LAB ENERGY    2.000000 INT. CROSS SECT.= 1.00000E+02 mb\n"),
            std::string::npos) << list;
  const std::vector<std::string> lines = scen::number_lines(list);
  ASSERT_EQ(lines.size(), 2u) << list;
  for (std::size_t i = 0; i < 2; ++i) {
    const scen::Line w = scen::at_lab(scen::kDdn, 2, i == 0 ? 0 : 90, true, [](scen::R) { return 100 / (4 * std::numbers::pi); });
    EXPECT_NEAR(scen::field(lines[i], 11, 10), w.sglab, 6e-4 + 2e-5 * w.sglab) << lines[i];
    EXPECT_EQ(lines[i].substr(41, 10), "     7.958");
  }
  // A thick target reads the new stopping-power table.
  const RunResult t = run_program("monoprod", d, "-7\n2\n\n1\n0\n\n");
  EXPECT_EQ(t.status, 0) << t.screen;
  EXPECT_NE(t.files.at("for002.dat").find(" INTEGRAL YIELD with a 10 keV SPREAD at 0 Deg="), std::string::npos);
}

TEST(DataAddReaction, RefusalsLeaveEveryFileAsItWas) {
  TempDir dir;
  fs::create_directory("d");
  for (const auto& [name, text] : scen::files()) dir.write("d/" + name, text);
  ASSERT_EQ(add_reaction(kMake + "--id 7 --leg flat.leg --stp flat.stp" + kStopping).status, 0);
  const std::map<std::string, std::string> before = folder("d");
  const struct {
    std::string args, message;
  } cases[] = {
      {kMake + "--id 4 --leg new.leg --stp new.stp" + kStopping, "ID 4 is in it already (line 12)"},
      {kMake + "--id 7 --leg new.leg --stp new.stp" + kStopping, "ID 7 is in it already"},
      {kMake + "--id 8 --leg flat-dd.leg --stp new.stp" + kStopping,
       "'flat-dd.leg' has 11 characters; its field in the setup table holds 10"},
      {kMake + "--id 8 --leg new.leg --stp flat-dd-d2.stp" + kStopping,
       "'flat-dd-d2.stp' has 14 characters; its field in the setup table holds 12"},
      {kMake + "--id 8 --leg flat.leg --stp new.stp" + kStopping, "flat.leg exists already"},
      {kMake + "--id 8 --leg new.leg --stp nosuch.stp", "no stopping-power table"},
      {kMake + "--id 1000 --leg new.leg --stp flat.stp", "1000 marks the end of the table"},
      // the converters' own refusals: no MT 51 in the file; no stopping data in the folder
      {"--setup setyie.tab --text x --beam 1,2 --target 1,2 --endf " + kFixtures +
           "/flat-ddn.endf --mt 51 --id 8 --leg new.leg --stp flat.stp",
       "endf2leg failed: nothing was changed"},
      {kMake + "--id 8 --leg new.leg --stp new.stp -- --dir d --add pstar:1:1", "mkstop failed: nothing was changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = add_reaction(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(folder("d"), before);
  }
}
