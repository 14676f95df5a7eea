#include <gtest/gtest.h>

#include <cstdint>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/FormatRecords.h"
#include "support/RefusedAllocations.h"

namespace {

using platform::ComPtr;

HRESULT Ignore(UINT64, IRovaVideoFrame*, UINT64, void*) { return S_OK; }

// Blends go through one row of floats: a 1080p converter creates, blends
// and flushes with no allocation larger than twice its output picture
// (6 MB), where work memory of a whole frame of floats would take 12 MB.
TEST(FrameRateConverterMemory, WorksWithinTwoPicturesOfMemoryPerAllocation) {
  auto source = MakeVideoFormat(VideoFourCC_I420, 1920, 1080);
  source->SetFrameRate(RovaMakePair(30000, 1001));
  source->SetFieldOrder(2);
  ComPtr<IRovaVideoFrame> first, second;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(first.ReleaseAndGetAddressOf(), source.Get(), nullptr), S_OK);
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(second.ReleaseAndGetAddressOf(), source.Get(), nullptr), S_OK);

  const AllocationLimit limit(2 * static_cast<std::size_t>(source->GetFrameSize()));
  ComPtr<IRovaFrameRateConverter> converter;
  ASSERT_EQ(CreateRovaFrameRateConverter(converter.ReleaseAndGetAddressOf(), source.Get(), RovaMakePair(60000, 1001), 2,
                                         &Ignore, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(converter->PushFrame(first.Get(), 0), S_OK);
  EXPECT_EQ(converter->PushFrame(second.Get(), 1), S_OK);
  EXPECT_EQ(converter->Flush(), S_OK);
}

// A refused picture is a result code, not an exception; the converter
// creates nothing half and goes on with the next push.
TEST(FrameRateConverterMemory, RefusedPicturesFailCreationAndPushCleanly) {
  auto source = MakeVideoFormat(VideoFourCC_I420, 1920, 1080);
  source->SetFrameRate(RovaMakePair(30000, 1001));
  source->SetFieldOrder(2);
  ComPtr<IRovaVideoFrame> picture;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(picture.ReleaseAndGetAddressOf(), source.Get(), nullptr), S_OK);
  const std::size_t lessThanAPicture = static_cast<std::size_t>(source->GetFrameSize()) / 2;

  IRovaFrameRateConverter* refused = nullptr;
  {
    const AllocationLimit limit(lessThanAPicture);
    EXPECT_EQ(
        CreateRovaFrameRateConverter(&refused, source.Get(), RovaMakePair(60000, 1001), 2, &Ignore, nullptr, nullptr),
        E_OUTOFMEMORY);
  }
  EXPECT_EQ(refused, nullptr);

  ComPtr<IRovaFrameRateConverter> converter;
  ASSERT_EQ(CreateRovaFrameRateConverter(converter.ReleaseAndGetAddressOf(), source.Get(), RovaMakePair(60000, 1001), 2,
                                         &Ignore, nullptr, nullptr),
            S_OK);
  {
    const AllocationLimit limit(lessThanAPicture);
    EXPECT_EQ(converter->PushFrame(picture.Get(), 0), E_OUTOFMEMORY);
  }
  EXPECT_EQ(converter->PushFrame(picture.Get(), 0), S_OK);
}

// The history is made before any output is written: a refusal leaves the
// destination untouched.
TEST(SamplingRateConverterMemory, ARefusedHistoryWritesNothing) {
  ComPtr<IRovaSamplingRateConverter> converter;
  ASSERT_EQ(CreateRovaSamplingRateConverter(converter.ReleaseAndGetAddressOf(), nullptr), S_OK);
  const std::int16_t in[4] = {1, 2, 3, 4};
  std::int16_t out[7] = {};
  {
    const AllocationLimit limit(8);
    EXPECT_EQ(converter->Convert(in, 1, 2, 4, out, 7), E_OUTOFMEMORY);
  }
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(converter->Convert(in, 1, 2, 4, out, 7), S_OK);
  EXPECT_EQ(out[6], 4);
}

}  // namespace
