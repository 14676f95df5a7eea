/*
 * Declares a Direct3D 9 texture that holds one surface and gives it out as level 0.
 */
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D9.h"

namespace platform::gfx {

// A texture of one level in host memory.
class HostTexture9 final : public ComObject<IDirect3DTexture9> {
 public:
  [[nodiscard]] static HRESULT Create(IDirect3DTexture9** out, D3DFORMAT format, UINT width, UINT height, DWORD usage);

  explicit HostTexture9(ComPtr<IDirect3DSurface9> level);

  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;

 private:
  // Const and set in the constructor, so successful GetSurfaceLevel calls all return the same
  // surface.
  const ComPtr<IDirect3DSurface9> level_;
};

}  // namespace platform::gfx
