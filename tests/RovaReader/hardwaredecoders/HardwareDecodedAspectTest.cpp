// The hardware decoders' aspect ratio taking the container's place in the
// stream's format, and the line that says so.

#include <gtest/gtest.h>

#include "RovaReader/hardwaredecoders/HardwareDecodedFormat.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

TEST(HardwareDecodedAspect, TheDecodersRatioReplacesTheContainersAndIsLoggedOnlyWhenKept) {
  struct Case {
    const char* name;
    INT x;
    INT y;
    UINT64 kept;
    bool logged;
  };
  // Both parts must be non-zero for the decoder's ratio to count: 16/9 replaces 4/3, but 0/1 and
  // 16/0 leave 4/3 in place. An equal ratio changes nothing and so logs nothing.
  const Case cases[] = {
      {"another ratio", 16, 9, RovaMakePair(16, 9), true},
      {"the same ratio", 4, 3, RovaMakePair(4, 3), false},
      {"no width", 0, 1, RovaMakePair(4, 3), false},
      {"no height", 16, 0, RovaMakePair(4, 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
    format->SetSize(RovaMakePair(720, 480));
    // Each case gets a new format set to 4/3, so a ratio kept by one case cannot reach the next.
    ASSERT_EQ(format->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
    const auto logger = RecordingLogger::Create();
    TakeDecodedAspectRatio(CRovaLog(logger.Get()), *format.Get(), c.x, c.y);
    EXPECT_EQ(format->GetDisplayAspectRatio(), c.kept);
    const auto lines = logger->Texts(RecordingLogger::Level::Info);
    const std::wstring line =
        L"the aspect rate of the container (4/3) does not match the aspect rate of the decoder (" +
        std::to_wstring(c.x) + L"/" + std::to_wstring(c.y) + L"), so it will be overwritten by the decoder's one.";
    // The whole list of Info lines is compared, so a second line, or any line in a case that
    // should be silent, fails the test as well.
    EXPECT_EQ(lines, c.logged ? std::vector<std::wstring>{line} : std::vector<std::wstring>{});
  }
}

}  // namespace
