// The end of a contspec run: when the spectrum post-processing runs, and the AVERAGE and COMMENT
// lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <iostream>
#include <string>

#include "capture.h"
#include "common/records.h"
#include "program_for.h"
#include "spectrum/spectrum.h"

using namespace suite;

namespace {

struct End {
  int nang;
  double q;
  int iinv, idbl;
};

void run_end(const End& e) {
  std::cout.rdbuf(std::cerr.rdbuf());
  reset_state();
  TempDir dir;  // no scratch file: the post-processing, when it runs, cannot end normally
  blank.nang = e.nang;
  allgdt.q_value = e.q;
  char_.legfile = "tpn.leg   ";
  masse.ang1 = 0;
  old.esum = 6.0;
  old.wsum = 2.0;
  old.nscan = 4;
  int idbl = e.idbl;
  whiend(e.iinv, idbl);
}

bool not_a_normal_end(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

}  // namespace

TEST_FOR(RunMainLoopDeathTest, PostProcessingSkippedForOtherAngleSets, Program::contspec) {
  // esum / wsum = 6 / 2 = 3 MeV; scans = nscan - 1 = 3.
  const char* lines =
      "^ AVERAGE neutron energy at   0.0 deg    3.000 MeV, using    3. scans\n"
      " COMMENT: cross section and yield data depend on data base in file: tpn.leg   \n$";
  for (End e : {End{3, -1.0, 1, 1}, End{2, 0.5, 1, 1}, End{2, -1.0, 0, 0}, End{181, 0, 0, 1}}) {
    SCOPED_TRACE(e.nang);
    EXPECT_EXIT(run_end(e), ::testing::ExitedWithCode(0), lines);
  }
}

TEST_FOR(RunMainLoopDeathTest, PostProcessingRunsForOneAngleOrOneWithItsLowGroup,
         Program::contspec) {
  for (End e : {End{1, 2.0, 0, 0}, End{0, 2.0, 0, 0}, End{2, 0.0, 1, 0}, End{2, -1.0, 0, 1}}) {
    SCOPED_TRACE(e.nang);
    EXPECT_EXIT(run_end(e), not_a_normal_end, "");
  }
}

TEST_FOR(RunMainLoopDeathTest, AverageUndividedWithoutWeight, Program::contspec) {
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        reset_state();
        blank.nang = 3;
        masse.ang1 = 12.5;
        old.esum = 0.25;
        old.wsum = 1e-14;  // not above 1e-14: the sum stays as it is
        old.nscan = 0;
        int idbl = 0;
        whiend(0, idbl);
      },
      ::testing::ExitedWithCode(0),
      "^ AVERAGE neutron energy at  12.5 deg    0.250 MeV, using   -1. scans\n");
}
