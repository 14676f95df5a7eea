#pragma once

#include "platform/com/ComObject.h"
#include "platform/gfx/D3D11.h"

namespace platform {

// The immediate context of the host device. Nothing runs asynchronously, so
// a mapping is the texture's own memory and a copy happens at once.
class HostD3D11DeviceContext final : public ComObject<ID3D11DeviceContext> {
 public:
  static HRESULT Create(ID3D11DeviceContext** out);

  HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
              D3D11_MAPPED_SUBRESOURCE* mapped) override;
  void Unmap(ID3D11Resource* resource, UINT subresource) override;
  void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
};

}  // namespace platform
