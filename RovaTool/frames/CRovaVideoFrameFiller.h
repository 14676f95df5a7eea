#pragma once

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaVideoFrameFiller.h"
#include "platform/com/ComObject.h"

class CRovaVideoFrameFiller final : public platform::ComObject<IRovaVideoFrameFiller> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoFrameFiller** out);

  HRESULT FillFrame(IRovaVideoFrame* frame, const RECT* rectangle) noexcept override;
  HRESULT FillRaw(UINT fourCC, BYTE* pointer, INT width, INT pitch, INT height,
                  const RECT* rectangle) noexcept override;

 private:
  static void FillSystemMemory(IRovaSystemMemoryVideoFrame* storage, IRovaVideoInfo* format, const RECT* rectangle);
  // The result of mapping the texture.
  [[nodiscard]] static HRESULT FillTexture(IRovaVideoFrame* frame, IRovaD3D11TextureVideoFrame* storage,
                                           IRovaVideoInfo* format, const RECT* rectangle);
};
