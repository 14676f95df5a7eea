/*
 * Fills an SDK video format with a different value in each field, converts it and checks every
 * member, so two fields swapped in the conversion would show.
 */
#include "TeskRemuxer/streams/SdkVideoInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(SdkVideoInfo, EveryFieldOfTheFormatLandsInItsNamesake) {
  platform::codecsdk::McVideoFormat format{};
  format.bitrate = 8'000'000;
  format.averageTimePerFrame = 400'000;
  format.width = 1920;
  format.height = 1080;
  format.pictureAspectX = 16;
  format.pictureAspectY = 9;
  format.interlaceFlags = platform::codecsdk::kMcInterlaced | platform::codecsdk::kMcBottomFieldFirst;

  const RemuxVideoInfo info = RemuxVideoInfoOf(format);
  EXPECT_EQ(info.bitrate, 8'000'000u);
  EXPECT_EQ(info.avgFrameDuration, 400'000);
  EXPECT_EQ(info.width, 1920u);
  EXPECT_EQ(info.height, 1080u);
  EXPECT_EQ(info.aspectX, 16u);
  EXPECT_EQ(info.aspectY, 9u);
  // The expected word carries both flags set above, interlaced and bottom field first.
  EXPECT_EQ(info.interlaceFlags, 0x21u);
  EXPECT_EQ(info.sectionLength, 0) << "the engine's to set";
}

}  // namespace
