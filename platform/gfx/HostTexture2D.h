#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11.h"
#include "platform/gfx/HostTextureLayout.h"

// How the host context reaches the memory behind a resource it is handed.
struct IHostTextureMemory : IUnknown {
  virtual BYTE* Data() noexcept = 0;
  virtual const platform::HostTextureLayout& Layout() noexcept = 0;
  virtual const D3D11_TEXTURE2D_DESC& Desc() noexcept = 0;

 protected:
  ~IHostTextureMemory() = default;
};
PLATFORM_INTERFACE_ID(IHostTextureMemory, "4084304D-5417-4807-8CD4-818DDECED048");

// A texture whose present pixels a later reader may still need, without a
// copy of them taken each time: keep gets the pixels once, before the
// memory is next handed to anyone (who may write it), on that caller's
// thread; a later call replaces a keep not yet run.
struct IHostTextureKeeping : IUnknown {
  virtual void KeepBeforeNextAccess(std::function<void(const BYTE* data)> keep) noexcept = 0;

 protected:
  ~IHostTextureKeeping() = default;
};
PLATFORM_INTERFACE_ID(IHostTextureKeeping, "0F3C9B52-7D1A-4E86-B2A4-6E1D5C8F9A37");

namespace platform {

// A 2-D texture in host memory, zero-filled unless initial data is given,
// or over memory it borrows.
class HostTexture2D final : public ComObject<ID3D11Texture2D, IHostTextureMemory, IHostTextureKeeping> {
 public:
  [[nodiscard]] static HRESULT Create(ID3D11Texture2D** out, const D3D11_TEXTURE2D_DESC& desc,
                                      const HostTextureLayout& layout, const D3D11_SUBRESOURCE_DATA* initialData);
  // Over pixels laid out as layout says, which owner keeps: made
  // immutable, so the device never writes them.
  [[nodiscard]] static HRESULT Borrow(ID3D11Texture2D** out, const D3D11_TEXTURE2D_DESC& desc,
                                      const HostTextureLayout& layout, const BYTE* pixels, ComPtr<IUnknown> owner);

  HostTexture2D(const D3D11_TEXTURE2D_DESC& desc, const HostTextureLayout& layout);

  void GetDesc(D3D11_TEXTURE2D_DESC* desc) noexcept override;
  BYTE* Data() noexcept override;
  const HostTextureLayout& Layout() noexcept override;
  const D3D11_TEXTURE2D_DESC& Desc() noexcept override;
  void KeepBeforeNextAccess(std::function<void(const BYTE* data)> keep) noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;

 private:
  [[nodiscard]] HRESULT Initialise(const D3D11_SUBRESOURCE_DATA* initialData);

  const D3D11_TEXTURE2D_DESC desc_;
  const HostTextureLayout layout_;
  std::unique_ptr<BYTE[]> owned_;
  BYTE* data_ = nullptr;
  ComPtr<IUnknown> owner_;
  std::mutex keepLock_;
  std::function<void(const BYTE* data)> keep_;
};

}  // namespace platform
