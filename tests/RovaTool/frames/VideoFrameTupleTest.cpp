/*
 * Checks a tuple that keeps video frames in numbered slots, where a slot may be empty. MakeFrame
 * supplies real system-memory frames, and the tests compare the pointers, reference counts and
 * error codes that come back from the tuple.
 */
#include <gtest/gtest.h>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaVideoFrame> MakeFrame() {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_NV12), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  return frame;
}

TEST(VideoFrameTuple, HoldsTheGivenFramesInTheirSlots) {
  auto first = MakeFrame();
  auto third = MakeFrame();
  // Slot 1 is null on purpose, and the fourth pointer lies beyond the count of three passed below.
  IRovaVideoFrame* frames[] = {first.Get(), nullptr, third.Get(), first.Get()};
  ComPtr<IRovaVideoFrameTuple> tuple;
  ASSERT_EQ(CreateRovaVideoFrameTuple(tuple.ReleaseAndGetAddressOf(), 3, frames, nullptr), S_OK);
  EXPECT_EQ(tuple->GetCount(), 3) << "only the first count pointers are taken";

  ComPtr<IRovaVideoFrame> got;
  ASSERT_EQ(tuple->GetAt(0, got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got.Get(), first.Get());
  EXPECT_EQ(tuple->GetAt(1, got.ReleaseAndGetAddressOf()), E_NOINTERFACE) << "a track without a picture";
  ASSERT_EQ(tuple->GetAt(2, got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got.Get(), third.Get());
  // The two indices on either side of the valid range 0 to 2.
  for (INT bad : {-1, 3}) EXPECT_EQ(tuple->GetAt(bad, got.ReleaseAndGetAddressOf()), E_INVALIDARG) << bad;

  EXPECT_EQ(tuple->GetTag(), 0u);
  EXPECT_EQ(tuple->SetTag(UINT64_MAX), S_OK);
  EXPECT_EQ(tuple->GetTag(), UINT64_MAX);
}

TEST(VideoFrameTuple, KeepsItsFramesAliveUntilReleased) {
  // Detach hands over the reference without releasing it, so the test itself owns the one count
  // that it gives back below.
  IRovaVideoFrame* frame = MakeFrame().Detach();
  ComPtr<IRovaVideoFrameTuple> tuple;
  ASSERT_EQ(CreateRovaVideoFrameTuple(tuple.ReleaseAndGetAddressOf(), 1, &frame, nullptr), S_OK);
  // From here the raw pointer is only borrowed: the tuple holds the last reference.
  EXPECT_EQ(frame->Release(), 1u) << "the tuple holds its own reference";
  ComPtr<IRovaVideoFrame> got;
  ASSERT_EQ(tuple->GetAt(0, got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got->GetAttrA(), -1);
}

TEST(VideoFrameTuple, RefusesANegativeCountOrAMissingArray) {
  // A marker that must not be dereferenced. It shows that refused calls leave the output pointer
  // untouched.
  IRovaVideoFrameTuple* tuple = reinterpret_cast<IRovaVideoFrameTuple*>(0x1);
  EXPECT_EQ(CreateRovaVideoFrameTuple(&tuple, -1, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(CreateRovaVideoFrameTuple(&tuple, 2, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(tuple, reinterpret_cast<IRovaVideoFrameTuple*>(0x1));
  // A count of zero needs no array, so null passes here where a count of 2 gave E_POINTER.
  ASSERT_EQ(CreateRovaVideoFrameTuple(&tuple, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(tuple->GetCount(), 0);
  tuple->Release();
}

}  // namespace
