#pragma once

#include <gtest/gtest.h>

// Death tests re-execute the test binary rather than fork a running one: an
// executable with a source that includes this header runs all of them so.
class CThreadsafeDeathTests : public testing::Environment {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
inline testing::Environment* const threadsafeDeathTests = testing::AddGlobalTestEnvironment(new CThreadsafeDeathTests);
