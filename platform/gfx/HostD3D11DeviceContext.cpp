/*
 * Implements the host's immediate device context on textures whose pixels sit in ordinary memory.
 * Each call that touches pixels first asks its resource for IHostTextureMemory, and a resource
 * without it is refused: Map answers with an error, while the void copies return and change
 * nothing. Work is finished when a call returns, so there is no queue to flush and no order of
 * calls to keep. Interfaces the object does not know itself are passed on to the video hook.
 */
#include "platform/gfx/HostD3D11DeviceContext.h"

#include <cstring>

#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostTexture2D.h"
#include "platform/gfx/HostVideoHook.h"

namespace platform {

namespace {

ComPtr<IHostTextureMemory> MemoryOf(ID3D11Resource* resource) noexcept {
  ComPtr<IHostTextureMemory> memory;
  // A resource of another kind leaves memory null.
  if (resource) (void)resource->QueryInterface(IID_IHostTextureMemory, memory.ReleaseAndGetVoidAddress());
  return memory;
}

// Zero stands for a map type outside the enumeration, which Map turns into E_INVALIDARG.
UINT AccessNeeded(D3D11_MAP type) noexcept {
  switch (type) {
    case D3D11_MAP_READ:
      return D3D11_CPU_ACCESS_READ;
    case D3D11_MAP_WRITE:
    case D3D11_MAP_WRITE_DISCARD:
    case D3D11_MAP_WRITE_NO_OVERWRITE:
      return D3D11_CPU_ACCESS_WRITE;
    case D3D11_MAP_READ_WRITE:
      return D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
  }
  return 0;
}

}  // namespace

HRESULT HostD3D11DeviceContext::Create(ID3D11DeviceContext** out) {
  return CreateComObject<HostD3D11DeviceContext>(out, NoInit{});
}

HRESULT HostD3D11DeviceContext::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT /*flags*/,
                                    D3D11_MAPPED_SUBRESOURCE* mapped) noexcept {
  const auto memory = MemoryOf(resource);
  if (!memory || !mapped || subresource != 0) return E_INVALIDARG;
  const UINT needed = AccessNeeded(type);
  // All needed bits must be present: D3D11_MAP_READ_WRITE on a texture created with write access
  // alone fails, as one of its two bits is missing.
  if (needed == 0 || (memory->Desc().CPUAccessFlags & needed) != needed) return E_INVALIDARG;
  mapped->pData = memory->Data();
  mapped->RowPitch = memory->Layout().rowPitch;
  mapped->DepthPitch = static_cast<UINT>(memory->Layout().Size());
  return S_OK;
}

// Map handed out the texture's own memory, so there is nothing to write back or release.
void HostD3D11DeviceContext::Unmap(ID3D11Resource* /*resource*/, UINT /*subresource*/) noexcept {}

void HostD3D11DeviceContext::CopyResource(ID3D11Resource* destination, ID3D11Resource* source) noexcept {
  const auto to = MemoryOf(destination);
  const auto from = MemoryOf(source);
  if (!to || !from || to == from || to->Desc().Usage == D3D11_USAGE_IMMUTABLE) return;
  const auto& a = to->Desc();
  const auto& b = from->Desc();
  if (a.Width != b.Width || a.Height != b.Height || a.Format != b.Format) return;
  const HostTextureLayout& target = to->Layout();
  const HostTextureLayout& origin = from->Layout();
  BYTE* const into = to->Data();
  const BYTE* const out = from->Data();
  // With equal pitches, and size and format already matched, both pictures have the same shape, so
  // one copy covers them, row padding included.
  if (target.rowPitch == origin.rowPitch) {
    std::memcpy(into, out, origin.Size());
    return;
  }
  // A borrowed texture keeps its owner's row pitch.
  for (UINT row = 0; row < target.rows; ++row)
    std::memcpy(into + UINT64{row} * target.rowPitch, out + UINT64{row} * origin.rowPitch, target.rowBytes);
}

void HostD3D11DeviceContext::UpdateSubresource(ID3D11Resource* destination, UINT subresource, const D3D11_BOX* box,
                                               const void* data, UINT rowPitch, UINT /*depthPitch*/) noexcept {
  const auto to = MemoryOf(destination);
  if (!to || subresource != 0 || box || !data || to->Desc().Usage == D3D11_USAGE_IMMUTABLE) return;
  const HostTextureLayout& layout = to->Layout();
  // A pitch below the bytes of a row would make rows overlap and the last one read past the
  // caller's data.
  if (rowPitch < layout.rowBytes) return;
  const auto* source = static_cast<const BYTE*>(data);
  // Data() hands over the pixels a reader still needs, once, under a lock:
  // taken for the whole upload rather than each row.
  BYTE* const memory = to->Data();
  for (UINT row = 0; row < layout.rows; ++row)
    std::memcpy(memory + UINT64{row} * layout.rowPitch, source + UINT64{row} * rowPitch, layout.rowBytes);
}

// Returns the previous setting, as exchange yields the old value.
BOOL HostD3D11DeviceContext::SetMultithreadProtected(BOOL protect) noexcept { return protected_.exchange(protect); }

BOOL HostD3D11DeviceContext::GetMultithreadProtected() noexcept { return protected_.load(); }

HRESULT HostD3D11DeviceContext::QueryInterface(REFIID iid, void** out) noexcept try {
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  // Only E_NOINTERFACE goes on to the hook; other results stand. The cast chooses one of the
  // object's two interface bases as its owner pointer.
  return hr == E_NOINTERFACE ? MakeHostVideoInterface(static_cast<ID3D11DeviceContext*>(this), iid, out) : hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

}  // namespace platform
