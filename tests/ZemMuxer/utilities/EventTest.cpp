/*
 * Checks the statuses an event answers with: calls before Init are refused, and a manual-reset
 * event stays set until Reset clears it.
 */
#include <gtest/gtest.h>

#include "ZemMuxer/utilities/Event.h"

namespace {

TEST(Event, AnEventNeverMadeAnswersWithAStatus) {
  UMC::Event event;
  EXPECT_EQ(event.Reset(), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(event.Set(), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(event.Wait(0), UMC::UMC_ERR_NOT_INITIALIZED);
}

TEST(Event, ResetClearsASetEvent) {
  UMC::Event event;
  ASSERT_EQ(event.Init(true, true), UMC::UMC_OK);
  EXPECT_EQ(event.Wait(0), UMC::UMC_OK);
  EXPECT_EQ(event.Wait(0), UMC::UMC_OK);  // manual reset: stays set
  ASSERT_EQ(event.Reset(), UMC::UMC_OK);
  // With a timeout of 0 the unset event answers at once, so the test cannot hang here.
  EXPECT_EQ(event.Wait(0), UMC::UMC_ERR_NOT_ENOUGH_DATA);
  ASSERT_EQ(event.Set(), UMC::UMC_OK);
  EXPECT_EQ(event.Wait(0), UMC::UMC_OK);
}

}  // namespace
