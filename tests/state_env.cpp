// Every test starts from the program-start state: one environment registers a listener that
// runs reset_state() before each test (records, saved values, files closed).
#include <gtest/gtest.h>

#include "common/records.h"

namespace {

struct ResetBeforeEachTest : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { reset_state(); }
};

struct StateEnvironment : ::testing::Environment {
  void SetUp() override {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  }
};

const ::testing::Environment* const state_environment =
    ::testing::AddGlobalTestEnvironment(new StateEnvironment);

}  // namespace
