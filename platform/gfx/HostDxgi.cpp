/*
 * Provides a DXGI factory with one adapter, outputs described from the Qt screens, and flip-model
 * swap chains that present to a window. The factory builds its adapter once, and its swap chains
 * keep that adapter to find the output their window is on. A swap chain has one back buffer
 * object, and Present1 flips it: either the drawn memory goes out as an image and other memory
 * takes its place, or a waiting screen picture goes out instead. Memory returns through a pool
 * shared with the images. Swap chains, presents, colour spaces and HDR metadata are also noted in
 * a journal.
 */
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/DxgiFactory.h"
#include "platform/gfx/HostAdapter.h"
#include "platform/gfx/HostD3D11Video.h"
#include "platform/gfx/HostScreenPicture.h"
#include "platform/gfx/HostTexture2D.h"
#include "platform/gfx/PresentTarget.h"

namespace platform::gfx {
namespace {

constexpr int kDeepColourDepth = 30;
constexpr UINT kDeepBitsPerColour = 10;
constexpr UINT kBitsPerColour = 8;

// The size counts elements including the terminator, so an array of 32 keeps at most 31 characters
// and longer names are cut. It must be at least 1, or size - 1 would wrap around.
void CopyName(const QString& name, WCHAR* to, std::size_t size) {
  const std::wstring wide = name.toStdWString();
  const std::size_t length = std::min(wide.size(), size - 1);
  std::wmemcpy(to, wide.data(), length);
  to[length] = L'\0';
}

// The screens of the Qt application as display outputs; none off its thread
// or without an application.
std::vector<DXGI_OUTPUT_DESC1> ScreenOutputs(bool hdr) {
  std::vector<DXGI_OUTPUT_DESC1> outputs;
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!application || QThread::currentThread() != application->thread()) return outputs;
  for (const QScreen* screen : QGuiApplication::screens()) {
    DXGI_OUTPUT_DESC1 desc{};
    CopyName(screen->name(), desc.DeviceName, std::size(desc.DeviceName));
    const QRect geometry = screen->geometry();
    // Right and bottom are exclusive, so they are computed as position plus size: a screen 1920
    // wide at left 0 ends at 1920, where QRect::right() would give 1919.
    desc.DesktopCoordinates = {geometry.left(), geometry.top(), geometry.left() + geometry.width(),
                               geometry.top() + geometry.height()};
    desc.AttachedToDesktop = TRUE;
    desc.Rotation = DXGI_MODE_ROTATION_IDENTITY;
    // A depth of 30 is taken as 10 bits for each of three colours; every other depth is reported
    // as 8.
    desc.BitsPerColor = screen->depth() == kDeepColourDepth ? kDeepBitsPerColour : kBitsPerColour;
    // The flag comes from the caller and applies to all outputs alike; the screens themselves are
    // not asked whether they can show HDR.
    if (hdr) {
      desc.ColorSpace = DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020;
      desc.RedPrimary[0] = 0.708f, desc.RedPrimary[1] = 0.292f;
      desc.GreenPrimary[0] = 0.170f, desc.GreenPrimary[1] = 0.797f;
      desc.BluePrimary[0] = 0.131f, desc.BluePrimary[1] = 0.046f;
      desc.MaxLuminance = 1000.0f;
    } else {
      desc.ColorSpace = DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709;
      desc.RedPrimary[0] = 0.640f, desc.RedPrimary[1] = 0.330f;
      desc.GreenPrimary[0] = 0.300f, desc.GreenPrimary[1] = 0.600f;
      desc.BluePrimary[0] = 0.150f, desc.BluePrimary[1] = 0.060f;
      desc.MaxLuminance = 270.0f;
    }
    desc.WhitePoint[0] = 0.3127f, desc.WhitePoint[1] = 0.3290f;
    desc.MinLuminance = 0.5f;
    desc.MaxFullFrameLuminance = desc.MaxLuminance;
    outputs.push_back(desc);
  }
  return outputs;
}

// Edges that merely touch do not count: a rectangle ending at x = 1920 does not meet one starting
// at 1920, which fits the exclusive right and bottom above.
bool Intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class HostDxgiAdapter;

// An output holds a reference to its adapter, while the adapter stores only descriptions and makes
// outputs on request. That keeps the two from holding each other alive in a cycle.
class HostDxgiOutput final : public ComObject<IDXGIOutput6> {
 public:
  HostDxgiOutput(ComPtr<IDXGIAdapter1> adapter, const DXGI_OUTPUT_DESC1& desc)
      : adapter_(std::move(adapter)), desc_(desc) {}

