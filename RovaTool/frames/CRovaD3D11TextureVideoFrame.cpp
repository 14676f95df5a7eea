/*
 * Keeps a video frame's pixels in one staging texture, which the CPU can map and the GPU can copy
 * but not draw with. Creation clones the format record into the base class and then builds a
 * texture from it; a later format change comes back through RecreateStorage. CreateTexture is
 * where the texture is replaced, and it updates the record in the same step. Lock and Unlock map
 * the texture through the device's immediate context, while CopyTo uses a GPU copy and then passes
 * the metadata on.
 */
#include "RovaTool/frames/CRovaD3D11TextureVideoFrame.h"

#include "platform/com/Boundary.h"

namespace {

// The texture format of each FourCC; every other code, a decoder's planar
// 4:2:0 among them, is held in an NV12 texture.
DXGI_FORMAT TextureFormatFor(UINT fourCC) {
  switch (fourCC) {
    case VideoFourCC_P010:
      return DXGI_FORMAT_P010;
    case VideoFourCC_P016:
      return DXGI_FORMAT_P016;
    case VideoFourCC_YUY2:
    case VideoFourCC_UYVY:
      return DXGI_FORMAT_YUY2;
    case VideoFourCC_Y210:
      return DXGI_FORMAT_Y210;
    case VideoFourCC_Y216:
      return DXGI_FORMAT_Y216;
    case VideoFourCC_AR10:
      return DXGI_FORMAT_R10G10B10A2_UNORM;
    case VideoFourCC_BGRA:
      return DXGI_FORMAT_B8G8R8A8_UNORM;
    case VideoFourCC_BGR3:
    case VideoFourCC_BGR4:
      return DXGI_FORMAT_B8G8R8X8_UNORM;
    default:
      return DXGI_FORMAT_NV12;
  }
}

D3D11_TEXTURE2D_DESC DescriptionOf(ID3D11Texture2D* texture) {
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  return desc;
}

}  // namespace

HRESULT CRovaD3D11TextureVideoFrame::Create(IRovaVideoFrame** out, IRovaVideoInfo* format, ID3D11Device* device,
                                            IRovaLogger* logger) {
  // RecreateStorage calls the device without a check, so a null one is turned away here.
  if (!device) return E_POINTER;
  return platform::CreateComObject<CRovaD3D11TextureVideoFrame>(
      out,
      [format](CRovaD3D11TextureVideoFrame& frame) {
        // The record must exist first: RecreateStorage takes the FourCC and the size from it.
        const HRESULT hr = frame.InitialiseBase(format);
        return FAILED(hr) ? hr : frame.RecreateStorage();
      },
      device, logger);
}

HRESULT CRovaD3D11TextureVideoFrame::CheckSupport(IRovaVideoInfo* format, ID3D11Device* device) {
  if (!format || !device) return E_POINTER;
  const DXGI_FORMAT textureFormat = TextureFormatFor(format->GetFourCC());
  UINT support = 0;
  // A failed query and a format without 2D texture support give the same answer, E_NOTIMPL.
  if (FAILED(device->CheckFormatSupport(textureFormat, &support))) return E_NOTIMPL;
  return support & D3D11_FORMAT_SUPPORT_TEXTURE2D ? S_OK : E_NOTIMPL;
}

CRovaD3D11TextureVideoFrame::CRovaD3D11TextureVideoFrame(ID3D11Device* device, IRovaLogger* logger)
    : CRovaVideoFrame(RovaVideoMemoryKind_D3D11Texture, logger), device_(device) {}

// IUnknown is reached through one fixed face, since COM tells objects apart by that pointer. The
// casts matter because the interface bases sit at different addresses inside the object, and a
// void* can no longer be adjusted.
void* CRovaD3D11TextureVideoFrame::FindInterface(REFIID iid) noexcept {
  if (iid == IID_IUnknown || iid == IID_IRovaD3D11TextureVideoFrame)
    return static_cast<IRovaD3D11TextureVideoFrame*>(this);
  if (iid == IID_IRovaRawVideoBuffer) return static_cast<IRovaRawVideoBuffer*>(this);
  return CRovaVideoFrame::FindInterface(iid);
}

// Picture and texture get the same size here; they can differ after a direct call of
// CreateTexture, such as the one in CopyTo.
HRESULT CRovaD3D11TextureVideoFrame::RecreateStorage() {
  const INT width = Format()->GetWidth();
  const INT height = Format()->GetHeight();
  return CreateTexture(Format()->GetFourCC(), width, height, width, height);
}

platform::ComPtr<ID3D11DeviceContext> CRovaD3D11TextureVideoFrame::ImmediateContext() {
  platform::ComPtr<ID3D11DeviceContext> context;
  device_->GetImmediateContext(context.ReleaseAndGetAddressOf());
  return context;
}

HRESULT CRovaD3D11TextureVideoFrame::CreateTexture2D(DXGI_FORMAT format, INT width, INT height,
                                                     ID3D11Texture2D** texture) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc = {1, 0};
  // A staging texture takes no bind flags and can be mapped by the CPU. Lock needs the write
  // access; the read access serves those who map the texture from GetTexture themselves.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
  const HRESULT hr = device_->CreateTexture2D(&desc, nullptr, texture);
  if (FAILED(hr)) Log().Warn(L"CreateTexture2D() failed. (%d, %d), fmt : %d", width, height, static_cast<INT>(format));
  return hr;
}

