/*
 * Joins the common frame state in CRovaVideoFrame with a D3D11 texture and shows both through one
 * COM object. Frames come from Create, which also builds the texture; the bare constructor stores
 * the device and leaves the texture null.
 */
#pragma once

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaTool/frames/CRovaVideoFrame.h"

class CRovaD3D11TextureVideoFrame final : public CRovaVideoFrame,
                                          public IRovaD3D11TextureVideoFrame,
                                          public IRovaRawVideoBuffer {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoFrame** out, IRovaVideoInfo* format, ID3D11Device* device,
                                      IRovaLogger* logger);
  [[nodiscard]] static HRESULT CheckSupport(IRovaVideoInfo* format, ID3D11Device* device);

  CRovaD3D11TextureVideoFrame(ID3D11Device* device, IRovaLogger* logger);

  // One identity for every face of the frame.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return CRovaVideoFrame::QueryInterface(iid, out); }
  ULONG AddRef() noexcept override { return CRovaVideoFrame::AddRef(); }
  ULONG Release() noexcept override { return CRovaVideoFrame::Release(); }

  HRESULT Clone(IRovaVideoFrame** out, INT copyPixels) noexcept override;
  HRESULT CopyTo(IRovaVideoFrame* destination) noexcept override;

  HRESULT CreateTexture(UINT fourCC, INT width, INT height, INT textureWidth, INT textureHeight) noexcept override;
  HRESULT GetDevice(ID3D11Device** out) noexcept override;
  HRESULT GetTexture(ID3D11Texture2D** out) noexcept override;

  HRESULT Lock(BYTE** pointer, INT* pitch) noexcept override;
  HRESULT Unlock() noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;
  // Called by the base class when the format record has changed, and by Create for the first
  // texture.
  HRESULT RecreateStorage() override;

 private:
  // Hands the new texture to its caller without touching texture_, so CreateTexture can still back
  // out.
  [[nodiscard]] HRESULT CreateTexture2D(DXGI_FORMAT format, INT width, INT height, ID3D11Texture2D** texture);
  platform::ComPtr<ID3D11DeviceContext> ImmediateContext();

  platform::ComPtr<ID3D11Device> device_;
  // Null until CreateTexture first succeeds, which then replaces it when size or format call for
  // another.
  platform::ComPtr<ID3D11Texture2D> texture_;
};
