#pragma once
// One of the two click-through children of the overlay, laid over the
// visible preview and drawn over the picture: layer 0 the highlight veil (a
// dark sheet with holes where rectangles and ellipses lie), layer 1 the
// strokes. Each renders the
// drawing model through its own Direct3D 9 device, device manager and line
// tool into a premultiplied picture that it shows. The layer's lock orders
// before the model's: rendering (render thread), painting and resizing (UI
// thread) take it.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "JovFilePlayer/preview/annotation/CAnnoManager.h"
#include "JovFilePlayer/preview/annotation/ID3dLineTool.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D9.h"
#include "platform/gfx/Dxva2DeviceManager.h"

class CAnnotationLayer : public QWidget {
 public:
  static constexpr int kVeilLayer = 0;
  static constexpr int kStrokesLayer = 1;
  static constexpr D3DCOLOR kVeil = 0xC0000000;

  CAnnotationLayer(IDirect3D9Ex* d3d, int kind, std::shared_ptr<CAnnoManager> model, QWidget* owner);
  ~CAnnotationLayer() override;

  // Makes the device, the manager with the device registered, a handle on
  // it, the picture and the line tool; fails when any but the line tool
  // fails (a layer without line tool draws no strokes).
  [[nodiscard]] HRESULT Create();
  // Moves the layer to rect (screen), over the preview at previewRect
  // (screen), in its parent's coordinates; a new size gets a new device.
  [[nodiscard]] HRESULT SetLayerGeometry(const QRect& rect, const QRect& previewRect);
  // Draws the annotation into the layer's picture.
  [[nodiscard]] HRESULT RenderLayer();
  // The last rendering (straight alpha) scaled into a new system-memory
  // frame of videoFormat, as "BGRA" bytes; E_FAIL for a layer without size.
  [[nodiscard]] HRESULT RenderToFrame(IRovaVideoInfo* videoFormat, IRovaVideoFrame** frame);
  // Hands use the last rendering at videoFormat's size, as RenderToFrame
  // makes it: the back buffer itself, under the layer's lock, when the sizes
  // agree (no copy), else a frame scaled from it. use's result is returned.
  using PictureUse = std::function<HRESULT(const BYTE* pixels, INT pitch)>;
  [[nodiscard]] HRESULT UsePicture(IRovaVideoInfo* videoFormat, const PictureUse& use);

  int Kind() const { return kind_; }
  // A copy of the picture shown, premultiplied ARGB.
  QImage Picture();
  // The back buffer's size: the layer's, at least 8 x 8.
  QSize BackBufferSize();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] HRESULT CreateOrResetDevice();

  platform::ComPtr<IDirect3D9Ex> d3d_;
  platform::ComPtr<IDirect3DDevice9Ex> device_;
  platform::ComPtr<IDirect3DDeviceManager9> manager_;
  UINT resetToken_ = 0;
  HANDLE handle_ = nullptr;
  platform::ComPtr<ID3dLineTool> lineTool_;
  const int kind_;
  std::shared_ptr<CAnnoManager> model_;
  CCritSec lock_;
  QRect previewRect_;
  QRect layerRect_;
  QImage bitmap_;
};
