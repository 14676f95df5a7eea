/*
 * Answers from the VYRA_TEST_SETTINGS macro, so the result is fixed at compile time.
 */
#include "support/TestSettings.h"

bool BuildHasTestSettings() {
#ifdef VYRA_TEST_SETTINGS
  return true;
#else
  return false;
#endif
}
