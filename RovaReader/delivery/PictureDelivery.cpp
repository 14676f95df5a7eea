/*
 * Both public overloads meet in Deliver, which copies the stream's format onto the frame's info
 * and then branches on the frame's memory kind. The system-memory path gets storage, describes its
 * planes and calls the callback, which either fills them or lends the decoder's picture. The
 * texture path maps the texture, lays the planes out over the mapping, has them filled and unmaps
 * again; it never offers a loan.
 */
#include "RovaReader/delivery/PictureDelivery.h"

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaReader/delivery/LentPictureBuffer.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11.h"

namespace {

using platform::codecsdk::McFrameDescriptor;
using platform::codecsdk::McPictureLoan;

// Lends the picture only to an NV12 frame, laid out as a loan describes it.
bool TakesLoan(IRovaSystemMemoryVideoFrame* frame, UINT fourCC) {
  return fourCC == VideoFourCC_NV12 && frame->GetPlaneCount() == 2;
}

[[nodiscard]] HRESULT DeliverToSystemMemory(IRovaVideoFrame* destination, UINT fourCC, INT width, INT height,
                                            const PictureLendOrCopy& deliver, bool lends) {
  const auto frame = platform::QueryAs<IRovaSystemMemoryVideoFrame>(destination);
  if (!frame) return E_FAIL;
  // The picture before is written over either way.
  TakeBackOwnBuffer(frame.Get());
  // Comes after the frame has its own buffer back, because a lent buffer answers a resize by first
  // copying the old picture into memory of its own.
  const HRESULT hr = frame->Allocate(fourCC, width, height);
  if (FAILED(hr)) return hr;
  McFrameDescriptor descriptor{};
  descriptor.width = static_cast<std::uint32_t>(width);
  descriptor.height = static_cast<std::uint32_t>(height);
  descriptor.fourCC = fourCC;
  const INT planes = frame->GetPlaneCount();
  // Planes are stored in the descriptor by index, so the count is bounded before the loop.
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
  if (!lends || !TakesLoan(frame.Get(), fourCC)) return deliver(descriptor, nullptr) == 0 ? S_OK : E_FAIL;
  McPictureLoan loan{};
  loan.width = descriptor.width;
  loan.height = descriptor.height;
  loan.fourCC = fourCC;
  loan.stride = descriptor.stride[0];
  // The planes as the frame lays them out, one after another.
  INT64 bytes = 0;
  for (INT i = 0; i < planes; ++i) {
    INT rows = 0;
    (void)frame->GetPlaneLayout(i, nullptr, nullptr, &rows);  // laid out above
    // Two planes of stride 1920 with 1080 and 540 rows give 2073600 + 1036800 = 3110400 bytes.
    bytes += INT64{descriptor.stride[i]} * rows;
  }
  loan.bytes = static_cast<std::int32_t>(bytes);
  const bool delivered = deliver(descriptor, &loan) == 0;
  // Pixels still null means the callback lent nothing, so its result alone tells whether the
  // planes were filled.
  if (!loan.pixels) return delivered ? S_OK : E_FAIL;
  // A loan made by a callback that then failed is released here, since LendToFrame is not reached
  // to take over its hold.
  if (!delivered) {
    loan.release(loan.hold);
    return E_FAIL;
  }
  // From here the hold belongs to LendToFrame, even when it fails, so it must not be released
  // again.
  return LendToFrame(frame.Get(), loan, nullptr);
}

[[nodiscard]] HRESULT DeliverToTexture(IRovaVideoFrame* destination, UINT fourCC, INT width, INT height,
                                       const PictureLendOrCopy& deliver) {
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
  // Stands when the layout is refused or does not fit the mapping; there is no early return, so
  // that the texture is still unmapped.
  hr = E_FAIL;
  // The layout takes the texture's size, not the picture's: with a pitch of 2048 and 1088 texture
  // rows for a 1080-row picture, the second NV12 plane starts at 2048 × 1088 = 2228224. A
  // DepthPitch of 0 skips the size check.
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
    hr = deliver(descriptor, nullptr) == 0 ? S_OK : E_FAIL;
  }
  context->Unmap(texture.Get(), 0);
  return hr;
}

[[nodiscard]] HRESULT Deliver(IRovaVideoInfo* format, UINT fourCC, IRovaVideoFrame* destination,
                              const PictureLendOrCopy& deliver, bool lends) {
  platform::ComPtr<IRovaVideoInfo> frameFormat;
  HRESULT hr = destination->GetVideoInfo(frameFormat.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // Done before any storage is touched, so a frame whose allocation or copy fails afterwards
  // already carries the new format.
  if (frameFormat) (void)format->CopyTo(frameFormat.Get());  // a record copies onto any other
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  switch (destination->GetMemoryKind()) {
    case RovaVideoMemoryKind_System:
      return DeliverToSystemMemory(destination, fourCC, width, height, deliver, lends);
    case RovaVideoMemoryKind_D3D11Texture:
      return DeliverToTexture(destination, fourCC, width, height, deliver);
    default:
      return S_FALSE;
  }
}

}  // namespace

HRESULT DeliverPicture(IRovaVideoInfo* format, UINT fourCC, IRovaVideoFrame* destination, const PictureCopy& copy) {
  // The wrapper drops the loan argument, which is null anyway because lending is off.
  return Deliver(
      format, fourCC, destination, [&copy](McFrameDescriptor& planes, McPictureLoan*) { return copy(planes); }, false);
}

HRESULT DeliverPicture(IRovaVideoInfo* format, UINT fourCC, IRovaVideoFrame* destination,
                       const PictureLendOrCopy& deliver) {
  return Deliver(format, fourCC, destination, deliver, true);
}
