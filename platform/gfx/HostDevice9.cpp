#include "platform/gfx/HostDevice9.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/com/Boundary.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/HostTexture9.h"
#include "platform/gfx/HostTriangleFan.h"
#include "platform/gfx/PresentTarget.h"

namespace platform::gfx {

// The memory of a discarding device's back buffer. A presented buffer goes
// to the window as an image over its own memory, without a copy, and comes
// back here when the last copy of that image is gone, on whichever thread.
struct BackBufferPool {
  // Guards free, since images may be let go on another thread while FlipOut takes a buffer.
  std::mutex mutex;
  // FlipOut takes an entry without looking at its size, so each one must fit the back buffer's
  // layout.
  std::vector<std::unique_ptr<BYTE[]>> free;
};

namespace {

// Travels with a presented image as its cleanup data. The shared pool pointer keeps the pool alive
// when the window holds an image longer than the device exists.
struct PresentedMemory {
  std::shared_ptr<BackBufferPool> pool;
  std::unique_ptr<BYTE[]> memory;
};

void ReturnMemory(void* info) {
  const std::unique_ptr<PresentedMemory> presented(static_cast<PresentedMemory*>(info));
  // Declared after presented so that it unlocks first: deleting presented may drop the last
  // reference to the pool, and with it this mutex.
  std::lock_guard lock(presented->pool->mutex);
  presented->pool->free.push_back(std::move(presented->memory));
}

constexpr D3DCOLOR kOpaqueBlack = 0xff000000u;
constexpr DWORD kStripFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr UINT kStripPrimitives = 2;

RECT WholeOf(const HostSurfaceLayout& layout) {
  return {0, 0, static_cast<LONG>(layout.width), static_cast<LONG>(layout.height)};
}

// Copies the back buffer into image as the window shows it: opaque RGB.
// image is made anew only when it has another size or is still shared.
[[nodiscard]] bool CopyOut(const SurfaceView& backBuffer, QImage& image) {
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
  // Initialise runs as a second step because making the back buffer can fail, and a constructor
  // could not return its HRESULT.
  return CreateComObject<HostDevice9>(
      out, [](HostDevice9& device) { return device.Initialise(); }, caps, parameters);
}

HostDevice9::HostDevice9(const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& parameters)
    : caps_(caps), parameters_(parameters), pool_(std::make_shared<BackBufferPool>()) {}

HRESULT HostDevice9::Initialise() {
  return HostSurface9::Create(backBuffer_.ReleaseAndGetAddressOf(), parameters_.BackBufferFormat,
                              parameters_.BackBufferWidth, parameters_.BackBufferHeight, D3DUSAGE_RENDERTARGET);
}

HRESULT HostDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                   IDirect3DSurface9** backBuffer) noexcept {
  if (!backBuffer || swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  backBuffer_.CopyTo(backBuffer);
  return S_OK;
}

HRESULT HostDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL,
                                   IDirect3DTexture9** texture, void** sharedHandle) noexcept try {
  if (!texture || sharedHandle || levels != 1) return D3DERR_INVALIDCALL;
  if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
  return HostTexture9::Create(texture, format, width, height, usage);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT HostDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL,
                                                 IDirect3DSurface9** surface, void** sharedHandle) noexcept try {
  if (!surface || sharedHandle) return D3DERR_INVALIDCALL;
  return HostSurface9::Create(surface, format, width, height, 0);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT HostDevice9::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                 const RECT* destinationRect, D3DTEXTUREFILTERTYPE) noexcept try {
  ComPtr<IHostSurfaceMemory> sourceHolder;
  ComPtr<IHostSurfaceMemory> destinationHolder;
  IHostSurfaceMemory* from = HostMemoryOf(source, sourceHolder);
  IHostSurfaceMemory* to = HostMemoryOf(destination, destinationHolder);
  if (!from || !to || from == to) return D3DERR_INVALIDCALL;
  RECT fromRect = sourceRect ? *sourceRect : WholeOf(from->Layout());
  RECT toRect = destinationRect ? *destinationRect : WholeOf(to->Layout());
  // A fill waiting on the destination is done only where the picture does
  // not go.
  RECT fill{};
  D3DCOLOR colour = 0;
  if (to->TakeDeferredFill(fill, colour)) {
    RECT drawn = toRect;
    RECT read = fromRect;
    const bool covers = IsRgbFormat(from->Layout().format) && IsRgbFormat(to->Layout().format) &&
                        ClipToSurface(read, from->Layout()) && ClipToSurface(drawn, to->Layout());
    const HRESULT hr = FillAround({to->Data(), to->Layout()}, fill, covers ? drawn : RECT{}, colour);
    if (FAILED(hr)) return hr;
  }
  return StretchRgb({from->Data(), from->Layout()}, fromRect, {to->Data(), to->Layout()}, toRect);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT HostDevice9::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) noexcept try {
  ComPtr<IHostSurfaceMemory> holder;
  IHostSurfaceMemory* memory = HostMemoryOf(surface, holder);
  if (!memory) return D3DERR_INVALIDCALL;
  if (!IsRgbFormat(memory->Layout().format)) return D3DERR_INVALIDCALL;
  RECT filled = rect ? *rect : WholeOf(memory->Layout());
  if (ClipToSurface(filled, memory->Layout())) memory->DeferFill(filled, colour);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT HostDevice9::BeginScene() noexcept {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return S_OK;
}

HRESULT HostDevice9::EndScene() noexcept {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return S_OK;
}

HRESULT HostDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) noexcept {
  if (stage != 0) return D3DERR_INVALIDCALL;
  texture_ = nullptr;
  if (texture && FAILED(texture->QueryInterface(IID_IDirect3DTexture9, texture_.ReleaseAndGetVoidAddress())))
    return D3DERR_INVALIDCALL;
  return S_OK;
}

// The strip is always sampled bilinearly with clamped coordinates, the only
// states the renderers set.
HRESULT HostDevice9::SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) noexcept { return S_OK; }

