#include "platform/gfx/HostDevice9.h"

#include <cstring>

#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/HostTexture9.h"
#include "platform/gfx/PresentTarget.h"

namespace platform::gfx {
namespace {

constexpr DWORD kStripFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr UINT kStripPrimitives = 2;

RECT WholeOf(const HostSurfaceLayout& layout) {
  return {0, 0, static_cast<LONG>(layout.width), static_cast<LONG>(layout.height)};
}

// Copies the back buffer into image as the window shows it: opaque RGB.
// image is made anew only when it has another size or is still shared.
bool CopyOut(const SurfaceView& backBuffer, QImage& image) {
  const HostSurfaceLayout& layout = backBuffer.layout;
  const QSize size(static_cast<int>(layout.width), static_cast<int>(layout.height));
  if (image.size() != size) image = QImage(size, QImage::Format_RGB32);
  if (image.isNull()) return false;
  for (UINT y = 0; y < layout.height; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(static_cast<int>(y)));
    const auto* in = reinterpret_cast<const std::uint32_t*>(backBuffer.data + std::size_t(y) * layout.pitch);
    for (UINT x = 0; x < layout.width; ++x) out[x] = in[x] | 0xff000000u;
  }
  return true;
}

}  // namespace

HRESULT HostDevice9::Create(IDirect3DDevice9Ex** out, const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& parameters) {
  return CreateComObject<HostDevice9>(
      out, [](HostDevice9& device) { return device.Initialise(); }, caps, parameters);
}

HostDevice9::HostDevice9(const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& parameters)
    : caps_(caps), parameters_(parameters) {}

HRESULT HostDevice9::Initialise() {
  return HostSurface9::Create(backBuffer_.ReleaseAndGetAddressOf(), parameters_.BackBufferFormat,
                              parameters_.BackBufferWidth, parameters_.BackBufferHeight, D3DUSAGE_RENDERTARGET);
}

HRESULT HostDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                   IDirect3DSurface9** backBuffer) {
  if (!backBuffer || swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  backBuffer_.CopyTo(backBuffer);
  return S_OK;
}

HRESULT HostDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL,
                                   IDirect3DTexture9** texture, void** sharedHandle) {
  if (!texture || sharedHandle || levels != 1) return D3DERR_INVALIDCALL;
  if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
  return HostTexture9::Create(texture, format, width, height, usage);
}

HRESULT HostDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL,
                                                 IDirect3DSurface9** surface, void** sharedHandle) {
  if (!surface || sharedHandle) return D3DERR_INVALIDCALL;
  return HostSurface9::Create(surface, format, width, height, 0);
}

HRESULT HostDevice9::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                 const RECT* destinationRect, D3DTEXTUREFILTERTYPE) {
  ComPtr<IHostSurfaceMemory> sourceHolder;
  ComPtr<IHostSurfaceMemory> destinationHolder;
  IHostSurfaceMemory* from = HostMemoryOf(source, sourceHolder);
  IHostSurfaceMemory* to = HostMemoryOf(destination, destinationHolder);
  if (!from || !to || from == to) return D3DERR_INVALIDCALL;
  const SurfaceView sourceView{from->Data(), from->Layout()};
  const SurfaceView targetView{to->Data(), to->Layout()};
  return StretchRgb(sourceView, sourceRect ? *sourceRect : WholeOf(from->Layout()), targetView,
                    destinationRect ? *destinationRect : WholeOf(to->Layout()));
}

HRESULT HostDevice9::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) {
  ComPtr<IHostSurfaceMemory> holder;
  IHostSurfaceMemory* memory = HostMemoryOf(surface, holder);
  if (!memory) return D3DERR_INVALIDCALL;
  return FillRgb({memory->Data(), memory->Layout()}, rect ? *rect : WholeOf(memory->Layout()), colour);
}

HRESULT HostDevice9::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return S_OK;
}

HRESULT HostDevice9::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return S_OK;
}

HRESULT HostDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (stage != 0) return D3DERR_INVALIDCALL;
  texture_ = nullptr;
  if (texture && FAILED(texture->QueryInterface(IID_IDirect3DTexture9, texture_.ReleaseAndGetVoidAddress())))
    return D3DERR_INVALIDCALL;
  return S_OK;
}

// The strip is always sampled bilinearly with clamped coordinates, the only
// states the renderers set.
HRESULT HostDevice9::SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) { return S_OK; }

HRESULT HostDevice9::SetRenderState(D3DRENDERSTATETYPE, DWORD) { return S_OK; }

HRESULT HostDevice9::SetFVF(DWORD fvf) {
  fvf_ = fvf;
  return S_OK;
}

HRESULT HostDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  if (!inScene_ || type != D3DPT_TRIANGLESTRIP || primitiveCount != kStripPrimitives || !vertices ||
      stride != sizeof(StripVertex) || fvf_ != kStripFvf || !texture_)
    return D3DERR_INVALIDCALL;
  ComPtr<IDirect3DSurface9> level;
  HRESULT hr = texture_->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<IHostSurfaceMemory> textureHolder;
  ComPtr<IHostSurfaceMemory> targetHolder;
  IHostSurfaceMemory* textureMemory = HostMemoryOf(level.Get(), textureHolder);
  IHostSurfaceMemory* targetMemory = HostMemoryOf(backBuffer_.Get(), targetHolder);
  if (!textureMemory || !targetMemory) return D3DERR_INVALIDCALL;
  StripVertex corners[4];
  std::memcpy(corners, vertices, sizeof(corners));
  return DrawTexturedStrip({textureMemory->Data(), textureMemory->Layout()},
                           {targetMemory->Data(), targetMemory->Layout()}, corners);
}

HRESULT HostDevice9::Present(const RECT* sourceRect, const RECT* destinationRect, HWND destinationWindow,
                             const void* dirtyRegion) {
  if (sourceRect || destinationRect || dirtyRegion || inScene_) return D3DERR_INVALIDCALL;
  ComPtr<IHostSurfaceMemory> holder;
  IHostSurfaceMemory* memory = HostMemoryOf(backBuffer_.Get(), holder);
  if (!memory) return D3DERR_INVALIDCALL;
  // Two images in turn: the target keeps the one presented last, so the
  // other is normally free to be written again.
  QImage& image = presented_[nextPresented_];
  nextPresented_ ^= 1;
  if (!CopyOut({memory->Data(), memory->Layout()}, image)) return E_OUTOFMEMORY;
  return PresentToWindow(destinationWindow ? destinationWindow : parameters_.hDeviceWindow, image,
                         parameters_.PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT);
}

const D3DCAPS9& HostDevice9::Caps() { return caps_; }

}  // namespace platform::gfx
