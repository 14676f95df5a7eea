#include "RovaTool/renderers/FramePixels.h"

#include "RovaTool/frames/StoredRows.h"

FramePixels::~FramePixels() {
  if (texture_) context_->Unmap(texture_.Get(), 0);
}

HRESULT FramePixels::Open(IRovaVideoFrame* frame, D3D11_MAP access) {
  if (!frame) return E_POINTER;
  HRESULT hr = frame->GetVideoInfo(format_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const INT height = format_->GetHeight();
  memory_ = {format_.Get(), nullptr, 0, StoredFourCC(frame, format_->GetFourCC()), StoredRows(frame, height), 0};

  switch (frame->GetMemoryKind()) {
    case RovaVideoMemoryKind_System: {
      const auto system = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
      // A reader leaves a buffer the frame shares with its decoder shared;
      // the converter only reads what it is given to read.
      BYTE* pixels = access == D3D11_MAP_READ ? const_cast<BYTE*>(GetRovaReadablePixels(system.Get()))
                                              : (system ? system->GetBufferPointer() : nullptr);
      if (!system || !pixels) return E_FAIL;
      memory_.pixels = pixels;
      memory_.pitch = format_->GetStride();
      memory_.bytes = system->GetBufferSize();
      return S_OK;
    }
    case RovaVideoMemoryKind_D3D11Texture: {
      const auto textureFrame = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame);
      platform::ComPtr<ID3D11Device> device;
      platform::ComPtr<ID3D11Texture2D> texture;
      if (!textureFrame || FAILED(hr = textureFrame->GetDevice(device.ReleaseAndGetAddressOf())) ||
          FAILED(hr = textureFrame->GetTexture(texture.ReleaseAndGetAddressOf())))
        return FAILED(hr) ? hr : E_FAIL;
      device->GetImmediateContext(context_.ReleaseAndGetAddressOf());
      D3D11_MAPPED_SUBRESOURCE mapped{};
      hr = context_->Map(texture.Get(), 0, access, 0, &mapped);
      if (FAILED(hr)) return hr;
      texture_ = std::move(texture);
      memory_.pixels = static_cast<BYTE*>(mapped.pData);
      memory_.pitch = static_cast<INT>(mapped.RowPitch);
      memory_.bytes = mapped.DepthPitch;
      return S_OK;
    }
    default:
      return E_NOTIMPL;
  }
}