  HRESULT GetParent(REFIID iid, void** parent) noexcept override {
    if (!parent) return E_INVALIDARG;
    return adapter_->QueryInterface(iid, parent);
  }
  HRESULT GetDesc1(DXGI_OUTPUT_DESC1* desc) noexcept override {
    if (!desc) return E_INVALIDARG;
    *desc = desc_;
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    // The cast to the base interface has to happen here, while the type is still known, because
    // the result travels on as a plain void pointer.
    if (iid == IID_IDXGIOutput) return static_cast<IDXGIOutput*>(static_cast<IDXGIOutput6*>(this));
    return ComObject::FindInterface(iid);
  }

 private:
  const ComPtr<IDXGIAdapter1> adapter_;
  const DXGI_OUTPUT_DESC1 desc_;
};

class HostDxgiAdapter final : public ComObject<IDXGIAdapter1> {
 public:
  HostDxgiAdapter(std::vector<DXGI_OUTPUT_DESC1> outputs, UINT vendorId)
      : outputs_(std::move(outputs)), vendorId_(vendorId) {}

  HRESULT EnumOutputs(UINT index, IDXGIOutput** output) noexcept override {
    if (!output) return E_INVALIDARG;
    if (index >= outputs_.size()) return DXGI_ERROR_NOT_FOUND;
    // A new object is made for each call, so asking twice for index 0 gives two outputs with equal
    // descriptions; callers should compare descriptions, not pointers.
    ComPtr<IDXGIOutput6> made;
    const HRESULT hr = CreateComObject<HostDxgiOutput>(made.ReleaseAndGetAddressOf(), NoInit{},
                                                       ComPtr<IDXGIAdapter1>(this), outputs_[index]);
    return SUCCEEDED(hr) ? made->QueryInterface(IID_IDXGIOutput, reinterpret_cast<void**>(output)) : hr;
  }
  HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) noexcept override try {
    if (!desc) return E_INVALIDARG;
    *desc = {};
    CopyName(QStringLiteral("Host video adapter"), desc->Description, std::size(desc->Description));
    desc->VendorId = vendorId_;
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  // The first output whose desktop area meets rect.
  HRESULT OutputMeeting(const RECT& rect, IDXGIOutput** output) {
    // Goes by list order, not by the size of the overlap: a window lying mostly on the second
    // screen but touching the first is given the first.
    for (UINT index = 0; index < outputs_.size(); ++index)
      if (Intersects(outputs_[index].DesktopCoordinates, rect)) return EnumOutputs(index, output);
    return DXGI_ERROR_NOT_FOUND;
  }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    if (iid == IID_IDXGIAdapter) return static_cast<IDXGIAdapter*>(static_cast<IDXGIAdapter1*>(this));
    return ComObject::FindInterface(iid);
  }

 private:
  const std::vector<DXGI_OUTPUT_DESC1> outputs_;
  const UINT vendorId_;
};

// The memory of a swap chain's back buffers. A presented buffer goes to the
// window as an image over its own memory, without a copy, and comes back
// here when the last copy of that image is gone, on whichever thread.
struct BufferPool {
  std::mutex mutex;
  std::vector<std::unique_ptr<BYTE[]>> free;
};

// What a presented image carries as its cleanup argument. Its share of the pool keeps the pool
// alive, so an image may outlive the back buffer and swap chain it came from.
struct PresentedBuffer {
  std::shared_ptr<BufferPool> pool;
  std::unique_ptr<BYTE[]> memory;
};

void ReturnBuffer(void* info) {
  // Declared before the lock so that it is destroyed after it: this record may hold the last share
  // of the pool, and the mutex must be unlocked before the pool goes away with it.
  const std::unique_ptr<PresentedBuffer> presented(static_cast<PresentedBuffer*>(info));
  std::lock_guard lock(presented->pool->mutex);
  presented->pool->free.push_back(std::move(presented->memory));
}

