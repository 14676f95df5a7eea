#pragma once

#include <memory>
#include <optional>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D9.h"

namespace platform::gfx {

// Where the planes of a host surface lie: the luma (or only) plane at the
// start, a 4:2:0 format's interleaved chroma rows right after the luma rows
// at the same pitch.
struct HostSurfaceLayout {
  D3DFORMAT format;
  UINT width;
  UINT height;
  INT pitch;
  INT chromaOffset;  // 0 for a single-plane format
  std::size_t size;
};

// The layout of a surface of format at width x height; none for a format the
// host device does not hold, a size of 0, or one too large to address.
std::optional<HostSurfaceLayout> LayoutSurface(D3DFORMAT format, UINT width, UINT height);

}  // namespace platform::gfx

// How host code reaches the memory behind a surface it is handed. A colour
// fill may wait, as a graphics card's fast clear does, until the pixels are
// next needed (Data, a lock), so that a draw over most of the surface can
// fill only what it leaves.
struct IHostSurfaceMemory : IUnknown {
  virtual BYTE* Data() noexcept = 0;
  virtual const platform::gfx::HostSurfaceLayout& Layout() noexcept = 0;
  // Fills rect (inside the surface) with colour later; a fill that was
  // waiting is done first.
  virtual void DeferFill(const RECT& rect, D3DCOLOR colour) noexcept = 0;
  // Hands over the waiting fill, which the caller now does; false when none
  // waits.
  [[nodiscard]] virtual bool TakeDeferredFill(RECT& rect, D3DCOLOR& colour) noexcept = 0;

 protected:
  ~IHostSurfaceMemory() = default;
};
PLATFORM_INTERFACE_ID(IHostSurfaceMemory, "6A1D3F4E-9B61-4C55-A0F7-2D8E3B6C9A12");

namespace platform::gfx {

// A surface in host memory, black (RGB) or video black (YUV) when made.
class HostSurface9 final : public ComObject<IDirect3DSurface9, IHostSurfaceMemory> {
 public:
  [[nodiscard]] static HRESULT Create(IDirect3DSurface9** out, D3DFORMAT format, UINT width, UINT height, DWORD usage);

  HostSurface9(const HostSurfaceLayout& layout, DWORD usage);

  HRESULT GetDesc(D3DSURFACE_DESC* desc) noexcept override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) noexcept override;
  HRESULT UnlockRect() noexcept override;
  BYTE* Data() noexcept override;
  const HostSurfaceLayout& Layout() noexcept override;
  void DeferFill(const RECT& rect, D3DCOLOR colour) noexcept override;
  bool TakeDeferredFill(RECT& rect, D3DCOLOR& colour) noexcept override;

  // Swaps memory (of Layout().size bytes) with the surface's own; false,
  // changing nothing, while the surface is locked.
  [[nodiscard]] bool ExchangeData(std::unique_ptr<BYTE[]>& memory);

 private:
  [[nodiscard]] HRESULT Initialise();
  void DoDeferredFill() noexcept;

  struct Fill {
    RECT rect;
    D3DCOLOR colour;
  };

  const HostSurfaceLayout layout_;
  const DWORD usage_;
  std::unique_ptr<BYTE[]> data_;
  bool locked_ = false;
  std::optional<Fill> deferredFill_;
};

// The host memory of surface; null for a surface the host did not make.
IHostSurfaceMemory* HostMemoryOf(IDirect3DSurface9* surface, ComPtr<IHostSurfaceMemory>& holder);

}  // namespace platform::gfx
