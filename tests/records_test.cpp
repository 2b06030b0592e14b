// The shared records start at zero or blanks and their arrays are indexed from 1, checked.
#include <gtest/gtest.h>

#include "common/records.h"

// Reads the records without calling reset_state, so values left by an earlier test in the same
// process would make it fail.
TEST(Records, StartAtZeroOrBlank) {
  EXPECT_EQ(blank.ang(1), 0.0);
  EXPECT_EQ(blank.ang(185), 0.0);
  EXPECT_EQ(int_.legtab(11, 20), 0.0);
  EXPECT_EQ(char_.legfile, std::string(10, ' '));
  EXPECT_EQ(char_.reaction.size(), 36u);
  EXPECT_EQ(masse.nstep, 0);
}

TEST(Records, ResetClearsWhatATestWrote) {
  blank.ang(3) = 5.0;
  // 1000 is the last valid second index, so a reset that stops short shows here.
  ausg.spt(8, 1000) = 1.0;
  reset_state();
  EXPECT_EQ(blank.ang(3), 0.0);
  EXPECT_EQ(ausg.spt(8, 1000), 0.0);
}

TEST(RecordsDeathTest, IndexOutsideTheArrayStopsLoudly) {
  EXPECT_DEATH(blank.ang(0) = 1.0, "outside 1..185");
  // ang(182) would be valid, since each array is checked against its own bound.
  EXPECT_DEATH(blank.yld(182) = 1.0, "outside 1..181");
  EXPECT_DEATH(int_.legtab(12, 1) = 1.0, "outside 1..11");
  EXPECT_DEATH(ausg.spt(1, 1001) = 1.0, "outside 1..1000");
}
