// The black answer of a time-addressed request: the stream's end within a
// second of it, with the target's time, and a failure further in or when the
// frame cannot keep that time.

#include "RovaReader/delivery/BlackNearTheEnd.h"

#include <gtest/gtest.h>

#include "DecodedPictures.h"
#include "FrameWithoutUserData.h"
#include "RovaVideoInfo.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// Times in this test count 27'000'000 ticks to the second, which puts kEnd at 270'000'000.
constexpr INT64 kSecond = 27'000'000;
constexpr INT64 kEnd = 10 * kSecond;

// The checks in here are EXPECT ones because gtest's ASSERT macros only compile in a function that
// returns void.
ComPtr<IRovaVideoFrame> BlackFrame() {
  ComPtr<IRovaVideoInfo> info;
  EXPECT_EQ(CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(info->SetFourCC(VideoFourCC_NV12), S_OK);
  info->SetSize(RovaMakePair(16, 16));
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  return frame;
}

TEST(BlackNearTheEndTest, BlackIsTheEndOnlyWithinASecondOfIt) {
  struct Case {
    const char* name;
    INT64 target;
    HRESULT expected;
  };
  // The limit is exclusive: a target of 243'000'001 still counts as the end, while 243'000'000,
  // exactly a second before it, fails. Nothing bounds the other side, so a target past the end is
  // answered too.
  const Case cases[] = {
      {"at the end", kEnd, S_FALSE},
      {"past the end", kEnd + kSecond, S_FALSE},
      {"a tick less than a second before", kEnd - kSecond + 1, S_FALSE},
      {"a second before", kEnd - kSecond, E_FAIL},
      {"the start", 0, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto logger = RecordingLogger::Create();
    const CRovaLog log(logger.Get());
    const auto frame = BlackFrame();
    // No case has a target of -1, so finding it afterwards shows that a failure left the out value
    // alone.
    INT64 delivered = -1;
    EXPECT_EQ(AnswerBlackNearTheEnd(c.target, kEnd, frame.Get(), &delivered, log), c.expected);
    const bool end = c.expected == S_FALSE;
    EXPECT_EQ(delivered, end ? c.target : -1);
    if (end) {
      EXPECT_EQ(PictureTime(frame.Get()), c.target);
    }
    EXPECT_EQ(logger->Contains(Level::Warn, L"EOS detected or almost EOS"), end);
  }
}

TEST(BlackNearTheEndTest, BlackThatCannotKeepItsTimeIsNoAnswer) {
  // The target is the end itself, which the test above accepts, so the failure can only come from
  // the frame.
  const ComPtr<IRovaVideoFrame> bare(new FrameWithoutUserData(BlackFrame()));
  INT64 delivered = -1;
  EXPECT_TRUE(FAILED(AnswerBlackNearTheEnd(kEnd, kEnd, bare.Get(), &delivered, CRovaLog(nullptr))));
}

}  // namespace
