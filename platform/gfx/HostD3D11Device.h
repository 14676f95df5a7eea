#pragma once

#include <optional>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11.h"
#include "platform/gfx/HostTextureBorrowing.h"
#include "platform/gfx/HostTextureLayout.h"

namespace platform {

// A Direct3D 11 device whose textures live in host memory, laid out as the
// DXGI formats are. It holds every format HostTextureLayout knows except
// the refused ones, as a real adapter may lack some. A host device is never
// removed. It also shows pixels it borrows (HostTextureBorrowing.h).
class HostD3D11Device final : public ComObject<ID3D11Device, IHostTextureBorrowing> {
 public:
  [[nodiscard]] static HRESULT Create(ID3D11Device** out, std::vector<DXGI_FORMAT> refusedFormats = {});

  explicit HostD3D11Device(std::vector<DXGI_FORMAT> refusedFormats);

  HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                          ID3D11Texture2D** texture) noexcept override;
  HRESULT CheckFormatSupport(DXGI_FORMAT format, UINT* support) noexcept override;
  void GetImmediateContext(ID3D11DeviceContext** context) noexcept override;
  HRESULT GetDeviceRemovedReason() noexcept override;
  HRESULT BorrowTexture(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA& pixels, IUnknown* owner,
                        ID3D11Texture2D** texture) noexcept override;
  // Also the video device, once the graphics library offers it
  // (HostVideoHook.h).
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

 private:
  [[nodiscard]] HRESULT Initialise();
  bool Holds(DXGI_FORMAT format) const;
  // None for a description the device cannot hold.
  std::optional<HostTextureLayout> LayoutOf(const D3D11_TEXTURE2D_DESC& desc) const;

  const std::vector<DXGI_FORMAT> refusedFormats_;
  ComPtr<ID3D11DeviceContext> context_;
};

}  // namespace platform
