#include <gtest/gtest.h>

#include "AllocationLimit.h"
#include "RovaTool.h"
#include "TestFormats.h"
#include "platform/com/ComPtr.h"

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

}  // namespace