HRESULT HostDevice9::SetRenderState(D3DRENDERSTATETYPE, DWORD) noexcept { return S_OK; }

HRESULT HostDevice9::SetFVF(DWORD fvf) noexcept {
  fvf_ = fvf;
  return S_OK;
}

HRESULT HostDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                     UINT stride) noexcept try {
  if (type == D3DPT_TRIANGLEFAN) {
    if (!inScene_ || primitiveCount == 0 || !vertices || stride != sizeof(ColouredVertex) || fvf_ != kColouredVertexFvf)
      return D3DERR_INVALIDCALL;
    ComPtr<IHostSurfaceMemory> holder;
    IHostSurfaceMemory* target = HostMemoryOf(backBuffer_.Get(), holder);
    if (!target) return D3DERR_INVALIDCALL;
    return DrawTriangleFan({target->Data(), target->Layout()}, static_cast<const ColouredVertex*>(vertices),
                           primitiveCount);
  }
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
  // A fill waiting on the back buffer is done only where the strip does not
  // go.
  RECT fill{};
  D3DCOLOR colour = 0;
  if (targetMemory->TakeDeferredFill(fill, colour)) {
    const HostSurfaceLayout& target = targetMemory->Layout();
    const std::optional<RECT> cover =
        IsRgbFormat(textureMemory->Layout().format) ? StripCover(corners, target) : std::nullopt;
    hr = FillAround({targetMemory->Data(), target}, fill, cover ? *cover : RECT{}, colour);
    if (FAILED(hr)) return hr;
  }
  return DrawTexturedStrip({textureMemory->Data(), textureMemory->Layout()},
                           {targetMemory->Data(), targetMemory->Layout()}, corners, stripScratch_);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT HostDevice9::Present(const RECT* sourceRect, const RECT* destinationRect, HWND destinationWindow,
                             const void* dirtyRegion) noexcept try {
  if (sourceRect || destinationRect || dirtyRegion || inScene_) return D3DERR_INVALIDCALL;
  ComPtr<IHostSurfaceMemory> holder;
  IHostSurfaceMemory* memory = HostMemoryOf(backBuffer_.Get(), holder);
  if (!memory) return D3DERR_INVALIDCALL;
  QImage flipped;
  if (parameters_.SwapEffect == D3DSWAPEFFECT_DISCARD && SUCCEEDED(FlipOut(flipped)))
    return PresentToWindow(destinationWindow ? destinationWindow : parameters_.hDeviceWindow, std::move(flipped),
                           parameters_.PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT);
  // Two images in turn: the target keeps the one presented last, so the
  // other is normally free to be written again.
  QImage& image = presented_[nextPresented_];
  nextPresented_ ^= 1;
  if (!CopyOut({memory->Data(), memory->Layout()}, image)) return E_OUTOFMEMORY;
  return PresentToWindow(destinationWindow ? destinationWindow : parameters_.hDeviceWindow, image,
                         parameters_.PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A discarded back buffer need not keep its pixels: the drawn memory goes
// out as the image and a free buffer (or a new one, opaque black) is drawn
// next. Fails, leaving the copy to the caller, while the back buffer is
// locked.
HRESULT HostDevice9::FlipOut(QImage& image) {
  // The cast holds because Initialise makes the back buffer with HostSurface9::Create.
  auto* surface = static_cast<HostSurface9*>(backBuffer_.Get());
  const HostSurfaceLayout& layout = surface->Layout();
  std::unique_ptr<BYTE[]> memory;
  {
    // Held only while taking a buffer. It must be released before ReturnMemory can run below,
    // which locks the same mutex.
    std::lock_guard lock(pool_->mutex);
    if (!pool_->free.empty()) {
      memory = std::move(pool_->free.back());
      pool_->free.pop_back();
    }
  }
  // Only a new buffer is painted black; one from the pool still has the pixels of an earlier
  // picture.
  if (!memory) {
    memory.reset(new (std::nothrow) BYTE[layout.size]);
    if (!memory || FAILED(FillRgb({memory.get(), layout}, WholeOf(layout), kOpaqueBlack))) return E_OUTOFMEMORY;
  }
  auto* presented = new (std::nothrow) PresentedMemory{pool_, std::move(memory)};
  if (!presented) return E_OUTOFMEMORY;
  // On success presented->memory holds the drawn pixels and the surface has the spare buffer. On
  // failure the spare is still in presented and goes back to the pool.
  if (!surface->ExchangeData(presented->memory)) {
    ReturnMemory(presented);
    return D3DERR_INVALIDCALL;
  }
  // From here the image owns presented: Qt calls ReturnMemory with it once the last copy of the
  // image is gone, so it must not be freed here.
  image = QImage(presented->memory.get(), static_cast<int>(layout.width), static_cast<int>(layout.height),
                 static_cast<qsizetype>(layout.pitch), QImage::Format_RGB32, &ReturnMemory, presented);
  return S_OK;
}

const D3DCAPS9& HostDevice9::Caps() noexcept { return caps_; }

}  // namespace platform::gfx
