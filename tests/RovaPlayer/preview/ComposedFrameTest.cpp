/*
 * Checks the picture the player composes from its tracks by feeding it plain white clips and
 * looking at where the result is black. Two clips are made once for the suite, equal in stored
 * size and different in display ratio. A test opens them one per track, creates and places the
 * preview, asks for a composed frame and turns it into a grid of black and white pixels. As the
 * clips hold nothing dark, black can only come from bars and borders. The order AddFile,
 * OpenFiles, CreatePreview, GetComposedFrame is needed, and the first test checks the refusals
 * before it is complete.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// A white 640 x 480 clip shown at the display ratio given.
std::string MakeWhiteClip(const TemporaryFolder& folder, const std::string& name, const std::string& ratio) {
  const std::string path = folder.File(name).string();
  // setdar changes only the ratio stored with the stream and not the pixels, so both clips stay
  // 640 x 480 and a bar in the composed picture is the player's doing.
  EXPECT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "color=white:size=640x480:rate=30", "-frames:v", "5", "-vf",
                              "setdar=" + ratio, "-c:v", "mpeg4", "-q:v", "2", path}));
  return path;
}

class ComposedFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    wide_ = MakeWhiteClip(*folder_, "wide.mp4", "16/9");
    standard_ = MakeWhiteClip(*folder_, "standard.mp4", "4/3");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    // Set before the library is loaded, so that the value is in place however early the player
    // reads it.
    environment_.Set("VYRA_AUDIO_OUTPUT", "silent");
    ASSERT_EQ(library_.Load(L"RovaPlayer.dll"), S_OK);
    create_ = library_.Export<decltype(&CreateRovaTimeLineFilePlayer)>("CreateRovaTimeLineFilePlayer");
    ASSERT_TRUE(create_);
  }

  // A player with one clip per track, opened, with its preview.
  ComPtr<IRovaTimeLineFilePlayer> Previewing(const std::vector<std::string>& clips) {
    ComPtr<IRovaTimeLineFilePlayer> player;
    EXPECT_EQ(create_(player.ReleaseAndGetAddressOf(), nullptr), S_OK);
    // Each clip gets a track of its own, counted from 0, and all of them start at time 0 so that
    // one frame number shows them together.
    INT track = 0;
    for (const std::string& clip : clips)
      EXPECT_EQ(player->AddFile(track++, 0, platform::Utf8ToWide(clip).c_str(), nullptr, 0), S_OK);
    EXPECT_EQ(player->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    EXPECT_EQ(player->CreatePreview(), S_OK);
    EXPECT_EQ(player->SetPreviewPosition(0, 0, 640, 480), S_OK);
    // The window takes its place when the UI thread handles the message.
    RECT window{};
    // The empty rectangle has width 0, so the loop runs at least once; a width below two pixels
    // counts as not placed yet. The bound of 1000 rounds keeps a window that never appears from
    // hanging the test.
    for (int i = 0; i < 1000 && window.right - window.left < 2; ++i) {
      QCoreApplication::processEvents();
      EXPECT_EQ(player->GetPreviewWindowRect(&window), S_OK);
    }
    return player;
  }

  // The pixels of a 'BGRA' picture: true where black, false where white
  // (anything else fails the test).
  static std::vector<std::vector<bool>> BlackMask(IRovaVideoFrame* frame) {
    ComPtr<IRovaVideoInfo> format;
    EXPECT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(format->GetFourCC(), static_cast<UINT>(VideoFourCC_BGRA));
    ComPtr<IRovaVideoRangeInfo> range;
    EXPECT_EQ(format->GetRangeInfo(range.ReleaseAndGetAddressOf()), S_OK);
    // A format without range information is accepted; only one that has it must answer 1.
    if (range) {
      EXPECT_EQ(range->GetRange(), 1);
    }
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
    INT stride = 0;
    EXPECT_EQ(memory->GetPlaneLayout(0, nullptr, &stride, nullptr), S_OK);
    std::vector<std::vector<bool>> mask(static_cast<size_t>(format->GetHeight()));
    for (INT y = 0; y < format->GetHeight(); ++y) {
      // Rows are found by the stride and not by 4 * width, since a row may be padded at its end.
      const BYTE* row = memory->GetBufferPointer() + static_cast<size_t>(y) * static_cast<size_t>(stride);
      for (INT x = 0; x < format->GetWidth(); ++x) {
        const BYTE* pixel = row + 4 * x;
        // The clips went through a lossy codec and a colour conversion, so up to 7 levels off pure
        // black or white are allowed: 3, 2, 4 is black, 250, 250, 249 is white and 128, 128, 128
        // fails.
        const bool black = pixel[0] < 8 && pixel[1] < 8 && pixel[2] < 8;
        const bool white = pixel[0] > 247 && pixel[1] > 247 && pixel[2] > 247;
        EXPECT_TRUE(black || white) << x << "," << y;
        // Stops at the first bad pixel, so that a wrong picture gives one failure and not one for
        // each of its pixels. The mask then still has all its rows, but this one is short and the
        // later ones are empty.
        if (!black && !white) return mask;
        mask[static_cast<size_t>(y)].push_back(black);
      }
    }
    return mask;
  }

 private:
  static TemporaryFolder* folder_;
  ScopedEnvironment environment_;
  platform::Module library_;

 protected:
  // Points into the library held by library_, so it can be called only while that stays loaded.
  decltype(&CreateRovaTimeLineFilePlayer) create_ = nullptr;
  static std::string wide_;
  static std::string standard_;
};

TemporaryFolder* ComposedFrameTest::folder_ = nullptr;
std::string ComposedFrameTest::wide_;
std::string ComposedFrameTest::standard_;

TEST_F(ComposedFrameTest, NeedsThePreview) {
  ComPtr<IRovaTimeLineFilePlayer> player;
  ASSERT_EQ(create_(player.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  // Without an open there is no track, which is answered as a bad argument; once a track is open
  // and only the preview is missing, the answer further down is E_FAIL.
  EXPECT_EQ(player->GetComposedFrame(0, VideoFourCC_AYUV, frame.ReleaseAndGetAddressOf()), E_INVALIDARG);
  ASSERT_EQ(player->AddFile(0, 0, platform::Utf8ToWide(wide_).c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(player->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
  EXPECT_EQ(player->GetComposedFrame(0, VideoFourCC_AYUV, frame.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_FALSE(frame);
}

TEST_F(ComposedFrameTest, AWidePictureIsLetterboxedInAStandardFrame) {
  // The wide clip is 640 x 480 stored: the composed picture has that size
  // and the picture keeps its 16:9 shape, rows 60 to 419.
  ComPtr<IRovaTimeLineFilePlayer> player = Previewing({wide_});
  ComPtr<IRovaVideoFrame> composed;
  ASSERT_EQ(player->GetComposedFrame(2, VideoFourCC_AYUV, composed.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(composed->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(format->GetFourCC(), static_cast<UINT>(VideoFourCC_AYUV));
  EXPECT_EQ(format->GetWidth(), 640);
  EXPECT_EQ(format->GetHeight(), 480);

  // The same frame is asked for again as BGRA because BlackMask reads only that layout; of the
  // AYUV picture the format and size are checked.
  ComPtr<IRovaVideoFrame> bgra;
  ASSERT_EQ(player->GetComposedFrame(2, VideoFourCC_BGRA, bgra.ReleaseAndGetAddressOf()), S_OK);
  const auto mask = BlackMask(bgra.Get());
  ASSERT_EQ(mask.size(), 480u);
  for (size_t y = 0; y < mask.size(); ++y) {
    ASSERT_EQ(mask[y].size(), 640u) << y;
    // At 16:9 a width of 640 gives a height of 360, and (480 - 360) / 2 = 60 rows stay black above
    // and below.
    const bool picture = y >= 60 && y < 420;
    for (size_t x = 0; x < 640; ++x) ASSERT_EQ(mask[y][x], !picture) << x << "," << y;
  }
  EXPECT_EQ(player->Close(), S_OK);
}

TEST_F(ComposedFrameTest, TheSmallPictureOfPictureInPictureHasATwoPixelBlackBorder) {
  ComPtr<IRovaTimeLineFilePlayer> player = Previewing({standard_, standard_});
  ASSERT_EQ(player->SetLayout(0), S_OK);
  ComPtr<IRovaVideoFrame> composed;
  ASSERT_EQ(player->GetComposedFrame(0, VideoFourCC_BGRA, composed.ReleaseAndGetAddressOf()), S_OK);
  const auto mask = BlackMask(composed.Get());
  ASSERT_EQ(mask.size(), 480u);
  // The black pixels are the rim of one rectangle, two pixels wide.
  size_t left = 640, top = 480, right = 0, bottom = 0;
  // Finds the box around all black pixels, with right and bottom one past the last. The box starts
  // inside out, so a picture without black leaves left at 640 and right at 0 and fails the asserts
  // below.
  for (size_t y = 0; y < 480; ++y)
    for (size_t x = 0; x < 640; ++x)
      if (mask[y][x]) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  // A width of at least five leaves one pixel or more inside two rims of two pixels each.
  ASSERT_LT(left + 4, right);
  ASSERT_LT(top + 4, bottom);
  EXPECT_GT(right - left, 20u);
  for (size_t y = top; y < bottom; ++y)
    for (size_t x = left; x < right; ++x)
      if (x < left + 2 || x >= right - 2 || y < top + 2 || y >= bottom - 2) {
        ASSERT_TRUE(mask[y][x]) << x << "," << y;
      }
  // Inside the rim the picture starts at once on the top and left sides
  // (a narrower fit may leave a bar on the right or at the bottom).
  EXPECT_FALSE(mask[top + 2][(left + right) / 2]);
  EXPECT_FALSE(mask[(top + bottom) / 2][left + 2]);
  EXPECT_FALSE(mask[(top + bottom) / 2][(left + right) / 2]);

  // Side by side, no picture has a border: the two 4:3 pictures are
  // letterboxed in their halves, with black only above and below.
  ASSERT_EQ(player->SetLayout(0x10000000), S_OK);
  ASSERT_EQ(player->GetComposedFrame(0, VideoFourCC_BGRA, composed.ReleaseAndGetAddressOf()), S_OK);
  const auto split = BlackMask(composed.Get());
  ASSERT_EQ(split.size(), 480u);
  for (size_t y = 0; y < 480; ++y) {
    ASSERT_EQ(split[y].size(), 640u);
    // A row of one colour from edge to edge rules out a side border or a bar between the halves. A
    // 4:3 picture 320 wide is only 240 high, so bars above and below are expected; where they
    // begin is not checked.
    for (size_t x = 1; x < 640; ++x) ASSERT_EQ(split[y][x], split[y][0]) << x << "," << y;
  }
  EXPECT_EQ(player->Close(), S_OK);
}

}  // namespace