// What GetBuffer(0) names in the flip model: always the buffer being drawn.
// A picture drawn for a window that shows the buffer no larger waits as the
// image the window gets, its full-size pixels drawn only when read.
class HostBackBuffer final : public ComObject<ID3D11Texture2D, IHostTextureMemory, IHostScreenPicture> {
 public:
  HostBackBuffer(const D3D11_TEXTURE2D_DESC& desc, const HostTextureLayout& layout, HWND window)
      : desc_(desc), layout_(layout), window_(window), pool_(std::make_shared<BufferPool>()) {}

  HRESULT Initialise() {
    // The trailing parentheses zero the memory, so reading the buffer before anything is drawn
    // gives zeros and not leftover data.
    memory_.reset(new (std::nothrow) BYTE[layout_.Size()]());
    return memory_ ? S_OK : E_OUTOFMEMORY;
  }

  void GetDesc(D3D11_TEXTURE2D_DESC* desc) noexcept override {
    if (desc) *desc = desc_;
  }
  // Once read, and perhaps written, the buffer's own pixels are what a
  // present shows. An exact draw that throws is tried again on the next read.
  BYTE* Data() noexcept override try {
    // Held while the exact draw runs. The mutex is not recursive, so the drawing function must not
    // call Data or SetScreenPicture on this same buffer.
    std::lock_guard lock(screenLock_);
    if (drawExact_) {
      // Describes the buffer's own memory as a Direct3D 9 surface. ShownSize offers a size only
      // for B8G8R8A8 buffers, whose byte order is the same as that of A8R8G8B8.
      const HostSurfaceLayout surface{D3DFMT_A8R8G8B8,
                                      desc_.Width,
                                      desc_.Height,
                                      static_cast<INT>(layout_.rowPitch),
                                      0,
                                      static_cast<std::size_t>(layout_.Size())};
      drawExact_({memory_.get(), surface});
      // Both are cleared only after the draw has returned, so a throw leaves them in place.
      // Dropping the screen picture is what makes the next Flip hand out the memory instead.
      drawExact_ = nullptr;
      screen_.reset();
    }
    return memory_.get();
  } catch (...) {
    return memory_.get();
  }
  const HostTextureLayout& Layout() noexcept override { return layout_; }
  const D3D11_TEXTURE2D_DESC& Desc() noexcept override { return desc_; }

  // Tells a drawer how large the window shows the buffer, or nothing if a screen picture would not
  // do. With a 1920x1080 buffer, a 1280x720 window gives 1280x720, while a window 2000 wide gives
  // nothing because it exceeds the buffer. An empty window, a failed query or another pixel format
  // also gives nothing.
  std::optional<SIZE> ShownSize() noexcept override try {
    RECT window{};
    if (desc_.Format != DXGI_FORMAT_B8G8R8A8_UNORM || !GetWindowRect(window_, &window)) return std::nullopt;
    const SIZE shown{window.right - window.left, window.bottom - window.top};
    if (shown.cx < 1 || shown.cy < 1 || shown.cx > static_cast<LONG>(desc_.Width) ||
        shown.cy > static_cast<LONG>(desc_.Height))
      return std::nullopt;
    return shown;
  } catch (...) {
    return std::nullopt;
  }
  void SetScreenPicture(std::shared_ptr<const ScreenPicture> screen,
                        std::function<HRESULT(const SurfaceView&)> drawExact) noexcept override try {
    // Picture and drawing function are replaced under one lock, so Data cannot pair the picture of
    // one draw with the function of another.
    std::lock_guard lock(screenLock_);
    screen_ = std::move(screen);
    drawExact_ = std::move(drawExact);
  } catch (...) {
  }