// The width and height describe the picture and go into the record, while textureWidth and
// textureHeight size the allocation: a 1920x1080 picture may sit in a 1920x1088 texture. S_OK
// means a new texture without the old pixels, S_FALSE that the present texture and its pixels
// stay.
HRESULT CRovaD3D11TextureVideoFrame::CreateTexture(UINT fourCC, INT width, INT height, INT textureWidth,
                                                   INT textureHeight) noexcept try {
  const DXGI_FORMAT format = TextureFormatFor(fourCC);
  // The record changes only with the texture, so that it always describes
  // the pixels the frame holds.
  const auto describe = [&] {
    // A code outside the table is kept as well, as the record always does.
    (void)Format()->SetFourCC(fourCC);
    Format()->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  };

  if (texture_) {
    const D3D11_TEXTURE2D_DESC desc = DescriptionOf(texture_.Get());
    if (desc.Width == static_cast<UINT>(textureWidth) && desc.Height == static_cast<UINT>(textureHeight) &&
        desc.Format == format) {
      describe();
      return S_FALSE;
    }
  }

  // Built in a local first, so that a failure leaves the frame with its present texture and
  // record.
  platform::ComPtr<ID3D11Texture2D> texture;
  HRESULT hr = CreateTexture2D(format, textureWidth, textureHeight, texture.ReleaseAndGetAddressOf());
  // Some adapters hold 10-bit 4:2:2 only in its 16-bit container.
  if (FAILED(hr) && format == DXGI_FORMAT_Y210)
    hr = CreateTexture2D(DXGI_FORMAT_Y216, textureWidth, textureHeight, texture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  texture_ = std::move(texture);
  describe();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaD3D11TextureVideoFrame::GetDevice(ID3D11Device** out) noexcept {
  if (!out) return E_POINTER;
  device_.CopyTo(out);
  return S_OK;
}

HRESULT CRovaD3D11TextureVideoFrame::GetTexture(ID3D11Texture2D** out) noexcept {
  if (!out) return E_POINTER;
  texture_.CopyTo(out);
  return S_OK;
}

// The pitch is the mapped row length in bytes and may exceed the picture's own rows, so callers
// must step by it.
HRESULT CRovaD3D11TextureVideoFrame::Lock(BYTE** pointer, INT* pitch) noexcept try {
  if (!pointer || !pitch) return E_POINTER;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Subresource 0 is the one there is, with one mip level and one slice. The mapping lasts until
  // Unlock, and the texture must not take part in a GPU copy before that.
  const HRESULT hr = ImmediateContext()->Map(texture_.Get(), 0, D3D11_MAP_WRITE, 0, &mapped);
  if (FAILED(hr)) return hr;
  *pointer = static_cast<BYTE*>(mapped.pData);
  *pitch = static_cast<INT>(mapped.RowPitch);
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaD3D11TextureVideoFrame::Unlock() noexcept try {
  ImmediateContext()->Unmap(texture_.Get(), 0);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Without copyPixels the clone gets the format and a texture of its own, but not the user data,
// time code, attributes or overlays, since those travel in CopyTo.
HRESULT CRovaD3D11TextureVideoFrame::Clone(IRovaVideoFrame** out, INT copyPixels) noexcept try {
  if (!out) return E_POINTER;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = Format()->Clone(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  IRovaVideoFrame* copy = nullptr;
  hr = Create(&copy, format.Get(), device_.Get(), Log().Get());
  if (FAILED(hr)) return hr;
  *out = copy;
  return copyPixels ? CopyTo(copy) : hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaD3D11TextureVideoFrame::CopyTo(IRovaVideoFrame* destination) noexcept try {
  if (!destination) return E_POINTER;
  platform::ComPtr<IRovaD3D11TextureVideoFrame> target;
  if (FAILED(destination->QueryInterface(IID_IRovaD3D11TextureVideoFrame, target.ReleaseAndGetVoidAddress())))
    return E_FAIL;
  // Both sides are compared through the same interface, as pointers to different bases of one
  // object differ.
  if (target.Get() == static_cast<IRovaD3D11TextureVideoFrame*>(this)) return S_OK;

  const D3D11_TEXTURE2D_DESC desc = DescriptionOf(texture_.Get());
  // The target takes the size of the source's texture, not of its picture, because CopyResource
  // needs equal dimensions.
  HRESULT hr = target->CreateTexture(Format()->GetFourCC(), Format()->GetWidth(), Format()->GetHeight(),
                                     static_cast<INT>(desc.Width), static_cast<INT>(desc.Height));
  if (FAILED(hr)) return hr;
  platform::ComPtr<ID3D11Texture2D> targetTexture;
  hr = target->GetTexture(targetTexture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A texture that fell back to another format (Y210 held as Y216) on one
  // side only cannot take the copy; the pixels would silently stay behind.
  if (DescriptionOf(targetTexture.Get()).Format != desc.Format) return E_FAIL;
  ImmediateContext()->CopyResource(targetTexture.Get(), texture_.Get());
  return CopyMetadataTo(destination);
} catch (...) {
  return platform::ResultOfCurrentException();
}

PLATFORM_EXPORT HRESULT CheckRovaD3D11TextureVideoFrameSupport(IRovaVideoInfo* format, ID3D11Device* device) {
  // CheckSupport has no catch of its own; the guard turns an exception into a result before it can
  // leave the exported function.
  return platform::GuardResult([&] { return CRovaD3D11TextureVideoFrame::CheckSupport(format, device); });
}

PLATFORM_EXPORT HRESULT CreateRovaD3D11TextureVideoFrame(IRovaVideoFrame** out, IRovaVideoInfo* format,
                                                         ID3D11Device* device, IRovaLogger* logger) {
  return CRovaD3D11TextureVideoFrame::Create(out, format, device, logger);
}
