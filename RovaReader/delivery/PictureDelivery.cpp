#include "RovaReader/delivery/PictureDelivery.h"

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaReader/delivery/LentPictureBuffer.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11.h"

namespace {

using platform::codecsdk::McFrameDescriptor;
using platform::codecsdk::McPictureLoan;

bool HoldsSharedBuffer(IRovaSystemMemoryVideoFrame* frame) {
  platform::ComPtr<IRovaBuffer> buffer;
  return SUCCEEDED(frame->GetBuffer(buffer.ReleaseAndGetAddressOf())) &&
         platform::QueryAs<IRovaSharedBuffer>(buffer.Get());
}

// S_OK when the frame took a lent picture, S_FALSE when it is still to be
// copied into. The frame's own buffer goes: the next write into a lent one
// gets a copy of its own anyway.
[[nodiscard]] HRESULT LendToSystemMemory(IRovaSystemMemoryVideoFrame* frame, UINT fourCC, INT width, INT height,
                                         const PictureLend& lend, IRovaLogger* logger) {
  if (!lend || fourCC != VideoFourCC_NV12) return S_FALSE;
  // The planes as the frame lays them out, one after another.
  INT stride = 0;
  INT64 bytes = 0;
  for (INT plane = 0; plane < frame->GetPlaneCount(); ++plane) {
    INT rows = 0;
    INT planeStride = 0;
    if (FAILED(frame->GetPlaneLayout(plane, nullptr, &planeStride, &rows))) return S_FALSE;
    if (plane == 0) stride = planeStride;
    bytes += INT64{planeStride} * rows;
  }
  McPictureLoan loan{};
  loan.width = static_cast<std::uint32_t>(width);
  loan.height = static_cast<std::uint32_t>(height);
  loan.fourCC = fourCC;
  loan.stride = stride;
  loan.bytes = static_cast<std::int32_t>(bytes);
  if (lend(loan) != 0) return S_FALSE;
  platform::ComPtr<IRovaBuffer> lent;
  const HRESULT hr = CreateLentPictureBuffer(lent.ReleaseAndGetAddressOf(), loan, logger);
  if (FAILED(hr)) return hr;
  frame->ExchangeBuffer(lent.Get(), nullptr);
  return S_OK;
}

[[nodiscard]] HRESULT DeliverToSystemMemory(IRovaVideoFrame* destination, UINT fourCC, INT width, INT height,
                                            const PictureCopy& copy, const PictureLend& lend) {
  const auto frame = platform::QueryAs<IRovaSystemMemoryVideoFrame>(destination);
  if (!frame) return E_FAIL;
  HRESULT hr = frame->Allocate(fourCC, width, height);
  if (FAILED(hr)) return hr;
  hr = LendToSystemMemory(frame.Get(), fourCC, width, height, lend, nullptr);
  if (hr != S_FALSE) return hr;
  // A copy into a lent buffer would first copy the lent bytes.
  if (HoldsSharedBuffer(frame.Get())) {
    frame->ExchangeBuffer(nullptr, nullptr);
    if (FAILED(hr = frame->Allocate(fourCC, width, height))) return hr;
  }
  McFrameDescriptor descriptor{};
  descriptor.width = static_cast<std::uint32_t>(width);
  descriptor.height = static_cast<std::uint32_t>(height);
  descriptor.fourCC = fourCC;
  const INT planes = frame->GetPlaneCount();
  if (planes < 1 || planes > 3) return E_FAIL;
  for (INT i = 0; i < planes; ++i) {
    BYTE* plane = nullptr;
    INT stride = 0;
    if (FAILED(frame->GetPlanePointer(i, &plane)) || FAILED(frame->GetPlaneLayout(i, nullptr, &stride, nullptr))) {
      return E_FAIL;
    }
    descriptor.plane[i] = plane;
    descriptor.stride[i] = stride;
  }
  return copy(descriptor) == 0 ? S_OK : E_FAIL;
}

[[nodiscard]] HRESULT DeliverToTexture(IRovaVideoFrame* destination, UINT fourCC, INT width, INT height,
                                       const PictureCopy& copy) {
  const auto frame = platform::QueryAs<IRovaD3D11TextureVideoFrame>(destination);
  if (!frame) return E_FAIL;
  HRESULT hr = frame->CreateTexture(fourCC, width, height, width, height);
  if (FAILED(hr)) return hr;
  platform::ComPtr<ID3D11Device> device;
  platform::ComPtr<ID3D11Texture2D> texture;
  if (FAILED(hr = frame->GetDevice(device.ReleaseAndGetAddressOf()))) return hr;
  if (FAILED(hr = frame->GetTexture(texture.ReleaseAndGetAddressOf()))) return hr;
  if (!device || !texture) return E_FAIL;
  D3D11_TEXTURE2D_DESC description{};
  texture->GetDesc(&description);
  platform::ComPtr<ID3D11DeviceContext> context;
  device->GetImmediateContext(context.ReleaseAndGetAddressOf());
  if (!context) return E_FAIL;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (FAILED(hr = context->Map(texture.Get(), 0, D3D11_MAP_WRITE, 0, &mapped))) return hr;
  // The planes below the texture's own rows, at the mapped pitch.
  platform::codecsdk::UccFrameDescriptor layout{};
  const INT strides[4] = {static_cast<INT>(mapped.RowPitch), 0, 0, 0};
  hr = E_FAIL;
  if (FillUccFrameDescriptor(&layout, description.Width, description.Height, fourCC, strides) == 0 &&
      layout.planeCount <= 3 && (mapped.DepthPitch == 0 || static_cast<UINT>(layout.size) <= mapped.DepthPitch)) {
    McFrameDescriptor descriptor{};
    descriptor.width = static_cast<std::uint32_t>(width);
    descriptor.height = static_cast<std::uint32_t>(height);
    descriptor.fourCC = fourCC;
    for (int i = 0; i < layout.planeCount; ++i) {
      descriptor.plane[i] = static_cast<std::uint8_t*>(mapped.pData) + layout.offset[i];
      descriptor.stride[i] = layout.stride[i];
    }
    hr = copy(descriptor) == 0 ? S_OK : E_FAIL;
  }
  context->Unmap(texture.Get(), 0);
  return hr;
}

}  // namespace

HRESULT DeliverPicture(IRovaVideoInfo* format, UINT fourCC, IRovaVideoFrame* destination, const PictureCopy& copy,
                       const PictureLend& lend) {
  platform::ComPtr<IRovaVideoInfo> frameFormat;
  HRESULT hr = destination->GetVideoInfo(frameFormat.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (frameFormat) (void)format->CopyTo(frameFormat.Get());  // a record copies onto any other
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  switch (destination->GetMemoryKind()) {
    case RovaVideoMemoryKind_System:
      return DeliverToSystemMemory(destination, fourCC, width, height, copy, lend);
    case RovaVideoMemoryKind_D3D11Texture:
      return DeliverToTexture(destination, fourCC, width, height, copy);
    default:
      return S_FALSE;
  }
}
