#pragma once
// The overlay the user draws on over the playing video: a child of the
// preview laid over its visible part, transparent yet taking the mouse. It owns a tool palette, the drawing model, the
// two layers and, while shown, two named workers: "MouseMoveCaptureThread" feeds the model the cursor every 10 ms while
// the button is held, "RenderImageThread" renders the visible layers on request and at least every 100 ms. Workers only
// post messages and queue repaints; widgets are touched on the UI thread alone. The cursor the mouse worker reads is
// kept by the window's own mouse events, since Qt's cursor query is for the UI thread.

#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>

#include "JovFilePlayer/preview/annotation/CAnnoManager.h"
#include "JovFilePlayer/preview/annotation/CAnnoToolWnd.h"
#include "JovFilePlayer/preview/annotation/CAnnotationLayer.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/ui/Message.h"
#include "platform/win/Event.h"

class CAnnotationWnd : public QWidget, public platform::ui::MessageTarget {
 public:
  static constexpr UINT WM_ANNO_RENDER = 0x9019;
  static constexpr int kFullPalette = 0;

  // host holds the preview: the overlay is its child, bounded by it, and it
  // takes the forwarded double clicks, Ctrl-clicks, Ctrl-wheel turns and
  // context menus. owner is the parent when host names no widget.
  CAnnotationWnd(IJovPlayerSetting* settings, HWND host, int paletteKind, QWidget* owner);
  ~CAnnotationWnd() override;

  // Makes Direct3D, the palette, the drawing model and both layers; fails
  // as a whole.
  [[nodiscard]] HRESULT Create();
  void SetPlayer(IRovaTimeLineFilePlayer* player);
  void SetShown(int shown) { shown_ = shown; }
  // Set while the player is full screen: it gets the overlay's mouse moves.
  void SetMouseMoveForwardWindow(HWND window) { mouseMoveForward_ = window; }

  // Places, shows or hides the overlay, its layers and palette, starting or
  // stopping the workers. 1 without a player, else 0.
  int UpdateOverlay();
  void UpdateZOrder();
  // Stops the workers and destroys the layers and the palette. 0.
  int Shutdown();

  [[nodiscard]] HRESULT CompositeOntoFrame(IRovaVideoFrame* source, IRovaVideoFrame** frame);
  [[nodiscard]] HRESULT RenderAnnotationFrame(IRovaVideoInfo* videoFormat, IRovaVideoFrame** frame);

  std::shared_ptr<CAnnoManager> Model() const { return model_; }
  std::shared_ptr<CAnnoToolWnd> Palette() const { return palette_; }
  CAnnotationLayer* Layer(int kind) const { return layers_[kind].get(); }
  bool WorkersRunning() const { return renderThread_.joinable(); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The preview in screen pixels, or empty when the player gives none.
  QRect PreviewRect();
  std::vector<CAnnotationLayer*> VisibleLayers() const;
  void StartWorkers();
  void StopWorkers();
  void RenderLoop();
  void MouseCaptureLoop();
  void PostSelf(UINT message);

  platform::ComPtr<IJovPlayerSetting> settings_;
  HWND host_;
  HWND self_ = nullptr;
  std::atomic<int> shown_{0};
  std::atomic<HWND> mouseMoveForward_{nullptr};
  const int paletteKind_;
  std::unique_ptr<CAnnotationLayer> layers_[2];
  std::shared_ptr<CAnnoToolWnd> palette_;
  std::shared_ptr<CAnnoManager> model_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  platform::ComPtr<IDirect3D9Ex> d3d_;
  CCritSec lock_;
  bool captured_ = false;
  POINT lastMouse_{-1, -1};
  std::atomic<long long> cursor_{0};  // screen x in the high half, y in the low
  std::thread renderThread_;
  std::thread mouseThread_;
  std::unique_ptr<platform::Event> stop_;
  platform::Event render_{platform::Event::ResetMode::Automatic};
};
