#pragma once
// The generic renderer, the last resort of a track window: each picture is
// converted to 32-bit RGB by the colour converter into an offscreen surface
// of a Direct3D 9Ex device and stretched onto the back buffer, or drawn as a
// turned quad when rotated. No deinterlacing, no pause-field conversion.

#include <memory>

#include "RovaTool/renderers/CRovaRendererModes.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D9.h"
#include "platform/gfx/Nv12ToArgbBands.h"

class CD3D9Renderer final : public CRovaRendererModes {
 public:
  [[nodiscard]] static HRESULT Create(IRovaRenderer** out, IRovaLogger* logger, HWND window,
                                      IRovaVideoInfo* trackFormat, INT flags);

  CD3D9Renderer(IRovaLogger* logger, HWND window, IRovaVideoInfo* trackFormat);

  HRESULT RenderFrame(IRovaVideoFrame* frame, UINT repeated, UINT insetPixels) noexcept override;
  HRESULT SetDeinterlaceMode(INT code) noexcept override;
  INT GetDeinterlaceMode() noexcept override;
  HRESULT SetPauseFieldMode(INT code) noexcept override;
  INT GetPauseFieldMode() noexcept override;

 private:
  struct DestroyConverter {
    void operator()(platform::codecsdk::UccHandle handle) const { platform::codecsdk::UCC_Destroy(handle); }
  };

  [[nodiscard]] HRESULT CreateD3dDevice(INT flags);
  [[nodiscard]] HRESULT CopyToBackBufferSurface(IRovaVideoFrame* frame, UINT insetPixels,
                                                IDirect3DSurface9* backBuffer);
  [[nodiscard]] HRESULT EnsureOffscreen(UINT width, UINT height, D3DFORMAT format);
  // With a shown size (not zero), the picture is converted at that size
  // when the fast scaled conversion takes it; convertedShown tells whether
  // it did.
  [[nodiscard]] HRESULT LockAndConvert(IRovaVideoFrame* frame, IDirect3DSurface9* surface, bool scaledAfter,
                                       SIZE shownSize, bool& convertedShown);
  [[nodiscard]] HRESULT Draw(IDirect3DSurface9* offscreen, const RECT& source, IDirect3DSurface9* backBuffer,
                             const RECT& target);
  [[nodiscard]] HRESULT EnsureRotationTexture(const D3DSURFACE_DESC& picture);

  const CRovaLog log_;
  const HWND window_;
  const platform::ComPtr<IRovaVideoInfo> trackFormat_;
  CMcDebugCallbackBridge bridge_;  // outlives the converter it serves
  std::unique_ptr<platform::codecsdk::UccConverter, DestroyConverter> converter_;
  platform::ComPtr<IDirect3D9Ex> direct3D_;
  platform::ComPtr<IDirect3DDevice9Ex> device_;
  D3DCAPS9 caps_{};
  // Kept while pictures keep their size: a fresh one costs more than the
  // conversion into it.
  platform::ComPtr<IDirect3DSurface9> offscreen_;
  platform::gfx::Nv12ToArgbBands shownScaler_;
  platform::ComPtr<IDirect3DTexture9> rotationTexture_;
  UINT rotationWidth_ = 0;
  UINT rotationHeight_ = 0;
};
