/*
 * Reads a frame's real storage layout from the description of its Direct3D texture. When the frame
 * has no such texture, or it cannot be fetched, the caller's own value comes back, so callers need
 * not test the memory kind first.
 */
#include "RovaTool/frames/StoredRows.h"

#include <algorithm>

#include "RovaD3D11TextureVideoFrame.h"
#include "platform/com/ComPtr.h"

INT StoredRows(IRovaVideoFrame* frame, INT height) {
  const auto texture = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame);
  platform::ComPtr<ID3D11Texture2D> storage;
  if (!texture || FAILED(texture->GetTexture(storage.ReleaseAndGetAddressOf())) || !storage) return height;
  D3D11_TEXTURE2D_DESC desc{};
  storage->GetDesc(&desc);
  // Never below height, because PaintVideoBlack refuses fewer stored rows than picture rows.
  return std::max(height, static_cast<INT>(desc.Height));
}

UINT StoredFourCC(IRovaVideoFrame* frame, UINT fourCC) {
  const auto texture = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame);
  platform::ComPtr<ID3D11Texture2D> storage;
  if (!texture || FAILED(texture->GetTexture(storage.ReleaseAndGetAddressOf())) || !storage) return fourCC;
  D3D11_TEXTURE2D_DESC desc{};
  storage->GetDesc(&desc);
  if (fourCC == VideoFourCC_AR10 && desc.Format == DXGI_FORMAT_R10G10B10A2_UNORM) return VideoFourCC_AB10;
  if (fourCC == VideoFourCC_BGR3 && desc.Format == DXGI_FORMAT_B8G8R8X8_UNORM) return VideoFourCC_BGR4;
  return fourCC;
}
