/*
 * Builds Direct3D 11 textures whose pixels live in host memory, either owned and filled by
 * Initialise or borrowed from another object. In both cases data_ ends up pointing at the pixels,
 * and layout_ says how to walk them. Readers get the memory through Data, which first runs any
 * keep callback left by KeepBeforeNextAccess; keepLock_ guards that handover.
 */
#include "platform/gfx/HostTexture2D.h"

#include <cstring>
#include <new>
#include <utility>

namespace platform {

HRESULT HostTexture2D::Create(ID3D11Texture2D** out, const D3D11_TEXTURE2D_DESC& desc, const HostTextureLayout& layout,
                              const D3D11_SUBRESOURCE_DATA* initialData) {
  return CreateComObject<HostTexture2D>(
      out, [initialData](HostTexture2D& texture) { return texture.Initialise(initialData); }, desc, layout);
}

HRESULT HostTexture2D::Borrow(ID3D11Texture2D** out, const D3D11_TEXTURE2D_DESC& desc, const HostTextureLayout& layout,
                              const BYTE* pixels, ComPtr<IUnknown> owner) {
  D3D11_TEXTURE2D_DESC immutable = desc;
  immutable.Usage = D3D11_USAGE_IMMUTABLE;
  return CreateComObject<HostTexture2D>(
      out,
      [pixels, &owner](HostTexture2D& texture) {
        // Readers take the memory as writable; the device writes no
        // immutable texture.
        texture.data_ = const_cast<BYTE*>(pixels);
        // The texture holds this reference for its lifetime, which keeps the borrowed pixels
        // alive.
        texture.owner_ = std::move(owner);
        return S_OK;
      },
      immutable, layout);
}

HostTexture2D::HostTexture2D(const D3D11_TEXTURE2D_DESC& desc, const HostTextureLayout& layout)
    : desc_(desc), layout_(layout) {}

HRESULT HostTexture2D::Initialise(const D3D11_SUBRESOURCE_DATA* initialData) {
  if (initialData && (!initialData->pSysMem || initialData->SysMemPitch < layout_.rowBytes)) return E_INVALIDARG;
  // The trailing parentheses zero the buffer, so the padding between rowBytes and rowPitch is zero
  // even after a copy.
  owned_.reset(new (std::nothrow) BYTE[layout_.Size()]());
  if (!owned_) return E_OUTOFMEMORY;
  data_ = owned_.get();
  if (initialData) {
    const auto* source = static_cast<const BYTE*>(initialData->pSysMem);
    // Rows go one by one because the pitches may differ: with rowBytes 400, rowPitch 512 and a
    // source pitch of 400, row 2 moves from offset 800 to 1024.
    for (UINT row = 0; row < layout_.rows; ++row)
      std::memcpy(data_ + UINT64{row} * layout_.rowPitch, source + UINT64{row} * initialData->SysMemPitch,
                  layout_.rowBytes);
  }
  return S_OK;
}

void HostTexture2D::GetDesc(D3D11_TEXTURE2D_DESC* desc) noexcept {
  if (desc) *desc = desc_;
}

BYTE* HostTexture2D::Data() noexcept try {
  std::lock_guard hold(keepLock_);
  // The exchange empties keep_ before the call, so it runs once even if it throws. It runs under
  // keepLock_, which is not recursive, so a keep must not call Data or KeepBeforeNextAccess on
  // this texture.
  if (keep_) std::exchange(keep_, nullptr)(data_);
  return data_;
} catch (...) {
  return data_;
}

void HostTexture2D::KeepBeforeNextAccess(std::function<void(const BYTE* data)> keep) noexcept try {
  std::lock_guard hold(keepLock_);
  keep_ = std::move(keep);
} catch (...) {
}

const HostTextureLayout& HostTexture2D::Layout() noexcept { return layout_; }

const D3D11_TEXTURE2D_DESC& HostTexture2D::Desc() noexcept { return desc_; }

void* HostTexture2D::FindInterface(REFIID iid) noexcept {
  if (iid == IID_ID3D11Resource) return static_cast<ID3D11Resource*>(static_cast<ID3D11Texture2D*>(this));
  return ComObject::FindInterface(iid);
}

}  // namespace platform
