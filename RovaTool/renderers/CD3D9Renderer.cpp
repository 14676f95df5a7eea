#include "RovaTool/renderers/CD3D9Renderer.h"

#include <limits>

#include "RovaTool/renderers/RendererGeometry.h"
#include "RovaTool/renderers/RotatedQuad.h"
#include "RovaTool/renderers/TransformPicture.h"
#include "platform/com/Boundary.h"
#include "platform/gfx/PresentTarget.h"

namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xff000000;
constexpr INT kGenericPauseFieldMode = 3;
constexpr INT kPresentInStep = 0x1;

// Tried from first to last, fastest first: hardware with its own vertex processing, hardware with
// vertices on the CPU, then the reference rasteriser. The first device that can be created is
// kept.
constexpr std::pair<D3DDEVTYPE, DWORD> kDeviceOrder[]{
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
};

[[nodiscard]] bool HasArea(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaVideoInfo> format;
  return SUCCEEDED(frame->GetVideoInfo(format.ReleaseAndGetAddressOf())) && format->GetWidth() > 0 &&
         format->GetHeight() > 0;
}

}  // namespace

HRESULT CD3D9Renderer::Create(IRovaRenderer** out, IRovaLogger* logger, HWND window, IRovaVideoInfo* trackFormat,
                              INT flags) {
  // Checked up front because CreateD3dDevice reads the picture size from trackFormat without a
  // test of its own.
  if (!trackFormat) return E_POINTER;
  return platform::CreateComObject<CD3D9Renderer>(
      out, [flags](CD3D9Renderer& renderer) { return renderer.CreateD3dDevice(flags); }, logger, window, trackFormat);
}

CD3D9Renderer::CD3D9Renderer(IRovaLogger* logger, HWND window, IRovaVideoInfo* trackFormat)
    : CRovaRendererModes(0, kGenericPauseFieldMode),
      log_(logger),
      window_(window),
      trackFormat_(trackFormat),
      bridge_(logger) {}

HRESULT CD3D9Renderer::SetDeinterlaceMode(INT) noexcept { return E_NOINTERFACE; }

INT CD3D9Renderer::GetDeinterlaceMode() noexcept { return 0; }

HRESULT CD3D9Renderer::SetPauseFieldMode(INT) noexcept { return E_NOINTERFACE; }

INT CD3D9Renderer::GetPauseFieldMode() noexcept { return kGenericPauseFieldMode; }

HRESULT CD3D9Renderer::CreateD3dDevice(INT flags) {
  converter_.reset(platform::codecsdk::UCC_Create(bridge_.Callbacks()));
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, direct3D_.ReleaseAndGetAddressOf()))) {
    log_.Error(L"Direct3DCreate9Ex() failed");
    log_.Error(L"CreateD3dDevice() failed");
    return E_FAIL;
  }
  // Pictures above the device's texture limit are halved before they are
  // converted; without the limit nothing is.
  if (FAILED(direct3D_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps_)))
    caps_.MaxTextureWidth = caps_.MaxTextureHeight = std::numeric_limits<INT>::max();

  D3DPRESENT_PARAMETERS parameters{};
  // The back buffer keeps the track's size, not the window's; Present stretches it to the window.
  // DestinationRect is given both sizes for that reason.
  parameters.BackBufferWidth = static_cast<UINT>(trackFormat_->GetWidth());
  parameters.BackBufferHeight = static_cast<UINT>(trackFormat_->GetHeight());
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = window_;
  parameters.Windowed = TRUE;
  parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_VIDEO;
  parameters.PresentationInterval =
      (flags & kPresentInStep) ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  for (const auto& [type, behaviour] : kDeviceOrder) {
    // CreateDeviceEx may write to the parameters it is given, so each attempt starts from a fresh
    // copy and a failed one can't alter the next.
    D3DPRESENT_PARAMETERS tried = parameters;
    if (SUCCEEDED(direct3D_->CreateDeviceEx(D3DADAPTER_DEFAULT, type, window_, behaviour, &tried, nullptr,
                                            device_.ReleaseAndGetAddressOf())))
      return S_OK;
  }
  log_.Error(L"CreateD3dDevice() failed");
  return E_FAIL;
}

