// The picture copy into the Windows Media video input: NV12 and BGRA
// become I420 of the same size, the record's range replaces the source's,
// and a layout the encoder does not take is refused.

#include "TeskEncEngine/wmencoder/WmvPictureCopy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

namespace ucc = platform::codecsdk;
using platform::ComPtr;

constexpr INT kWidth = 64;
constexpr INT kHeight = 48;

// Lets unique_ptr free the converter with the library's own function; unique_ptr does not call it
// for a null pointer.
struct ConverterFree {
  void operator()(ucc::UccConverter* converter) const { ucc::UCC_Destroy(converter); }
};

ComPtr<IRovaVideoInfo> Format(UINT fourCC) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(fourCC), S_OK);
  format->SetSize(RovaMakePair(kWidth, kHeight));
  format->SetFieldOrder(2);
  return format;
}

class WmvPictureCopyTest : public testing::Test {
 protected:
  // Runs the copy with the fixture's record and output, so a test changes param_ first and looks
  // at i420_ after.
  HRESULT Copy(IRovaVideoInfo* format, const std::vector<BYTE>& source, INT pitch) {
    return CopyVideoFrameToSampleBuffer(converter_.get(), nullptr, format, source.data(), pitch, param_, i420_.data());
  }

  std::unique_ptr<ucc::UccConverter, ConverterFree> converter_{ucc::UCC_Create(nullptr)};
  TeskWmvEncodeParam param_{};
  // 64 * 48 * 3 / 2 = 4608 bytes, filled with 0xEE so that an untouched output can be told from a
  // written one.
  std::vector<BYTE> i420_ = std::vector<BYTE>(kWidth * kHeight * 3 / 2, 0xEE);
};

TEST_F(WmvPictureCopyTest, Nv12WithItsOwnPitchBecomesI420) {
  // The 16 bytes of padding in each row stay 0 while the luma starts at 16, so a copy that ignores
  // the pitch is caught.
  constexpr INT kPitch = 80;
  std::vector<BYTE> nv12(kPitch * kHeight * 3 / 2, 0);
  for (INT y = 0; y < kHeight; ++y)
    for (INT x = 0; x < kWidth; ++x) nv12[y * kPitch + x] = static_cast<BYTE>(16 + (x + y) % 200);
  for (INT y = 0; y < kHeight / 2; ++y)
    for (INT x = 0; x < kWidth / 2; ++x) {
      // U runs from 60 to 91 and V from 180 down to 157. The ranges do not meet, so swapped planes
      // cannot pass.
      nv12[kPitch * kHeight + y * kPitch + 2 * x] = static_cast<BYTE>(60 + x);
      nv12[kPitch * kHeight + y * kPitch + 2 * x + 1] = static_cast<BYTE>(180 - y);
    }
  ASSERT_NE(converter_, nullptr);
  ASSERT_EQ(Copy(Format(VideoFourCC_NV12).Get(), nv12, kPitch), S_OK);
  for (INT y = 0; y < kHeight; ++y)
    for (INT x = 0; x < kWidth; ++x) ASSERT_EQ(i420_[y * kWidth + x], nv12[y * kPitch + x]) << x << "," << y;
  // The planes lie end to end without padding: U starts at 64 * 48 = 3072 and V 768 bytes later,
  // at 3840.
  const BYTE* u = i420_.data() + kWidth * kHeight;
  const BYTE* v = u + kWidth * kHeight / 4;
  for (INT y = 0; y < kHeight / 2; ++y)
    for (INT x = 0; x < kWidth / 2; ++x) {
      ASSERT_EQ(u[y * kWidth / 2 + x], 60 + x);
      ASSERT_EQ(v[y * kWidth / 2 + x], 180 - y);
    }
}

TEST_F(WmvPictureCopyTest, TheRecordsRangeReplacesTheSources) {
  const std::vector<BYTE> white(kWidth * kHeight * 4, 0xFF);
  const struct {
    INT convert;
    INT full;
    // White gives luma 255 in full range and 235 in limited range. With convert at 0 the full flag
    // has no say and the source's range stays.
    BYTE luma;
  } cases[] = {{0, 0, 255}, {1, 0, 235}, {1, 1, 255}};
  for (const auto& c : cases) {
    param_.bConvertVideoRange = c.convert;
    param_.VideoRangeFull = c.full;
    ASSERT_EQ(Copy(Format(VideoFourCC_BGRA).Get(), white, kWidth * 4), S_OK);
    EXPECT_NEAR(i420_[0], c.luma, 1) << c.convert << c.full;
    // White has no colour, so the first U sample sits at the middle value 128 in either range.
    EXPECT_NEAR(i420_[kWidth * kHeight], 128, 1);
  }
}

// NV12 keeps its samples unless the record changes the range.
TEST_F(WmvPictureCopyTest, ARangeChangeConvertsNv12) {
  std::vector<BYTE> nv12(kWidth * kHeight * 3 / 2, 128);
  // Luma 16 is black in limited range. It passes unchanged at first, then becomes (16 - 16) * 255
  // / 219 = 0 once full range is asked for.
  std::fill(nv12.begin(), nv12.begin() + kWidth * kHeight, BYTE{16});
  ASSERT_EQ(Copy(Format(VideoFourCC_NV12).Get(), nv12, kWidth), S_OK);
  EXPECT_EQ(i420_[0], 16);
  param_.bConvertVideoRange = 1;
  param_.VideoRangeFull = 1;
  ASSERT_EQ(Copy(Format(VideoFourCC_NV12).Get(), nv12, kWidth), S_OK);
  EXPECT_NEAR(i420_[0], 0, 1);
  EXPECT_NEAR(i420_[kWidth * kHeight], 128, 1);
}

TEST_F(WmvPictureCopyTest, ALayoutOutsideTheListIsRefused) {
  const std::vector<BYTE> ayuv(kWidth * kHeight * 4, 0);
  EXPECT_EQ(Copy(Format(VideoFourCC_AYUV).Get(), ayuv, kWidth * 4), E_NOTIMPL);
  // The fill value is still there, so the refusal came before the first sample was written.
  EXPECT_EQ(i420_[0], 0xEE);
}

}  // namespace
