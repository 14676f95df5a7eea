/*
 * Wraps a single HostSurface9 as a Direct3D 9 texture: Create makes the surface first and hands it
 * to the texture, which shares it through GetSurfaceLevel.
 */
#include "platform/gfx/HostTexture9.h"

#include "platform/gfx/HostSurface9.h"

namespace platform::gfx {

HRESULT HostTexture9::Create(IDirect3DTexture9** out, D3DFORMAT format, UINT width, UINT height, DWORD usage) {
  ComPtr<IDirect3DSurface9> level;
  const HRESULT hr = HostSurface9::Create(level.ReleaseAndGetAddressOf(), format, width, height, usage);
  // Nothing has been written to out yet at this point.
  if (FAILED(hr)) return hr;
  return CreateComObject<HostTexture9>(out, NoInit{}, std::move(level));
}

HostTexture9::HostTexture9(ComPtr<IDirect3DSurface9> level) : level_(std::move(level)) {}

HRESULT HostTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) noexcept {
  // Level 0 is the only level. A failed call leaves *surface untouched; on success the caller owns
  // the added reference.
  if (!surface || level != 0) return D3DERR_INVALIDCALL;
  *surface = level_.Get();
  (*surface)->AddRef();
  return S_OK;
}

void* HostTexture9::FindInterface(REFIID iid) noexcept {
  if (iid == IID_IDirect3DBaseTexture9) return static_cast<IDirect3DBaseTexture9*>(this);
  return ComObject::FindInterface(iid);
}

}  // namespace platform::gfx