HRESULT CD3D9Renderer::RenderFrame(IRovaVideoFrame* frame, UINT, UINT insetPixels) noexcept try {
  // A picture of no area has nothing to draw.
  if (frame && !HasArea(frame)) return S_FALSE;
  platform::ComPtr<IDirect3DSurface9> backBuffer;
  HRESULT hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"IDirect3DDevice9Ex::GetBackBuffer() failed. HRESULT : %08x", hr);
    return E_FAIL;
  }
  hr = device_->ColorFill(backBuffer.Get(), nullptr, kOpaqueBlack);
  if (FAILED(hr)) return hr;
  if (frame) {
    hr = CopyToBackBufferSurface(frame, insetPixels, backBuffer.Get());
    if (FAILED(hr)) return hr;
  }
  hr = device_->Present(nullptr, nullptr, nullptr, nullptr);
  if (FAILED(hr)) log_.Error(L"IDirect3DSurface9::Present() failed : %08x", hr);
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CD3D9Renderer::CopyToBackBufferSurface(IRovaVideoFrame* frame, UINT insetPixels,
                                               IDirect3DSurface9* backBuffer) {
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();

  D3DSURFACE_DESC backBufferDesc{};
  hr = backBuffer->GetDesc(&backBufferDesc);
  if (FAILED(hr)) return hr;
  const SIZE fitted =
      HalveToFit(width, height, static_cast<INT>(caps_.MaxTextureWidth), static_cast<INT>(caps_.MaxTextureHeight));
  const bool halved = fitted.cx != width || fitted.cy != height;
  const UINT surfaceWidth = static_cast<UINT>(halved ? fitted.cx : width);
  const UINT surfaceHeight = static_cast<UINT>(halved ? fitted.cy : height);
  hr = EnsureOffscreen(surfaceWidth, surfaceHeight, backBufferDesc.Format);
  if (FAILED(hr)) return E_FAIL;

  const INT mode3D = Get3DMode();
  const RECT source = mode3D == 0
                          ? RECT{0, 0, static_cast<LONG>(surfaceWidth), static_cast<LONG>(surfaceHeight)}
                          : SourceRectFor3D(mode3D, static_cast<INT>(surfaceWidth), static_cast<INT>(surfaceHeight));
  RECT window{};
  platform::gfx::GetWindowRect(window_, &window);
  const INT64 windowWidth = window.right - window.left;
  const INT64 windowHeight = window.bottom - window.top;
  const bool shown = windowWidth > 0 && windowHeight > 0;
  const RECT target =
      shown ? DestinationRect({backBufferDesc.Width, backBufferDesc.Height,
                               AspectPairOf(GetAspectMode(), format->GetDisplayAspectRatio(), width, height),
                               GetRotation(), windowWidth, windowHeight, insetPixels})
            : RECT{};
  const bool scaledAfter = RotationOf(GetRotation()) != 0 || target.right - target.left != source.right - source.left ||
                           target.bottom - target.top != source.bottom - source.top;
  // An upright picture shown whole at another size is converted at the size
  // shown into the surface's corner, when it fits there and the fast
  // conversion takes it.
  const SIZE shownSize{target.right - target.left, target.bottom - target.top};
  const bool convertShown = shown && scaledAfter && RotationOf(GetRotation()) == 0 && mode3D == 0 && shownSize.cx > 0 &&
                            shownSize.cy > 0 && shownSize.cx <= LONG(surfaceWidth) &&
                            shownSize.cy <= LONG(surfaceHeight);
  bool convertedShown = false;
  hr = LockAndConvert(frame, offscreen_.Get(), scaledAfter, convertShown ? shownSize : SIZE{}, convertedShown);
  if (FAILED(hr)) return hr;
  if (!shown) return S_FALSE;
  hr = Draw(offscreen_.Get(), convertedShown ? RECT{0, 0, shownSize.cx, shownSize.cy} : source, backBuffer, target);
  if (FAILED(hr)) log_.Error(L"CopyToBackBufferSurface draw failed : %08x", hr);
  return hr;
}