  // Hands the drawn buffer out as an image and takes a free buffer (or a
  // new one) to draw next; like a discarding flip, its pixels are those of
  // an earlier picture. A picture waiting for the window goes out alone, as
  // screen, and the buffer keeps the pixels it had.
  HRESULT Flip(QImage::Format format, QImage& image, std::shared_ptr<const ScreenPicture>& screen) {
    {
      // The scope ends this lock before the pool's mutex is taken, so the two are not held
      // together here.
      std::lock_guard lock(screenLock_);
      if (screen_) {
        screen = std::move(screen_);
        screen_.reset();
        // The exact draw is dropped without being run; for a picture nobody read, the full-size
        // pixels are never made.
        drawExact_ = nullptr;
        return S_OK;
      }
    }
    std::unique_ptr<BYTE[]> next;
    {
      std::lock_guard lock(pool_->mutex);
      // The pool grows only as far as images are held. If A goes out while the pool is empty, B is
      // allocated; once A's image is released, the next flip sends B out and draws into A again.
      if (!pool_->free.empty()) {
        next = std::move(pool_->free.back());
        pool_->free.pop_back();
      }
    }
    if (!next) next.reset(new (std::nothrow) BYTE[layout_.Size()]());
    // If this allocation fails, the initialiser is not evaluated, so memory_ has not been moved
    // and still owns the buffer.
    auto* presented = new (std::nothrow) PresentedBuffer{pool_, std::move(memory_)};
    if (!next || !presented) {
      // Here the record exists but no next buffer does, so the memory moves back before the record
      // is deleted. Either way a failed flip leaves the buffer with its pixels.
      if (presented) memory_ = std::move(presented->memory);
      delete presented;
      return E_OUTOFMEMORY;
    }
    // Moving a unique_ptr does not move the block it owns, so pointers into the presented pixels
    // stay good for the image while the buffer draws elsewhere. A pointer got from Data before the
    // flip now names the presented picture, so it has to be fetched again.
    BYTE* bits = presented->memory.get();
    memory_ = std::move(next);
    // The image refers to the memory without copying it, and QImage calls ReturnBuffer with the
    // record when its last copy goes. The row pitch is passed explicitly, so rows need not be
    // tightly packed.
    image = QImage(bits, static_cast<int>(desc_.Width), static_cast<int>(desc_.Height),
                   static_cast<qsizetype>(layout_.rowPitch), format, &ReturnBuffer, presented);
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    if (iid == IID_ID3D11Resource) return static_cast<ID3D11Resource*>(static_cast<ID3D11Texture2D*>(this));
    return ComObject::FindInterface(iid);
  }

 private:
  const D3D11_TEXTURE2D_DESC desc_;
  const HostTextureLayout layout_;
  const HWND window_;
  const std::shared_ptr<BufferPool> pool_;
  std::unique_ptr<BYTE[]> memory_;
  // Guards the waiting picture and its drawing function, which are set, drawn or dropped together.
  std::mutex screenLock_;
  std::shared_ptr<const ScreenPicture> screen_;
  std::function<HRESULT(const SurfaceView&)> drawExact_;
};

// A flip-model swap chain: the back buffer is drawn, and a present hands it
// to the window's present target.
class HostSwapChain final : public ComObject<IDXGISwapChain4> {
 public:
  HostSwapChain(ComPtr<HostDxgiAdapter> adapter, HWND window, const DXGI_SWAP_CHAIN_DESC1& desc)
      : adapter_(std::move(adapter)), window_(window), desc_(desc) {}

