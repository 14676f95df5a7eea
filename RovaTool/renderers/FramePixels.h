#pragma once
// The pixels of a frame of either memory kind, reachable while the object
// lives: a system-memory frame's buffer with its format's stride, or a
// texture frame's texture mapped through its device's immediate context.

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaVideoFrame.h"
#include "platform/com/ComPtr.h"

// Pixels in memory, as the colour converter reads or writes them.
struct PictureMemory {
  IRovaVideoInfo* format;
  BYTE* pixels;
  INT pitch;
  UINT fourCC;     // the layout the memory holds
  INT storedRows;  // rows of the first plane before the chroma planes
  INT64 bytes;     // how many bytes may be touched; 0 when the owner did not say
};

class FramePixels {
 public:
  FramePixels() = default;
  FramePixels(const FramePixels&) = delete;
  FramePixels& operator=(const FramePixels&) = delete;
  ~FramePixels();

  // E_NOTIMPL for a frame of another memory kind.
  [[nodiscard]] HRESULT Open(IRovaVideoFrame* frame, D3D11_MAP access);

  const PictureMemory& Memory() const { return memory_; }

 private:
  platform::ComPtr<IRovaVideoInfo> format_;
  platform::ComPtr<ID3D11DeviceContext> context_;
  platform::ComPtr<ID3D11Texture2D> texture_;
  PictureMemory memory_{};
};
