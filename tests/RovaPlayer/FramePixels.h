/*
 * Copies the visible bytes of each row and steps by the stride, so that padding at row ends stays
 * out and two frames can be compared whatever their strides.
 */
#pragma once
// The bytes of a system-memory frame, plane after plane, row by row, as
// ffmpeg writes raw pictures.

#include <gtest/gtest.h>

#include <vector>

#include "RovaVideoFrame.h"
#include "platform/com/ComPtr.h"

inline std::vector<BYTE> Pixels(IRovaVideoFrame* frame) {
  // A frame of another kind fails the expectation and gives an empty vector.
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  EXPECT_TRUE(memory);
  std::vector<BYTE> bytes;
  for (INT plane = 0; memory && plane < memory->GetPlaneCount(); ++plane) {
    BYTE* pointer = nullptr;
    INT width = 0;
    INT stride = 0;
    INT height = 0;
    const HRESULT pointed = memory->GetPlanePointer(plane, &pointer);
    const HRESULT laid = memory->GetPlaneLayout(plane, &width, &stride, &height);
    EXPECT_EQ(pointed, S_OK);
    EXPECT_EQ(laid, S_OK);
    // An unreadable plane is reported and skipped.
    if (pointed != S_OK || laid != S_OK) continue;
    for (INT row = 0; row < height; ++row)
      bytes.insert(bytes.end(), pointer + row * stride, pointer + row * stride + width);
  }
  return bytes;
}
