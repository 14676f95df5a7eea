/*
 * Declares a Direct3D 9Ex device that keeps its drawing state in plain members and holds QImages
 * for what it presents. Callers get one through Create, since the step that can fail, Initialise,
 * is private. Other code in the program reaches it through IHostDevice9, above all for its
 * capabilities.
 */
#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "platform/gfx/HostD3D9.h"

namespace platform::gfx {

// Declaring the type is enough here because a shared_ptr member accepts an incomplete type; a
// unique_ptr would need the full definition wherever the device is destroyed.
struct BackBufferPool;

class HostDevice9 final : public ComObject<IDirect3DDevice9Ex, IHostDevice9> {
 public:
  [[nodiscard]] static HRESULT Create(IDirect3DDevice9Ex** out, const D3DCAPS9& caps,
                                      const D3DPRESENT_PARAMETERS& parameters);

  HostDevice9(const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& parameters);

  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** backBuffer) noexcept override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, void** sharedHandle) noexcept override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, void** sharedHandle) noexcept override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                      const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) noexcept override;
  HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) noexcept override;
  HRESULT BeginScene() noexcept override;
  HRESULT EndScene() noexcept override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) noexcept override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) noexcept override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) noexcept override;
  HRESULT SetFVF(DWORD fvf) noexcept override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                          UINT stride) noexcept override;
  HRESULT Present(const RECT* sourceRect, const RECT* destinationRect, HWND destinationWindow,
                  const void* dirtyRegion) noexcept override;
  // DXVA2CreateVideoService reads these through IHostDevice9, and the service it makes stores its
  // own copy, so it does not depend on this reference afterwards.
  const D3DCAPS9& Caps() noexcept override;

 private:
  // Kept apart from the constructor because a constructor cannot return an HRESULT.
  [[nodiscard]] HRESULT Initialise();
  HRESULT FlipOut(QImage& image);

  const D3DCAPS9 caps_;
  const D3DPRESENT_PARAMETERS parameters_;
  ComPtr<IDirect3DSurface9> backBuffer_;
  // A single texture is held, not one for each stage that SetTexture can name.
  ComPtr<IDirect3DTexture9> texture_;
  DWORD fvf_ = 0;
  std::vector<BYTE> stripScratch_;  // kept: a fresh one costs more to fault in than the draw
  bool inScene_ = false;
  std::shared_ptr<BackBufferPool> pool_;
  QImage presented_[2];
  int nextPresented_ = 0;
};

}  // namespace platform::gfx
