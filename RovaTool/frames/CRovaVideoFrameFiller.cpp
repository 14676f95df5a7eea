#include "RovaTool/frames/CRovaVideoFrameFiller.h"

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaImageOverlay.h"
#include "RovaTool/frames/StoredRows.h"
#include "RovaTool/frames/VideoBlack.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

HRESULT CRovaVideoFrameFiller::Create(IRovaVideoFrameFiller** out) {
  return platform::CreateComObject<CRovaVideoFrameFiller>(out, platform::NoInit{});
}

HRESULT CRovaVideoFrameFiller::FillFrame(IRovaVideoFrame* frame, const RECT* rectangle) noexcept {
  if (!frame) return E_FAIL;
  return platform::GuardResult([&] {
    platform::ComPtr<IRovaVideoInfo> format;
    HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
    switch (frame->GetMemoryKind()) {
      case RovaVideoMemoryKind_System: {
        const auto storage = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
        if (!storage) return E_FAIL;
        if (SUCCEEDED(hr)) FillSystemMemory(storage.Get(), format.Get(), rectangle);
        break;
      }
      case RovaVideoMemoryKind_D3D11Texture: {
        const auto storage = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame);
        if (!storage) return E_FAIL;
        hr = FillTexture(frame, storage.Get(), format.Get(), rectangle);
        break;
      }
      default:
        break;
    }
    // Overlays drawn over the old picture mean nothing over black.
    if (const auto overlays = platform::QueryAs<IRovaVideoFrameOverlayControl>(frame)) overlays->Clear();
    return hr;
  });
}

void CRovaVideoFrameFiller::FillSystemMemory(IRovaSystemMemoryVideoFrame* storage, IRovaVideoInfo* format,
                                             const RECT* rectangle) {
  INT pitch = 0;
  // A format without planes leaves the pitch 0: a picture that cannot be
  // painted, left alone like the others.
  (void)storage->GetPlaneLayout(0, nullptr, &pitch, nullptr);
  const INT height = format->GetHeight();
  PaintVideoBlack({format->GetFourCC(), storage->GetBufferPointer(), format->GetWidth(), pitch, height, height},
                  rectangle);
}

HRESULT CRovaVideoFrameFiller::FillTexture(IRovaVideoFrame* frame, IRovaD3D11TextureVideoFrame* storage,
                                           IRovaVideoInfo* format, const RECT* rectangle) {
  platform::ComPtr<ID3D11Device> device;
  platform::ComPtr<ID3D11Texture2D> texture;
  HRESULT hr = storage->GetDevice(device.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = storage->GetTexture(texture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<ID3D11DeviceContext> context;
  // The immediate context is not thread safe, so no other thread may use it during this call
  // unless multithread protection is on.
  device->GetImmediateContext(context.ReleaseAndGetAddressOf());
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // The texture needs CPU write access for this; without it Map fails and the frame keeps its
  // picture.
  hr = context->Map(texture.Get(), 0, D3D11_MAP_WRITE, 0, &mapped);
  if (FAILED(hr)) return hr;
  if (format) {
    const INT height = format->GetHeight();
    PaintVideoBlack({format->GetFourCC(), static_cast<BYTE*>(mapped.pData), format->GetWidth(),
                     static_cast<INT>(mapped.RowPitch), height, StoredRows(frame, height)},
                    rectangle);
  }
  context->Unmap(texture.Get(), 0);
  return hr;
}

HRESULT CRovaVideoFrameFiller::FillRaw(UINT fourCC, BYTE* pointer, INT width, INT pitch, INT height,
                                       const RECT* rectangle) noexcept try {
  PaintVideoBlack({fourCC, pointer, width, pitch, height, height}, rectangle);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

PLATFORM_EXPORT HRESULT CreateRovaVideoFrameFiller(IRovaVideoFrameFiller** out, IRovaLogger*) {
  return CRovaVideoFrameFiller::Create(out);
}
