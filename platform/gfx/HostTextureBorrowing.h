#pragma once

#include "platform/com/Unknown.h"
#include "platform/gfx/D3D11.h"

// A host device's way to show pixels it does not own without copying them,
// as a video processor reads a frame it is handed: the texture reads the
// owner's memory, holding the owner, and is never written (it is
// immutable). The pixels must not change while the texture lives.
struct IHostTextureBorrowing : IUnknown {
  [[nodiscard]] virtual HRESULT BorrowTexture(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA& pixels,
                                              IUnknown* owner, ID3D11Texture2D** texture) noexcept = 0;

 protected:
  ~IHostTextureBorrowing() = default;
};
PLATFORM_INTERFACE_ID(IHostTextureBorrowing, "2429FE3C-71BC-4AE1-A7E7-0411063A9231");