  HRESULT Initialise() {
    const auto layout = HostTextureLayout::For(desc_.Format, desc_.Width, desc_.Height);
    // No layout means the format or size cannot be backed by memory, so the swap chain is not
    // created.
    if (!layout) return DXGI_ERROR_INVALID_CALL;
    // One mip level, one array slice and one sample per pixel, bound as a render target without
    // CPU access.
    const D3D11_TEXTURE2D_DESC texture{
        desc_.Width, desc_.Height, 1, 1, desc_.Format, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    return CreateComObject<HostBackBuffer>(
        backBuffer_.ReleaseAndGetAddressOf(), [](HostBackBuffer& buffer) { return buffer.Initialise(); }, texture,
        *layout, window_);
  }

  HRESULT GetBuffer(UINT buffer, REFIID iid, void** surface) noexcept override {
    // Only index 0 exists, even though the description asks for two or more buffers. Flip changes
    // the memory inside the same object, so an interface obtained here keeps naming the buffer to
    // draw next after each present.
    if (!surface || buffer != 0) return DXGI_ERROR_INVALID_CALL;
    return backBuffer_->QueryInterface(iid, surface);
  }
  HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) noexcept override {
    if (!desc) return E_INVALIDARG;
    *desc = desc_;
    return S_OK;
  }
  HRESULT Present1(UINT syncInterval, UINT flags, const DXGI_PRESENT_PARAMETERS* parameters) noexcept override try {
    // The parameters must be given but their contents are not read, so dirty rectangles and
    // scrolling have no effect: the whole picture is presented.
    if (!parameters || flags != 0) return DXGI_ERROR_INVALID_CALL;
    // R10G10B10A2 keeps red in its lowest bits, which is the layout Qt calls BGR30. The 8-bit
    // format maps to RGB32, which ignores alpha, so the window gets an opaque picture.
    const QImage::Format format =
        desc_.Format == DXGI_FORMAT_R10G10B10A2_UNORM ? QImage::Format_BGR30 : QImage::Format_RGB32;
    QImage image;
    std::shared_ptr<const ScreenPicture> screen;
    // The downcast relies on Initialise, which puts nothing but a HostBackBuffer into this
    // pointer.
    const HRESULT flipped = static_cast<HostBackBuffer*>(backBuffer_.Get())->Flip(format, image, screen);
    if (FAILED(flipped)) return flipped;
    // Counted once the flip has succeeded and before the window answers, so a present that turns
    // out occluded or fails at the window is counted too.
    WriteHostAdapterJournal([](HostAdapterJournal& journal) { ++journal.presents; });
    // Flip fills either screen or image, not both. Only whether the interval is above 0 is passed
    // on, so 1 and 4 ask for the same thing.
    const HRESULT hr = screen ? PresentToWindow(window_, std::move(screen), syncInterval > 0)
                              : PresentToWindow(window_, std::move(image), syncInterval > 0);
    // The present target reports occlusion with the Direct3D 9 code, while DXGI callers look for
    // their own. Both are success codes, so a caller testing only for failure will not notice it.
    return hr == S_PRESENT_OCCLUDED ? DXGI_STATUS_OCCLUDED : hr;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT GetContainingOutput(IDXGIOutput** output) noexcept override try {
    if (!output) return E_INVALIDARG;
    RECT rect{};
    if (!GetWindowRect(window_, &rect)) return DXGI_ERROR_INVALID_CALL;
    // Compared with the screens listed when the factory was made, so a window lying outside all of
    // them gives DXGI_ERROR_NOT_FOUND.
    return adapter_->OutputMeeting(rect, output);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT SetColorSpace1(DXGI_COLOR_SPACE_TYPE colorSpace) noexcept override try {
    // The colour space is recorded and nothing more; the pixels Present1 sends are not converted
    // for it.
    WriteHostAdapterJournal([&](HostAdapterJournal& journal) { journal.swapChainColorSpaces.push_back(colorSpace); });
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT SetHDRMetaData(DXGI_HDR_METADATA_TYPE type, UINT size, void* metadata) noexcept override try {
    // Clearing the metadata returns before size and pointer are checked, so a size of 0 and a null
    // pointer are fine here, and nothing is recorded.
    if (type == DXGI_HDR_METADATA_TYPE_NONE) return S_OK;
    if (type != DXGI_HDR_METADATA_TYPE_HDR10 || size != sizeof(DXGI_HDR_METADATA_HDR10) || !metadata)
      return DXGI_ERROR_INVALID_CALL;
    // Copied because the block belongs to the caller, while the journal keeps its entry after this
    // call.
    const auto hdr10 = *static_cast<const DXGI_HDR_METADATA_HDR10*>(metadata);
    WriteHostAdapterJournal([&](HostAdapterJournal& journal) { journal.hdrMetadata.push_back(hdr10); });
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    if (iid == IID_IDXGISwapChain1) return static_cast<IDXGISwapChain1*>(static_cast<IDXGISwapChain4*>(this));
    if (iid == IID_IDXGISwapChain3) return static_cast<IDXGISwapChain3*>(static_cast<IDXGISwapChain4*>(this));
    return ComObject::FindInterface(iid);
  }

 private:
  const ComPtr<HostDxgiAdapter> adapter_;
  const HWND window_;
  const DXGI_SWAP_CHAIN_DESC1 desc_;
  ComPtr<ID3D11Texture2D> backBuffer_;
};

class HostDxgiFactory final : public ComObject<IDXGIFactory2> {
 public:
  explicit HostDxgiFactory(const HostAdapterOffer& offer) : offer_(offer) {}

  HRESULT Initialise() {
    // The screens are listed once, here. A factory made off the application's thread therefore has
    // an adapter without outputs for its whole life, and screens added later do not appear.
    return CreateComObject<HostDxgiAdapter>(adapter_.ReleaseAndGetAddressOf(), NoInit{},
                                            ScreenOutputs(offer_.hdrOutputs), offer_.dxgiVendorId);
  }

  HRESULT EnumAdapters1(UINT index, IDXGIAdapter1** adapter) noexcept override {
    if (!adapter) return E_INVALIDARG;
    if (index > 0) return DXGI_ERROR_NOT_FOUND;
    adapter_.CopyTo(adapter);
    return S_OK;
  }

  HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                 const void* fullscreenDesc, IDXGIOutput* restrictToOutput,
                                 IDXGISwapChain1** swapChain) noexcept override try {
    // Fullscreen descriptions and a restriction to one output are refused, not ignored, so a
    // caller learns at once that they have no effect.
    if (!device || !desc || !swapChain || fullscreenDesc || restrictToOutput) return DXGI_ERROR_INVALID_CALL;
    RECT windowRect{};
    // The device is only checked for being a Direct3D 11 one; the swap chain does not keep it.
    if (!QueryAs<ID3D11Device>(device) || !GetWindowRect(window, &windowRect)) return DXGI_ERROR_INVALID_CALL;
    const bool flip =
        desc->SwapEffect == DXGI_SWAP_EFFECT_FLIP_DISCARD || desc->SwapEffect == DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
    // Flip-model rules: at least two buffers and no multisampling. A description with BufferCount
    // 1 fails here even if everything else fits.
    if (!flip || desc->BufferCount < 2 || desc->SampleDesc.Count != 1 || desc->Stereo ||
        (desc->Format != DXGI_FORMAT_B8G8R8A8_UNORM && desc->Format != DXGI_FORMAT_R10G10B10A2_UNORM))
      return DXGI_ERROR_INVALID_CALL;
    // The swap chain needs OutputMeeting, which is not part of IDXGIAdapter1. The cast relies on
    // Initialise having stored a HostDxgiAdapter.
    auto* host = static_cast<HostDxgiAdapter*>(adapter_.Get());
    ComPtr<IDXGISwapChain4> made;
    const HRESULT hr = CreateComObject<HostSwapChain>(
        made.ReleaseAndGetAddressOf(), [](HostSwapChain& chain) { return chain.Initialise(); },
        ComPtr<HostDxgiAdapter>(host), window, *desc);
    if (FAILED(hr)) return hr;
    // Written only after creation succeeded, so refused descriptions do not show up in the
    // journal.
    WriteHostAdapterJournal([&](HostAdapterJournal& journal) { journal.swapChains.push_back(*desc); });
    return made->QueryInterface(IID_IDXGISwapChain1, reinterpret_cast<void**>(swapChain));
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 private:
  const HostAdapterOffer offer_;
  ComPtr<IDXGIAdapter1> adapter_;
};

}  // namespace
}  // namespace platform::gfx

HRESULT CreateDXGIFactory(REFIID iid, void** factory) {
  if (!factory) return E_INVALIDARG;
  // Whoever presents video makes a factory before asking a device for its
  // video interfaces, so this puts them in reach.
  platform::gfx::InstallHostVideo();
  platform::ComPtr<IDXGIFactory2> made;
  const HRESULT hr = platform::CreateComObject<platform::gfx::HostDxgiFactory>(
      made.ReleaseAndGetAddressOf(), [](platform::gfx::HostDxgiFactory& f) { return f.Initialise(); },
      platform::gfx::CurrentHostAdapterOffer());
  // The local pointer drops its reference on return, so the factory lives on only if it has the
  // requested interface and the caller received it.
  return SUCCEEDED(hr) ? made->QueryInterface(iid, factory) : hr;
}
