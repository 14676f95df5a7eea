#pragma once
// Video frames whose pixels live in one Direct3D 11 texture on a device the
// creator supplies.
// Threads: one thread at a time per frame; Lock, Unlock and CopyTo use the device's immediate context, unlocked.

#include "RovaVideoFrame.h"
#include "platform/gfx/D3D11.h"

struct IRovaD3D11TextureVideoFrame : IUnknown {
  // Sets the frame's format to fourCC, width and height and makes sure a
  // texture of the texture size exists; the picture is its top-left part.
  // S_OK new texture, S_FALSE texture kept. E_INVALIDARG for a FourCC that
  // has no texture format.
  [[nodiscard]] virtual HRESULT CreateTexture(UINT fourCC, INT width, INT height, INT textureWidth,
                                              INT textureHeight) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDevice(ID3D11Device** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTexture(ID3D11Texture2D** out) noexcept = 0;

 protected:
  ~IRovaD3D11TextureVideoFrame() = default;
};
PLATFORM_INTERFACE_ID(IRovaD3D11TextureVideoFrame, "00B24D02-FE8B-4046-BE41-01CC1E7B3E95");

// S_OK when a texture frame can be made for the format's FourCC on the
// device, E_NOTIMPL when not (use a system-memory frame then).
PLATFORM_EXPORT HRESULT CheckRovaD3D11TextureVideoFrameSupport(IRovaVideoInfo* format, ID3D11Device* device);
PLATFORM_EXPORT HRESULT CreateRovaD3D11TextureVideoFrame(IRovaVideoFrame** out, IRovaVideoInfo* format,
                                                         ID3D11Device* device, IRovaLogger* logger);
