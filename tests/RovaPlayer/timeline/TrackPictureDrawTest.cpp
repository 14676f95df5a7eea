/*
 * Checks how a track's picture is fitted into a rectangle and drawn there. The first test feeds
 * numbers to the fitting function alone. The others draw an 8 x 4 picture, left half one colour
 * and right half another, into a second picture and read the result back as rows of letters, so
 * that a wrong half, a missed turn or a shifted edge shows as a wrong letter.
 */
#include "RovaPlayer/timeline/TrackPictureDraw.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;
using Pixel = std::array<BYTE, 4>;

constexpr Pixel kLeft{50, 60, 70, 255};
constexpr Pixel kRight{160, 120, 40, 255};
// 8 x 4 has the same 2:1 shape as the display ratio given to the picture, so drawing it into the
// full rectangle needs neither bars nor scaling and the pixels come through unchanged.
constexpr INT kWidth = 8;
constexpr INT kHeight = 4;

TEST(TrackPictureFit, KeepsTheDisplayRatioInTheRectangle) {
  struct Case {
    // The display ratio e:f; a zero in either one means that no ratio is known.
    INT64 e, f;
    INT width, height;
    bool rgb;
    FittedRegion expected;
  };
  // 16:9 in 640 x 480 is 640 * 9 / 16 = 360 rows high; the 120 left over are split, giving 60 to
  // 420. In 100 x 102 the height is 56 and the top 23, which YUV moves to the even row 22 with the
  // height unchanged. Right and bottom are exclusive.
  const Case cases[] = {
      {16, 9, 640, 480, false, {0, 60, 640, 420}},      // letterbox
      {4, 3, 1920, 1080, false, {240, 0, 1680, 1080}},  // pillarbox
      {16, 9, 100, 102, true, {0, 23, 100, 79}},        // RGB keeps odd rows
      {16, 9, 100, 102, false, {0, 22, 100, 78}},       // YUV rows even
      {0, 9, 100, 50, false, {0, 0, 100, 50}},          // no ratio: the picture's own
      {4, 0, 30, 20, true, {0, 0, 30, 20}},
  };
  for (const Case& c : cases) {
    const FittedRegion got = FitDisplayRatio(c.e, c.f, c.width, c.height, c.rgb);
    EXPECT_EQ(got.left, c.expected.left) << c.e << ":" << c.f << " in " << c.width << "x" << c.height;
    EXPECT_EQ(got.top, c.expected.top) << c.e << ":" << c.f << " in " << c.width << "x" << c.height;
    EXPECT_EQ(got.right, c.expected.right) << c.e << ":" << c.f << " in " << c.width << "x" << c.height;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.e << ":" << c.f << " in " << c.width << "x" << c.height;
  }
}

class TrackPictureDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), nullptr), S_OK); }

  // An 8 x 4 'AYUV' picture shown at 2:1.
  static ComPtr<IRovaVideoFrame> Picture() {
    // Sets up format and memory but writes no pixels; Halves does that for sources, and a
    // destination gets its pixels from the draw under test.
    ComPtr<IRovaVideoInfo> format;
    EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
    EXPECT_EQ(format->SetFourCC(VideoFourCC_AYUV), S_OK);
    format->SetSize(RovaMakePair(kWidth, kHeight));
    EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(2, 1)), S_OK);
    format->SetFieldOrder(2);
    ComPtr<IRovaVideoFrame> frame;
    EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
    return frame;
  }
  // Address of a pixel of four bytes. The stride is asked for because a row may be longer than its
  // pixels: with a stride of 32, x 5 and y 2 give 2 * 32 + 20 = 84. The pointer is good only while
  // the frame lives, and x and y are not checked.
  static BYTE* At(IRovaVideoFrame* frame, INT x, INT y) {
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
    INT stride = 0;
    EXPECT_EQ(memory->GetPlaneLayout(0, nullptr, &stride, nullptr), S_OK);
    return memory->GetBufferPointer() + y * stride + 4 * x;
  }
  // The left half one colour, the right half another.
  static ComPtr<IRovaVideoFrame> Halves(INT fieldOrder = 2) {
    ComPtr<IRovaVideoFrame> frame = Picture();
    ComPtr<IRovaVideoInfo> format;
    EXPECT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    format->SetFieldOrder(fieldOrder);
    for (INT y = 0; y < kHeight; ++y)
      for (INT x = 0; x < kWidth; ++x) {
        const Pixel& pixel = x < kWidth / 2 ? kLeft : kRight;
        std::copy(pixel.begin(), pixel.end(), At(frame.Get(), x, y));
      }
    return frame;
  }
  // Each row of the picture, left to right, as 'L', 'R' or '?'.
  static std::vector<std::string> Rows(IRovaVideoFrame* frame) {
    std::vector<std::string> rows;
    for (INT y = 0; y < kHeight; ++y) {
      std::string row;
      for (INT x = 0; x < kWidth; ++x) {
        const BYTE* p = At(frame, x, y);
        const Pixel pixel{p[0], p[1], p[2], p[3]};
        // The match is exact, so a blended or slightly rounded colour gives '?'.
        row += pixel == kLeft ? 'L' : pixel == kRight ? 'R' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  HRESULT Draw(INT mode3D, INT rotation, IRovaVideoFrame* destination) {
    const DrawContext context{log_, filler_.Get()};
    return DrawTrackPicture(context, Halves().Get(), mode3D, rotation, RECT{0, 0, kWidth, kHeight}, destination);
  }

  CRovaLog log_;
  ComPtr<IRovaVideoFrameFiller> filler_;
};

TEST_F(TrackPictureDrawTest, The3DModeAndTheRotationChooseWhatFillsTheRectangle) {
  struct Case {
    INT mode3D;
    INT rotation;
    const char* row;
  };
  // Mode 1 or 2 takes four columns and stretches them to eight. All rows of the source are alike,
  // so one string describes the whole result, and of the half turn only the swap of the sides can
  // be seen.
  const Case cases[] = {
      {0, 0, "LLLLRRRR"},    // the whole picture at its own size
      {1, 0, "LLLLLLLL"},    // the left half, widened
      {2, 0, "RRRRRRRR"},    // the right half
      {0, 180, "RRRRLLLL"},  // turned: the sides swap
      {1, 180, "LLLLLLLL"},  // the left half lies on the right after the turn
      {2, 180, "RRRRRRRR"},
  };
  for (const Case& c : cases) {
    // A new destination for each case, so that pixels of the case before cannot pass for this
    // one's.
    ComPtr<IRovaVideoFrame> destination = Picture();
    ASSERT_EQ(Draw(c.mode3D, c.rotation, destination.Get()), S_OK) << c.mode3D << " " << c.rotation;
    EXPECT_EQ(Rows(destination.Get()), std::vector<std::string>(kHeight, c.row)) << c.mode3D << " " << c.rotation;
  }
}

TEST_F(TrackPictureDrawTest, NothingIsDrawnWithoutAPictureOrIntoAnEmptyRectangle) {
  // Having nothing to draw is S_FALSE, a success code, while a rectangle that leaves the 8
  // columns, such as 4 to 12, is an error.
  ComPtr<IRovaVideoFrame> destination = Picture();
  const DrawContext context{log_, filler_.Get()};
  EXPECT_EQ(DrawTrackPicture(context, nullptr, 0, 0, RECT{0, 0, kWidth, kHeight}, destination.Get()), S_FALSE);
  // Left and right are both 4, so the rectangle has no width.
  EXPECT_EQ(DrawTrackPicture(context, Halves().Get(), 0, 0, RECT{4, 0, 4, kHeight}, destination.Get()), S_FALSE);
  // A rectangle reaching outside the picture is refused, not written.
  EXPECT_EQ(DrawTrackPicture(context, Halves().Get(), 0, 0, RECT{4, 0, 12, kHeight}, destination.Get()), E_FAIL);
}

TEST_F(TrackPictureDrawTest, AnInterlacedPictureIsScaledWithItsFieldsKeptApart) {
  // Half the height: the picture is pillarboxed into columns 2 to 5.
  for (const INT fieldOrder : {0, 1}) {
    // The rectangle is 8 x 2 and the picture 2:1, so it becomes 4 columns wide with (8 - 4) / 2 =
    // 2 free on each side. Its two rows leave one for each field.
    ComPtr<IRovaVideoFrame> destination = Picture();
    const DrawContext context{log_, filler_.Get()};
    ASSERT_EQ(
        DrawTrackPicture(context, Halves(fieldOrder).Get(), 0, 0, RECT{0, 0, kWidth, kHeight / 2}, destination.Get()),
        S_OK)
        << fieldOrder;
    // Scaling blends the colours where they meet; the right edge keeps its own.
    const std::vector<std::string> rows = Rows(destination.Get());
    // Column 5 is the last one of the fitted picture and the farthest from the seam on the
    // right-hand side. Only the two rows inside the rectangle are looked at, since the draw is not
    // asked to fill the others.
    for (INT y = 0; y < kHeight / 2; ++y) EXPECT_EQ(rows[static_cast<size_t>(y)][5], 'R') << fieldOrder;
  }
}

}  // namespace