HRESULT CD3D9Renderer::EnsureOffscreen(UINT width, UINT height, D3DFORMAT format) {
  D3DSURFACE_DESC desc{};
  if (offscreen_ && SUCCEEDED(offscreen_->GetDesc(&desc)) && desc.Width == width && desc.Height == height &&
      desc.Format == format)
    return S_OK;
  // The old surface is let go before the new one is made, so the two don't occupy video memory
  // together. After a failure the pointer is null and the next picture tries again.
  offscreen_ = nullptr;
  const HRESULT hr = device_->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_DEFAULT,
                                                          offscreen_.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr))
    log_.Error(L"IDirect3DDevice9Ex::CreateOffscreenPlainSurface() failed. D3DFORMAT : %d, HRESULT : %08x",
               static_cast<INT>(format), hr);
  return hr;
}

HRESULT CD3D9Renderer::LockAndConvert(IRovaVideoFrame* frame, IDirect3DSurface9* surface, bool scaledAfter,
                                      SIZE shownSize, bool& convertedShown) {
  FramePixels pixels;
  HRESULT hr = pixels.Open(frame, D3D11_MAP_READ);
  if (FAILED(hr)) return hr;
  D3DSURFACE_DESC desc{};
  hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  hr = surface->LockRect(&locked, nullptr, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) {
    log_.Error(L"IDirect3DSurface9::LockRect() failed : %08x", hr);
    return hr;
  }
  BYTE* bits = static_cast<BYTE*>(locked.pBits);
  if (desc.Format != D3DFMT_X8R8G8B8) {
    hr = E_NOTIMPL;
  } else {
    hr = shownSize.cx > 0
             ? TransformToScaledRgb(pixels.Memory(), bits, locked.Pitch, shownSize.cx, shownSize.cy, shownScaler_)
             : S_FALSE;
    convertedShown = hr == S_OK;
    if (hr == S_FALSE)
      hr = TransformToRgb({converter_.get(), bridge_.Callbacks(), log_}, pixels.Memory(), bits, locked.Pitch,
                          static_cast<INT>(desc.Width), static_cast<INT>(desc.Height), scaledAfter);
  }
  surface->UnlockRect();
  return hr;
}

HRESULT CD3D9Renderer::Draw(IDirect3DSurface9* offscreen, const RECT& source, IDirect3DSurface9* backBuffer,
                            const RECT& target) {
  const INT rotation = RotationOf(GetRotation());
  if (rotation == 0) return device_->StretchRect(offscreen, &source, backBuffer, &target, D3DTEXF_NONE);
  // Turned, the whole picture is drawn: the 3D half is not applied.
  D3DSURFACE_DESC desc{};
  HRESULT hr = offscreen->GetDesc(&desc);
  // An offscreen plain surface can't be sampled as a texture, so the picture is first copied into
  // a render target texture of the same size, which the quad then uses.
  if (SUCCEEDED(hr)) hr = EnsureRotationTexture(desc);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IDirect3DSurface9> level;
  hr = rotationTexture_->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = device_->StretchRect(offscreen, nullptr, level.Get(), nullptr, D3DTEXF_NONE);
  if (FAILED(hr)) return hr;
  return DrawRotatedQuad(device_.Get(), rotationTexture_.Get(), backBuffer, target, rotation);
}

HRESULT CD3D9Renderer::EnsureRotationTexture(const D3DSURFACE_DESC& picture) {
  if (rotationTexture_ && rotationWidth_ == picture.Width && rotationHeight_ == picture.Height) return S_OK;
  rotationTexture_ = nullptr;
  const HRESULT hr = device_->CreateTexture(picture.Width, picture.Height, 1, D3DUSAGE_RENDERTARGET, picture.Format,
                                            D3DPOOL_DEFAULT, rotationTexture_.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  // Recorded after the texture exists, so the stored size describes a texture that was really
  // made.
  rotationWidth_ = picture.Width;
  rotationHeight_ = picture.Height;
  return S_OK;
}
