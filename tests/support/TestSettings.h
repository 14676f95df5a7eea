#pragma once
// Settings only tests use are read from the environment in builds other than
// Release: the port of a private SMB server, shorter HTTP time limits and a
// trusted test certificate authority. A Release build leaves them out, so a
// test that needs one skips there and says which.

#include <gtest/gtest.h>

// Whether this build reads the test-only settings.
bool BuildHasTestSettings();

// Skips the running test (from its body or its fixture's SetUp) in a build
// without the test-only settings; setting names the one the test needs.
#define SKIP_WITHOUT_TEST_SETTING(setting) \
  if (BuildHasTestSettings()) {            \
  } else                                   \
    GTEST_SKIP() << "needs the test setting " << (setting) << ", which this build leaves out"
