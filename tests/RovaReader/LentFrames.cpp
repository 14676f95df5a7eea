/*
 * Gives the lent-frame tests their picture helpers: I420 to NV12 conversion, reading a frame back,
 * asking who owns its memory, and a table of ways to write into it. ReadNv12 and
 * SharesDecoderMemory request no writable pixels, so a test can look at a frame before and after
 * running an entry of FrameWriters.
 */
#include "LentFrames.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "RovaBuffer.h"
#include "RovaVideoFrameFiller.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

// The write covers GetBufferSize() bytes, so pixels must be the start of the whole buffer; that is
// why the plane writer asks for plane 0. A null pointer ends this function before the memset.
void Fill(BYTE* pixels, IRovaSystemMemoryVideoFrame* memory) {
  ASSERT_TRUE(pixels);
  std::memset(pixels, 0x5A, static_cast<std::size_t>(memory->GetBufferSize()));
}

}  // namespace

Bytes AsNv12(const Bytes& i420, int width, int height) {
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  // Odd sizes round up: a 5x3 picture has 15 luma samples and 3 * 2 = 6 per chroma plane, so the
  // second chroma plane starts at 15 + 6 = 21.
  const std::size_t chroma = static_cast<std::size_t>((width + 1) / 2) * static_cast<std::size_t>((height + 1) / 2);
  Bytes nv12(i420.begin(), i420.begin() + static_cast<std::ptrdiff_t>(luma));
  for (std::size_t i = 0; i < chroma; ++i) {
    nv12.push_back(i420[luma + i]);
    nv12.push_back(i420[luma + chroma + i]);
  }
  return nv12;
}

Bytes ReadNv12(IRovaVideoFrame* frame) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  const BYTE* pixels = GetRovaReadablePixels(memory.Get());
  if (!pixels || memory->GetPlaneCount() != 2) return {};
  Bytes packed;
  for (INT plane = 0; plane < 2; ++plane) {
    INT width = 0;
    INT stride = 0;
    INT height = 0;
    if (FAILED(memory->GetPlaneLayout(plane, &width, &stride, &height))) return {};
    for (INT row = 0; row < height; ++row)
      packed.insert(packed.end(), pixels + row * stride, pixels + row * stride + width);
    // The next plane is taken to begin right after stride * height bytes of this one, padding
    // included, although only width bytes of each row are kept.
    pixels += static_cast<std::ptrdiff_t>(stride) * height;
  }
  return packed;
}

bool SharesDecoderMemory(IRovaVideoFrame* frame) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  ComPtr<IRovaBuffer> buffer;
  // The frame counts as sharing when its buffer answers to IRovaSharedBuffer; a frame without
  // system memory, or without a buffer to give, counts as not sharing.
  return memory && SUCCEEDED(memory->GetBuffer(buffer.ReleaseAndGetAddressOf())) &&
         platform::QueryAs<IRovaSharedBuffer>(buffer.Get());
}

const std::vector<FrameWriter>& FrameWriters() {
  // The lambdas capture nothing, which lets them convert to the plain function pointer in
  // FrameWriter.
  static const std::vector<FrameWriter> writers = {
      {"buffer pointer",
       [](IRovaVideoFrame* frame) {
         const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
         Fill(memory->GetBufferPointer(), memory.Get());
       }},
      {"plane pointer",
       [](IRovaVideoFrame* frame) {
         const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
         BYTE* pixels = nullptr;
         ASSERT_EQ(memory->GetPlanePointer(0, &pixels), S_OK);
         Fill(pixels, memory.Get());
       }},
      {"lock",
       [](IRovaVideoFrame* frame) {
         const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
         BYTE* pixels = nullptr;
         INT pitch = 0;
         ASSERT_EQ(platform::QueryAs<IRovaRawVideoBuffer>(frame)->Lock(&pixels, &pitch), S_OK);
         Fill(pixels, memory.Get());
       }},
      {"the buffer itself",
       [](IRovaVideoFrame* frame) {
         const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
         ComPtr<IRovaBuffer> buffer;
         ASSERT_EQ(memory->GetBuffer(buffer.ReleaseAndGetAddressOf()), S_OK);
         Fill(buffer->GetPointer(), memory.Get());
       }},
      {"the filler",
       [](IRovaVideoFrame* frame) {
         ComPtr<IRovaVideoFrameFiller> filler;
         ASSERT_EQ(CreateRovaVideoFrameFiller(filler.ReleaseAndGetAddressOf(), nullptr), S_OK);
         ASSERT_EQ(filler->FillFrame(frame, nullptr), S_OK);
       }},
  };
  return writers;
}
