/*
 * Gives the pool frame the source's format first and moves the pixels afterwards, so both copy
 * paths work on a pool frame that already has the new layout. CopySourceFrame picks the path by
 * the interface the source answers to: system memory is asked for first, then a Direct3D 11
 * texture, and a source with neither gets E_NOTIMPL. Buffers can be exchanged on the system memory
 * path alone; a texture is copied whatever exchange says.
 */
#include "TeskEncEngine/stream/SourceFrameCopy.h"

#include <algorithm>
#include <cstring>

#include "RovaD3D11TextureVideoFrame.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

[[nodiscard]] HRESULT CopySystemMemory(IRovaSystemMemoryVideoFrame* source, IRovaSystemMemoryVideoFrame* pool,
                                       bool exchange) {
  ComPtr<IRovaBuffer> sourceBuffer;
  HRESULT hr = source->GetBuffer(sourceBuffer.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (exchange) {
    ComPtr<IRovaBuffer> former;
    hr = pool->ExchangeBuffer(sourceBuffer.Get(), former.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (former) {
      // The source's length is put on the pool's former buffer before the source receives it, so
      // the source frame keeps a buffer of the size it had.
      hr = former->SetLength(sourceBuffer->GetLength());
      if (FAILED(hr)) return hr;
    }
    return source->ExchangeBuffer(former.Get(), nullptr);
  }
  ComPtr<IRovaBuffer> poolBuffer;
  hr = pool->GetBuffer(poolBuffer.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const INT bytes = source->GetBufferSize();
  hr = poolBuffer->SetLength(bytes);
  if (FAILED(hr)) return hr;
  // An empty picture skips the copy, since memcpy must not be given null pointers even for zero
  // bytes.
  if (bytes > 0) std::memcpy(poolBuffer->GetPointer(), source->GetBufferPointer(), static_cast<std::size_t>(bytes));
  return S_OK;
}

// A plane's rows follow one another in the mapping, each plane below the
// one before it at the texture's height (the picture is the texture's
// top-left part); the pool frame's planes are filled row by row.
[[nodiscard]] HRESULT CopyTexture(IRovaD3D11TextureVideoFrame* source, IRovaSystemMemoryVideoFrame* pool) {
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11Texture2D> texture;
  HRESULT hr = source->GetDevice(device.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = source->GetTexture(texture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<ID3D11DeviceContext> context;
  device->GetImmediateContext(context.ReleaseAndGetAddressOf());
  if (!context) return E_FAIL;
  D3D11_TEXTURE2D_DESC description{};
  texture->GetDesc(&description);
  INT pictureHeight = 0;
  hr = pool->GetPlaneLayout(0, nullptr, nullptr, &pictureHeight);
  // The height divides in the plane step below, so zero is refused here, before the texture is
  // mapped.
  if (FAILED(hr) || pictureHeight <= 0) return FAILED(hr) ? hr : E_FAIL;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  hr = context->Map(texture.Get(), 0, D3D11_MAP_READ, 0, &mapped);
  if (FAILED(hr)) return hr;
  const auto* planeStart = static_cast<const BYTE*>(mapped.pData);
  for (INT plane = 0; SUCCEEDED(hr) && plane < pool->GetPlaneCount(); ++plane) {
    INT stride = 0;
    INT height = 0;
    BYTE* target = nullptr;
    hr = pool->GetPlaneLayout(plane, nullptr, &stride, &height);
    if (SUCCEEDED(hr)) hr = pool->GetPlanePointer(plane, &target);
    // Leaves the loop rather than the function, so that Unmap below still runs.
    if (FAILED(hr)) break;
    // Either side may pad its rows. With a stride of 1920 and a RowPitch of 2048, 1920 bytes are
    // copied and each pointer advances by its own step.
    const std::size_t rowBytes = std::min<std::size_t>(static_cast<std::size_t>(stride), mapped.RowPitch);
    const BYTE* row = planeStart;
    for (INT y = 0; y < height; ++y, row += mapped.RowPitch, target += stride) std::memcpy(target, row, rowBytes);
    // Scales the plane's height to the texture's: a 1080-row picture in a 1088-row texture has its
    // second 4:2:0 plane after 1080 * 1088 / 1080 = 1088 rows, and that plane of 540 rows spans
    // 544.
    const UINT64 textureRows = static_cast<UINT64>(height) * description.Height / static_cast<UINT>(pictureHeight);
    planeStart += textureRows * mapped.RowPitch;
  }
  context->Unmap(texture.Get(), 0);
  return hr;
}

}  // namespace

HRESULT CopySourceFrame(IRovaVideoFrame* source, IRovaVideoFrame* pool, bool exchange) {
  const auto reshaped = platform::QueryAs<IRovaVideoFrame2>(pool);
  const auto target = platform::QueryAs<IRovaSystemMemoryVideoFrame>(pool);
  if (!reshaped || !target) return E_NOTIMPL;
  ComPtr<IRovaVideoInfo> format;
  HRESULT hr = source->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = reshaped->ChangeFormat(format.Get());
  if (FAILED(hr)) return hr;
  if (const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(source))
    return CopySystemMemory(memory.Get(), target.Get(), exchange);
  if (const auto texture = platform::QueryAs<IRovaD3D11TextureVideoFrame>(source))
    return CopyTexture(texture.Get(), target.Get());
  return E_NOTIMPL;
}
