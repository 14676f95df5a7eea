/*
 * Draws the annotation model into one overlay layer and keeps the result in two forms: the
 * device's back buffer, with straight alpha, and bitmap_, the premultiplied copy that paintEvent
 * shows. SetLayerGeometry fixes the size, and a change of size replaces the device. RenderLayer
 * then fills the back buffer, lets the model draw through the line tool and copies the pixels out.
 * RenderToFrame and UsePicture read the same back buffer, so they hand out the last rendering and
 * draw nothing themselves. The public methods take lock_, and CreateOrResetDevice relies on its
 * callers already holding it.
 */
#include "JovFilePlayer/preview/annotation/CAnnotationLayer.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#include "RovaStretch.h"
#include "platform/gfx/RgbSurfaceImage.h"

namespace {

constexpr int kMinimumSide = 8;

}  // namespace

CAnnotationLayer::CAnnotationLayer(IDirect3D9Ex* d3d, int kind, std::shared_ptr<CAnnoManager> model, QWidget* owner)
    : QWidget(owner), d3d_(d3d), kind_(kind), model_(std::move(model)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

CAnnotationLayer::~CAnnotationLayer() {
  // A Create that failed early leaves the manager or the handle null, so both are tested. The
  // handle belongs to the manager and has to be closed through it while manager_ is still held.
  if (manager_ && handle_) (void)manager_->CloseDeviceHandle(handle_);  // on the way out
}

HRESULT CAnnotationLayer::Create() {
  CAutoLock lock(&lock_);
  // manager_ is still null here, so this call makes the device and stops there. The manager is
  // given the device below, with the token from its own creation, because OpenDeviceHandle fails
  // until a device is registered.
  HRESULT hr = CreateOrResetDevice();
  if (FAILED(hr)) return hr;
  hr = DXVA2CreateDirect3DDeviceManager9(&resetToken_, manager_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = manager_->ResetDevice(device_.Get(), resetToken_);
  if (FAILED(hr)) return hr;
  hr = manager_->OpenDeviceHandle(&handle_);
  if (FAILED(hr)) return hr;
  if (FAILED(CreateD3dLineTool(lineTool_.ReleaseAndGetAddressOf(), manager_.Get()))) lineTool_ = nullptr;
  return S_OK;
}

// The host device cannot be reset to another size, so a layer always takes
// the fallback of a reset that failed: a new device, which the manager is
// then given and the line tool made on anew.
HRESULT CAnnotationLayer::CreateOrResetDevice() {
  D3DPRESENT_PARAMETERS parameters{};
  // A layer without size, as it is before the first SetLayerGeometry, gets an 8 x 8 back buffer,
  // and one of 3 x 200 gets 8 x 200. The back buffer can therefore be larger than the layer, which
  // is why the readers below go by layerRect_.
  parameters.BackBufferWidth = static_cast<UINT>(std::max(layerRect_.width(), kMinimumSide));
  parameters.BackBufferHeight = static_cast<UINT>(std::max(layerRect_.height(), kMinimumSide));
  parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = TRUE;
  // RenderLayer, RenderToFrame and UsePicture all call LockRect on the back buffer, which Direct3D
  // 9 refuses without this flag.
  parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  const struct {
    D3DDEVTYPE type;
    DWORD behaviour;
  } attempts[] = {
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
  };
  HRESULT hr = E_FAIL;
  // The new device is built in a local, so device_ keeps the old one when all attempts fail. The
  // attempts run from hardware to software vertex processing and then to the reference device, and
  // hr keeps the last failure.
  platform::ComPtr<IDirect3DDevice9Ex> device;
  for (const auto& attempt : attempts) {
    // CreateDeviceEx may write to the parameters it is given, so each attempt starts from a fresh
    // copy.
    D3DPRESENT_PARAMETERS tried = parameters;
    hr = d3d_->CreateDeviceEx(D3DADAPTER_DEFAULT, attempt.type, nullptr, attempt.behaviour, &tried, nullptr,
                              device.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) break;
  }
  if (FAILED(hr)) return hr;
  device_ = std::move(device);
  if (!manager_) return S_OK;
  hr = manager_->ResetDevice(device_.Get(), resetToken_);
  if (FAILED(hr)) return hr;
  // A line tool left on the old device is made anew at the next reset.
  return lineTool_ ? lineTool_->Recreate() : S_OK;
}

// A mere move keeps the device. The picture is dropped in either case, so the layer paints nothing
// until the next RenderLayer has filled it again.
HRESULT CAnnotationLayer::SetLayerGeometry(const QRect& rect, const QRect& previewRect) {
  CAutoLock lock(&lock_);
  setGeometry(QRect(parentWidget() ? parentWidget()->mapFromGlobal(rect.topLeft()) : rect.topLeft(), rect.size()));
  previewRect_ = previewRect;
  const bool resized = rect.size() != layerRect_.size();
  layerRect_ = rect;
  bitmap_ = QImage();
  return resized ? CreateOrResetDevice() : S_OK;
}

HRESULT CAnnotationLayer::RenderLayer() {
  CAutoLock lock(&lock_);
  if (!device_) return E_FAIL;
  platform::ComPtr<IDirect3DSurface9> backBuffer;
  HRESULT hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // The strokes layer starts fully transparent. The veil starts as black at alpha 0xC0, 192 of
  // 255, over the whole back buffer.
  hr = device_->ColorFill(backBuffer.Get(), nullptr, kind_ == kVeilLayer ? kVeil : 0);
  if (FAILED(hr)) return hr;
  hr = device_->BeginScene();
  if (FAILED(hr)) return hr;
  // QRect::right() is the last column inside, while a RECT ends one past it, hence the + 1. A
  // layer at left 100 with width 50 over a preview at left 80 gives left 20 and right 149 + 1 - 80
  // = 70.
  const RECT layerOffset{layerRect_.left() - previewRect_.left(), layerRect_.top() - previewRect_.top(),
                         layerRect_.right() + 1 - previewRect_.left(), layerRect_.bottom() + 1 - previewRect_.top()};
  const RECT drawRect{0, 0, previewRect_.width(), previewRect_.height()};
  if (lineTool_) model_->Render(lineTool_.Get(), drawRect, layerOffset, kind_ == kVeilLayer);
  hr = device_->EndScene();
  if (FAILED(hr)) return hr;
  // Without an area there is nothing to copy from the minimum-sized back buffer. bitmap_ stays
  // null and the pass counts as done.
  if (layerRect_.isEmpty()) return S_OK;
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT locked{};
  hr = backBuffer->GetDesc(&desc);
  if (SUCCEEDED(hr)) hr = backBuffer->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  // The window takes premultiplied pixels; the device's are straight.
  const QImage drawn = platform::gfx::LockedSurfaceImage(locked, desc);
  // The copy is taken while the surface is locked and cut to the layer's size, which leaves out
  // the padding of a back buffer raised to the minimum side.
  bitmap_ =
      drawn.copy(0, 0, layerRect_.width(), layerRect_.height()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  backBuffer->UnlockRect();
  return bitmap_.isNull() ? E_OUTOFMEMORY : S_OK;
}

// The frame and the scaler are made before the lock is taken, so painting and rendering wait only
// for the pixel work. *frame is written on success alone, and the caller then owns its reference.
HRESULT CAnnotationLayer::RenderToFrame(IRovaVideoInfo* videoFormat, IRovaVideoFrame** frame) {
  if (!videoFormat || !frame) return E_POINTER;
  platform::ComPtr<IRovaVideoFrame> made;
  HRESULT hr = CreateRovaSystemMemoryVideoFrame(made.ReleaseAndGetAddressOf(), videoFormat, nullptr);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaStretch> stretch;
  hr = CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaRawVideoBuffer> raw;
  hr = made.As(raw);
  if (FAILED(hr)) return hr;
  CAutoLock lock(&lock_);
  if (!device_ || layerRect_.isEmpty()) return E_FAIL;
  platform::ComPtr<IDirect3DSurface9> backBuffer;
  hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  hr = backBuffer->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* destination = nullptr;
  INT pitch = 0;
  hr = raw->Lock(&destination, &pitch);
  const int width = videoFormat->GetWidth();
  const int height = videoFormat->GetHeight();
  // Rows are copied one by one because the two pitches may differ: at width 640 each row moves
  // 2560 bytes, whatever padding follows it.
  if (SUCCEEDED(hr) && width == layerRect_.width() && height == layerRect_.height()) {
    // The usual still capture at the preview's size needs no scaler.
    for (int y = 0; y < height; ++y)
      std::memcpy(destination + static_cast<ptrdiff_t>(y) * pitch,
                  static_cast<const BYTE*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                  static_cast<size_t>(width) * 4);
    raw->Unlock();
  } else if (SUCCEEDED(hr)) {
    const UINT64 ratio = videoFormat->GetDisplayAspectRatio();
    const INT fieldOrder = videoFormat->GetFieldOrder();
    hr = stretch->StretchRaw(VideoFourCC_BGRA, static_cast<BYTE*>(locked.pBits), layerRect_.width(), locked.Pitch,
                             layerRect_.height(), ratio, fieldOrder, VideoFourCC_BGRA, destination,
                             videoFormat->GetWidth(), pitch, videoFormat->GetHeight(), ratio, fieldOrder, 0);
    raw->Unlock();
  }
  // Reached also when locking the frame or scaling failed, so the back buffer never stays locked.
  // hr is looked at only afterwards.
  backBuffer->UnlockRect();
  if (FAILED(hr)) return hr;
  *frame = made.Detach();
  return S_OK;
}

HRESULT CAnnotationLayer::UsePicture(IRovaVideoInfo* videoFormat, const PictureUse& use) {
  if (!videoFormat) return E_POINTER;
  {
    // This scope gives the lock back before RenderToFrame takes it again and repeats the checks on
    // device and size, since the layer may have changed in between.
    CAutoLock lock(&lock_);
    if (!device_ || layerRect_.isEmpty()) return E_FAIL;
    if (videoFormat->GetWidth() == layerRect_.width() && videoFormat->GetHeight() == layerRect_.height()) {
      platform::ComPtr<IDirect3DSurface9> backBuffer;
      HRESULT hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
      D3DLOCKED_RECT locked{};
      hr = backBuffer->LockRect(&locked, nullptr, 0);
      if (FAILED(hr)) return hr;
      // use runs with lock_ held and the surface locked, so rendering and painting wait for it,
      // and the pixels are valid only until it returns.
      hr = use(static_cast<const BYTE*>(locked.pBits), locked.Pitch);
      backBuffer->UnlockRect();
      return hr;
    }
  }
  platform::ComPtr<IRovaVideoFrame> scaled;
  HRESULT hr = RenderToFrame(videoFormat, scaled.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaRawVideoBuffer> raw;
  hr = scaled.As(raw);
  if (FAILED(hr)) return hr;
  BYTE* pixels = nullptr;
  INT pitch = 0;
  hr = raw->Lock(&pixels, &pitch);
  if (FAILED(hr)) return hr;
  hr = use(pixels, pitch);
  raw->Unlock();
  return hr;
}

QImage CAnnotationLayer::Picture() {
  CAutoLock lock(&lock_);
  return bitmap_.copy();
}

QSize CAnnotationLayer::BackBufferSize() {
  CAutoLock lock(&lock_);
  platform::ComPtr<IDirect3DSurface9> backBuffer;
  D3DSURFACE_DESC desc{};
  if (!device_ || FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf())) ||
      FAILED(backBuffer->GetDesc(&desc)))
    return {};
  return QSize(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
}

void CAnnotationLayer::paintEvent(QPaintEvent*) {
  // The render thread replaces bitmap_ under this lock, so the UI thread may not draw it without
  // holding it.
  CAutoLock lock(&lock_);
  // Drawn over what lies below it: the picture, and the veil under the strokes.
  QPainter(this).drawImage(0, 0, bitmap_);
}
