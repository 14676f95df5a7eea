/*
 * Locks a frame's raw buffer and describes it as a surface for the mask painter, then unlocks it
 * on destruction. The extent is measured before the lock is taken, so a frame that cannot be
 * bounded is never locked. Surface is ready for painting only after Lock has returned S_OK.
 */
#include "RovaReader/bridge/LockedFramePixels.h"

#include "RovaD3D11TextureVideoFrame.h"
#include "platform/gfx/HostTextureLayout.h"

namespace {

// A texture keeps some formats in a container of another layout.
UINT PaintedFourCC(UINT fourCC, DXGI_FORMAT texture) {
  // BGR3 has three bytes a pixel but this texture four, so painting it as BGR3 would drift along
  // the row. The 10-bit texture below keeps red in its lowest bits, where AR10 has blue.
  if (fourCC == VideoFourCC_BGR3 && texture == DXGI_FORMAT_B8G8R8X8_UNORM) return VideoFourCC_BGR4;
  if (fourCC == VideoFourCC_AR10 && texture == DXGI_FORMAT_R10G10B10A2_UNORM) return VideoFourCC_AB10;
  return fourCC;
}

}  // namespace

LockedFramePixels::~LockedFramePixels() {
  if (locked_) locked_->Unlock();
}

HRESULT LockedFramePixels::Measure(IRovaVideoFrame* frame, INT height, UINT fourCC) {
  platform::ComPtr<IRovaSystemMemoryVideoFrame> memory;
  if (SUCCEEDED(frame->QueryInterface(IID_IRovaSystemMemoryVideoFrame, memory.ReleaseAndGetVoidAddress()))) {
    surface_.bytes = memory->GetBufferSize();
    surface_.planeRows = height;
    surface_.fourCC = fourCC;
    return S_OK;
  }
  platform::ComPtr<IRovaD3D11TextureVideoFrame> textureFrame;
  if (FAILED(frame->QueryInterface(IID_IRovaD3D11TextureVideoFrame, textureFrame.ReleaseAndGetVoidAddress())))
    return E_NOINTERFACE;
  platform::ComPtr<ID3D11Texture2D> texture;
  if (FAILED(textureFrame->GetTexture(texture.ReleaseAndGetAddressOf())) || !texture) return E_NOINTERFACE;
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  const auto layout = platform::HostTextureLayout::For(desc.Format, desc.Width, desc.Height);
  if (!layout) return E_NOINTERFACE;
  surface_.bytes = static_cast<INT64>(layout->Size());
  surface_.planeRows = desc.Height;
  surface_.fourCC = PaintedFourCC(fourCC, desc.Format);
  return S_OK;
}

HRESULT LockedFramePixels::Lock(IRovaVideoFrame* frame, INT height, UINT fourCC) {
  platform::ComPtr<IRovaRawVideoBuffer> raw;
  if (FAILED(frame->QueryInterface(IID_IRovaRawVideoBuffer, raw.ReleaseAndGetVoidAddress()))) return E_NOINTERFACE;
  HRESULT hr = Measure(frame, height, fourCC);
  if (FAILED(hr)) return hr;
  BYTE* base = nullptr;
  INT pitch = 0;
  hr = raw->Lock(&base, &pitch);
  if (FAILED(hr)) return hr;
  // Stored before the check below, so that the destructor also unlocks a buffer whose base or
  // pitch is refused.
  locked_ = std::move(raw);
  if (!base || pitch <= 0) return E_FAIL;
  surface_.base = base;
  surface_.pitch = pitch;
  return S_OK;
}
