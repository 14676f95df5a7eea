// The reader bridge hands each still format to its reader when still files
// are allowed, and to none when they are not.

#include <gtest/gtest.h>

#include "RovaReader/bridge/CReaderBridge.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "StillFormatFixture.h"
#include "platform/text/Utf.h"

namespace {

// Each case runs alone: its file is made from the one shared PNG and a new bridge opens it, so no
// reader left from an earlier format can answer for the next.
TEST(StillBridgeTest, EachStillFormatOpensThroughItsReader) {
  const TemporaryFolder folder;
  const auto png = folder.File("source.png");
  ASSERT_TRUE(Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1",
                    "-pix_fmt", "rgb24", png.string()}));
  struct Case {
    const char* file;
    std::vector<std::string> command;  // makes the file from the PNG; the file's path follows
    UINT formatCode;
  };
  const Case cases[] = {
      {"still.gif", {"ffmpeg", "-v", "error", "-y", "-i", png.string()}, RovaVideo_Gif},
      {"still.avif", {"avifenc", "-s", "10", png.string()}, RovaVideo_Avif},
      {"still.jxl", {"cjxl", "-e", "1", png.string()}, RovaVideo_JpegXl},
      {"still.webp", {"cwebp", "-quiet", png.string(), "-o"}, RovaVideo_WebP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The cases are const, so the output path is added to a copy. It has to come last: for cwebp
    // it is the value of the closing -o.
    std::vector<std::string> command = c.command;
    command.push_back(folder.File(c.file).string());
    ASSERT_TRUE(Make(command));
    const std::wstring path = platform::Utf8ToWide(folder.File(c.file).string());
    platform::ComPtr<IRovaFileReader> bridge;
    ASSERT_EQ(platform::CreateComObject<CReaderBridge>(bridge.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                       EngineReaderFactories(), nullptr),
              S_OK);
    // Without RovaOpen_Still the open is refused, and the same bridge must then still accept the
    // file with the flag set.
    EXPECT_EQ(bridge->Open(path.c_str(), 0, nullptr, nullptr), E_NOTIMPL);
    ASSERT_EQ(bridge->Open(path.c_str(), RovaOpen_Still, nullptr, nullptr), S_OK);
    RovaStreamFormat format{};
    ASSERT_EQ(bridge->GetStreamFormat(&format), S_OK);
    // The video code tells which format was recognised, while the container code is the same for
    // all four cases.
    EXPECT_EQ(format.video, c.formatCode);
    EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Still));
    INT frames = 0;
    EXPECT_EQ(bridge->GetTotalFrames(&frames), S_OK);
    // The PNG holds a single picture, so even GIF, which can be animated, reports one frame.
    EXPECT_EQ(frames, 1);
  }
}

}  // namespace
