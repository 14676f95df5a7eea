/*
 * Makes textures in host memory for callers of the Direct3D 11 device interface. CreateTexture2D
 * and BorrowTexture both pass their description through LayoutOf, which relies on Holds, so one
 * set of rules decides what either accepts. The format query uses Holds too and therefore agrees
 * with them on formats.
 */
#include "platform/gfx/HostD3D11Device.h"

#include <algorithm>

#include "platform/com/Boundary.h"
#include "platform/gfx/HostD3D11DeviceContext.h"
#include "platform/gfx/HostTexture2D.h"
#include "platform/gfx/HostTextureLayout.h"
#include "platform/gfx/HostVideoHook.h"

namespace platform {

// Initialise is a step apart from the constructor because making the context can fail, and a
// constructor has no HRESULT to return.
HRESULT HostD3D11Device::Create(ID3D11Device** out, std::vector<DXGI_FORMAT> refusedFormats) {
  return CreateComObject<HostD3D11Device>(
      out, [](HostD3D11Device& device) { return device.Initialise(); }, std::move(refusedFormats));
}

HostD3D11Device::HostD3D11Device(std::vector<DXGI_FORMAT> refusedFormats)
    : refusedFormats_(std::move(refusedFormats)) {}

HRESULT HostD3D11Device::Initialise() { return HostD3D11DeviceContext::Create(context_.ReleaseAndGetAddressOf()); }

bool HostD3D11Device::Holds(DXGI_FORMAT format) const {
  return HostTextureLayout::IsKnown(format) &&
         std::find(refusedFormats_.begin(), refusedFormats_.end(), format) == refusedFormats_.end();
}

// Just one mip level, one array slice and no multisampling pass. A MipLevels of 0, Direct3D's
// request for a full chain, is refused as well.
std::optional<HostTextureLayout> HostD3D11Device::LayoutOf(const D3D11_TEXTURE2D_DESC& desc) const {
  if (!Holds(desc.Format) || desc.MipLevels != 1 || desc.ArraySize != 1 || desc.SampleDesc.Count != 1 ||
      desc.SampleDesc.Quality != 0)
    return std::nullopt;
  return HostTextureLayout::For(desc.Format, desc.Width, desc.Height);
}

HRESULT HostD3D11Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                         ID3D11Texture2D** texture) noexcept try {
  if (!desc || !texture) return E_INVALIDARG;
  const auto layout = LayoutOf(*desc);
  if (!layout) return E_INVALIDARG;
  return HostTexture2D::Create(texture, *desc, *layout, initialData);
} catch (...) {
  // The method is noexcept, so an exception that got past this handler would end the program.
  return platform::ResultOfCurrentException();
}

HRESULT HostD3D11Device::BorrowTexture(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA& pixels,
                                       IUnknown* owner, ID3D11Texture2D** texture) noexcept try {
  // The pixels are handled as const, so a description asking for CPU access is refused. The owner
  // is required because it is what keeps the borrowed memory alive.
  if (!texture || !owner || !pixels.pSysMem || desc.CPUAccessFlags != 0) return E_INVALIDARG;
  auto layout = LayoutOf(desc);
  // A pitch shorter than a row would make rows overlap. A longer one is fine: 7680 bytes of pixels
  // may sit in rows 8192 apart.
  if (!layout || pixels.SysMemPitch < layout->rowBytes) return E_INVALIDARG;
  // Rows must be stepped by the lender's pitch, not the one the layout was computed with, or each
  // row after the first would be read from the wrong place.
  layout->rowPitch = pixels.SysMemPitch;
  return HostTexture2D::Borrow(texture, desc, *layout, static_cast<const BYTE*>(pixels.pSysMem), ComPtr(owner));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT HostD3D11Device::CheckFormatSupport(DXGI_FORMAT format, UINT* support) noexcept try {
  if (!support) return E_INVALIDARG;
  if (!Holds(format)) {
    *support = 0;
    return E_FAIL;
  }
  *support = D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_CPU_LOCKABLE;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void HostD3D11Device::GetImmediateContext(ID3D11DeviceContext** context) noexcept {
  // The same context goes out on every call, as Initialise made it once.
  if (context) context_.CopyTo(context);
}

HRESULT HostD3D11Device::GetDeviceRemovedReason() noexcept { return S_OK; }

HRESULT HostD3D11Device::QueryInterface(REFIID iid, void** out) noexcept try {
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  // The video hook is asked only after the device's own interfaces did not match, and other
  // results pass through unchanged.
  return hr == E_NOINTERFACE ? MakeHostVideoInterface(static_cast<ID3D11Device*>(this), iid, out) : hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

}  // namespace platform
