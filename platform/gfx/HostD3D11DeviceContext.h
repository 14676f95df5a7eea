#pragma once

#include <atomic>

#include "platform/com/ComObject.h"
#include "platform/gfx/D3D11.h"

namespace platform {

// The immediate context of the host device. Nothing runs asynchronously, so
// a mapping is the texture's own memory and a copy happens at once. The
// multithread protection is only noted.
class HostD3D11DeviceContext final : public ComObject<ID3D11DeviceContext, ID3D10Multithread> {
 public:
  [[nodiscard]] static HRESULT Create(ID3D11DeviceContext** out);

  HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
              D3D11_MAPPED_SUBRESOURCE* mapped) noexcept override;
  void Unmap(ID3D11Resource* resource, UINT subresource) noexcept override;
  void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) noexcept override;
  void UpdateSubresource(ID3D11Resource* destination, UINT subresource, const D3D11_BOX* box, const void* data,
                         UINT rowPitch, UINT depthPitch) noexcept override;
  BOOL SetMultithreadProtected(BOOL protect) noexcept override;
  BOOL GetMultithreadProtected() noexcept override;
  // Also the video context, once the graphics library offers it
  // (HostVideoHook.h).
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

 private:
  std::atomic<BOOL> protected_{FALSE};
};

}  // namespace platform
