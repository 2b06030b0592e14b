// Every test starts from the program-start state: one environment registers a listener that
// runs reset_state() before each test (records, saved values, caches, files closed). Death
// tests start their child as a new process that runs the test up to the death statement.
#include <gtest/gtest.h>

#include "common/records.h"

namespace {

struct ResetBeforeEachTest : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { reset_state(); }
};

struct StateEnvironment : ::testing::Environment {
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
  }
};

const ::testing::Environment* const state_environment =
    ::testing::AddGlobalTestEnvironment(new StateEnvironment);

}  // namespace
