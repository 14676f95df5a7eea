/*
 * Exercises one mask control through its two interfaces: masks are added, listed and removed
 * through the control, then painted through the adapter queried from the same object. Most
 * pictures are a single zeroed BGRA row, so a painted column shows by its alpha of 255 and the
 * results can be compared as runs of columns. The return value matters as much as the pixels:
 * S_FALSE means that no mask in the list ends after the frame, while S_OK does not promise that
 * anything was painted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <thread>
#include <vector>

#include "RovaReader/bridge/CMaskControl.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

// A mask on row 0, one row high, covering frames from start up to but not including end. The three
// colours differ and the parameters are filled with a non-zero byte, so a field dropped in storage
// can be noticed.
MASK_INFO Mask(INT start, INT end, INT x = 0, INT width = 1, INT kind = MASK_KIND_SOLID) {
  MASK_INFO mask{};
  mask.startFrame = start;
  mask.endFrame = end;
  mask.x = x;
  mask.width = width;
  mask.height = 1;
  mask.kind = kind;
  mask.red = 200;
  mask.green = 100;
  mask.blue = 50;
  std::memset(mask.parameters, 0x5A, sizeof mask.parameters);
  return mask;
}

class MaskControlTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CMaskControl::CreateInstance(control_.ReleaseAndGetAddressOf()), S_OK); }

  HRESULT Apply(INT frame, IRovaVideoFrame* destination) {
    return platform::QueryAs<IRovaFileReaderMaskAdapter>(control_.Get())->ApplyMasks(frame, destination);
  }

  // Lists the masks in stored order, which is also the order that the indices of GetMask and
  // RemoveMask refer to.
  std::vector<INT> EndFrames() {
    std::vector<INT> ends;
    for (INT i = 0; i < control_->GetMaskCount(); ++i) {
      const MASK_INFO* mask = nullptr;
      EXPECT_EQ(control_->GetMask(i, &mask), S_OK);
      ends.push_back(mask->endFrame);
    }
    return ends;
  }

  ComPtr<IRovaFileReaderMaskControl> control_;
};

// A one-row BGRA picture, zeroed.
ComPtr<IRovaVideoFrame> Row(INT width) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_BGRA), S_OK);
  format->SetSize(RovaMakePair(static_cast<UINT>(width), 1));
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  EXPECT_TRUE(SUCCEEDED(memory->Allocate(VideoFourCC_BGRA, width, 1)));
  std::memset(memory->GetBufferPointer(), 0, static_cast<size_t>(memory->GetBufferSize()));
  return frame;
}

// The painted columns as [first, last] runs.
std::vector<std::pair<INT, INT>> PaintedColumns(IRovaVideoFrame* frame) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  ComPtr<IRovaVideoInfo> format;
  std::vector<std::pair<INT, INT>> runs;
  if (frame->GetVideoInfo(format.ReleaseAndGetAddressOf()) != S_OK) {
    // Recorded without a fatal assertion, because those need a function returning void.
    ADD_FAILURE() << "the frame has no format";
    return runs;
  }
  for (INT x = 0; x < format->GetWidth(); ++x) {
    // Byte 3 of a BGRA pixel is alpha: 0 in the zeroed row, 255 under a solid mask.
    if (memory->GetBufferPointer()[4 * x + 3] != 255) continue;
    // A column next to the last run extends it; otherwise it starts a new one. Columns 0, 1, 2 and
    // 5 become [0, 2] and [5, 5].
    if (!runs.empty() && runs.back().second == x - 1)
      runs.back().second = x;
    else
      runs.push_back({x, x});
  }
  return runs;
}

TEST_F(MaskControlTest, StartsEmpty) {
  EXPECT_EQ(control_->GetMaskCount(), 0);
  const MASK_INFO* mask = nullptr;
  EXPECT_EQ(control_->GetMask(0, &mask), E_INVALIDARG);
  EXPECT_EQ(control_->RemoveMask(0), E_INVALIDARG);
  const auto frame = Row(4);
  EXPECT_EQ(Apply(0, frame.Get()), S_FALSE);
}

TEST_F(MaskControlTest, KeepsMasksByEndFrameThenByOrderOfAdding) {
  for (const INT end : {300, 100, 200, 100}) {
    MASK_INFO mask = Mask(0, end);
    // The count before adding numbers the masks 0 to 3. The two that end at 100 carry 1 and 3,
    // which is how their order is told apart below.
    mask.x = control_->GetMaskCount();  // tag
    ASSERT_EQ(control_->AddMask(&mask, 0), S_OK);
  }
  EXPECT_EQ(EndFrames(), (std::vector<INT>{100, 100, 200, 300}));
  const MASK_INFO* first = nullptr;
  const MASK_INFO* second = nullptr;
  ASSERT_EQ(control_->GetMask(0, &first), S_OK);
  ASSERT_EQ(control_->GetMask(1, &second), S_OK);
  EXPECT_EQ(first->x, 1);
  EXPECT_EQ(second->x, 3);

  // Index 2 counts in sorted order, so this removes the mask ending at 200, which is also the
  // third one added.
  EXPECT_EQ(control_->RemoveMask(2), S_OK);
  EXPECT_EQ(EndFrames(), (std::vector<INT>{100, 100, 300}));
  EXPECT_EQ(control_->RemoveMask(-1), E_INVALIDARG);
  EXPECT_EQ(control_->RemoveMask(3), E_INVALIDARG);
  EXPECT_EQ(control_->ClearMasks(), S_OK);
  EXPECT_EQ(control_->GetMaskCount(), 0);
}

// Read as unsigned, -1 is the largest 32-bit value, so such a mask goes behind every other and not
// in front.
TEST_F(MaskControlTest, NegativeEndFramesSortAsUnsigned) {
  for (const INT end : {-1, 5}) {
    const MASK_INFO mask = Mask(0, end);
    ASSERT_EQ(control_->AddMask(&mask, 0), S_OK);
  }
  EXPECT_EQ(EndFrames(), (std::vector<INT>{5, -1}));
}

TEST_F(MaskControlTest, KindsOutsideZeroToThreeKeepNoColourOrParameters) {
  const MASK_INFO further = Mask(0, 10, 0, 1, 7);
  const MASK_INFO kindOne = Mask(0, 20, 0, 1, 1);
  ASSERT_EQ(control_->AddMask(&further, 0), S_OK);
  ASSERT_EQ(control_->AddMask(&kindOne, 0), S_OK);
  const MASK_INFO* stored = nullptr;
  ASSERT_EQ(control_->GetMask(0, &stored), S_OK);
  EXPECT_EQ(stored->kind, 7);
  EXPECT_EQ(stored->red + stored->green + stored->blue, 0);
  EXPECT_EQ(stored->parameters[28], 0);
  ASSERT_EQ(control_->GetMask(1, &stored), S_OK);
  EXPECT_EQ(stored->red, 200);
  EXPECT_EQ(stored->parameters[28], 0x5A);

  // Neither is painted.
  const auto frame = Row(4);
  // Still S_OK: both masks cover frame 0 and are merely skipped for their kind. Kind 1 shows that
  // keeping a colour does not mean being painted.
  EXPECT_EQ(Apply(0, frame.Get()), S_OK);
  EXPECT_TRUE(PaintedColumns(frame.Get()).empty());
}

TEST_F(MaskControlTest, PaintsFromStartFrameUpToButNotIncludingEndFrame) {
  const MASK_INFO mask = Mask(10, 20, 0, 2);
  ASSERT_EQ(control_->AddMask(&mask, 0), S_OK);
  for (const auto& [frameIndex, painted] : {std::pair{9, false}, {10, true}, {19, true}, {20, false}}) {
    const auto frame = Row(4);
    const HRESULT hr = Apply(frameIndex, frame.Get());
    // Frame 9 gives S_OK although nothing is painted, because the mask is still to come. From
    // frame 20 on it is over, and the result turns to S_FALSE.
    EXPECT_EQ(hr, frameIndex >= 20 ? S_FALSE : S_OK) << frameIndex;
    EXPECT_EQ(!PaintedColumns(frame.Get()).empty(), painted) << frameIndex;
  }
}

struct ClipCase {
  INT x;
  INT width;
  std::vector<std::pair<INT, INT>> painted;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << "x " << c.x << ", width " << c.width; }

class MaskClipping : public MaskControlTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(MaskClipping, ClipsToThePictureIn64Bits) {
  MASK_INFO mask = Mask(0, 1, GetParam().x, GetParam().width);
  ASSERT_EQ(control_->AddMask(&mask, 0), S_OK);
  const auto frame = Row(1920);
  EXPECT_EQ(Apply(0, frame.Get()), S_OK);
  EXPECT_EQ(PaintedColumns(frame.Get()), GetParam().painted);
}

// A negative x moves to 0 and the width is kept: -10 with width 50 paints 0 to 49, not 0 to 39,
// and INT_MIN with width 3 paints 0 to 2. The right edge is cut at 1919. INT_MAX - 8 plus INT_MAX
// does not fit in 32 bits; wrapped to a negative end, it could not be compared with the picture's
// width.
INSTANTIATE_TEST_SUITE_P(MaskControl, MaskClipping,
                         ::testing::Values(ClipCase{-10, 50, {{0, 49}}}, ClipCase{1900, 50, {{1900, 1919}}},
                                           ClipCase{2000, 50, {}}, ClipCase{1919, 1, {{1919, 1919}}},
                                           ClipCase{5, -3, {}}, ClipCase{-5, INT_MAX, {{0, 1919}}},
                                           ClipCase{INT_MAX - 8, INT_MAX, {}}, ClipCase{INT_MIN, 3, {{0, 2}}}));

TEST_F(MaskControlTest, FrameWithoutPixelsFailsWhenAMaskCoversIt) {
  const MASK_INFO mask = Mask(0, 5, 0, 4);
  ASSERT_EQ(control_->AddMask(&mask, 0), S_OK);
  const auto frame = Row(4);
  ComPtr<IRovaBuffer> storage;
  // Swapping in null takes the pixels away from the frame and leaves its format in place.
  platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get())
      ->ExchangeBuffer(nullptr, storage.ReleaseAndGetAddressOf());
  EXPECT_TRUE(FAILED(Apply(0, frame.Get())));
  // A mask that does not cover the frame asks nothing of it.
  EXPECT_EQ(Apply(7, frame.Get()), S_FALSE);
}

TEST_F(MaskControlTest, FormatWithoutAPaintingFailsAndOtherMasksAreStillPainted) {
  const MASK_INFO mask = Mask(0, 5, 0, 4);
  ASSERT_EQ(control_->AddMask(&mask, 0), S_OK);
  const auto frame = Row(4);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  // The format obtained from the frame is its live one, so this relabels the frame without
  // touching its pixels.
  EXPECT_EQ(format->SetFourCC(RovaFourCC("IMC1")), E_FAIL) << "outside the table, kept all the same";
  EXPECT_TRUE(FAILED(Apply(0, frame.Get())));

  ASSERT_EQ(format->SetFourCC(VideoFourCC_BGRA), S_OK);
  // Despite their names, both masks lie inside the four-pixel row: this one on columns 0 and 1,
  // the next on 2 and 3.
  const MASK_INFO outside = Mask(0, 9, 0, 2);
  MASK_INFO beyond = Mask(0, 9, 2, 2);
  beyond.y = 0;
  ASSERT_EQ(control_->AddMask(&outside, 0), S_OK);
  ASSERT_EQ(control_->AddMask(&beyond, 0), S_OK);
  EXPECT_EQ(Apply(0, frame.Get()), S_OK);
  // Storage shrunk under the picture: the frame cannot be locked, and
  // nothing is painted into it.
  ComPtr<IRovaBuffer> small;
  // Four BGRA pixels need 16 bytes, so 8 hold only half the row.
  ASSERT_EQ(CreateRovaBuffer(small.ReleaseAndGetAddressOf(), 8, nullptr), S_OK);
  std::memset(small->GetPointer(), 0, 8);
  ComPtr<IRovaBuffer> previous;
  platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get())
      ->ExchangeBuffer(small.Get(), previous.ReleaseAndGetAddressOf());
  EXPECT_EQ(Apply(0, frame.Get()), E_FAIL);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(small->GetPointer()[i], 0) << i;
}

// The threads share only the control; the picture belongs to the painting thread. What gets
// painted depends on timing, so the test asks only that no call fails.
TEST_F(MaskControlTest, MasksChangeWhileAnotherThreadPaints) {
  const auto frame = Row(64);
  std::thread editor([&] {
    for (INT i = 0; i < 2000; ++i) {
      const MASK_INFO mask = Mask(0, 100 + i % 7, i % 64, 3);
      EXPECT_EQ(control_->AddMask(&mask, 0), S_OK);
      if (i % 3 == 0) {
        // An add by this same thread has just succeeded and nobody else removes masks, so index 0
        // exists.
        EXPECT_EQ(control_->RemoveMask(0), S_OK);
      }
      if (i % 50 == 0) {
        EXPECT_EQ(control_->ClearMasks(), S_OK);
      }
    }
  });
  // S_FALSE has to be accepted too: the list may have just been cleared, and the masks end at 106
  // at the latest while the frames run up to 119.
  for (INT i = 0; i < 2000; ++i) EXPECT_TRUE(SUCCEEDED(Apply(i % 120, frame.Get())));
  editor.join();
}

TEST_F(MaskControlTest, AnswersItsTwoInterfacesOnly) {
  EXPECT_TRUE(platform::QueryAs<IRovaFileReaderMaskAdapter>(control_.Get()));
  // COM requires one IUnknown pointer per object, whichever interface is asked, since callers
  // compare it to tell objects apart.
  EXPECT_EQ(platform::QueryAs<IUnknown>(control_.Get()).Get(), static_cast<IUnknown*>(control_.Get()));
  EXPECT_FALSE(platform::QueryAs<IRovaFileReaderImageOverlayControl>(control_.Get()));
  EXPECT_FALSE(platform::QueryAs<IRovaFileReader>(control_.Get()));
}

}  // namespace
