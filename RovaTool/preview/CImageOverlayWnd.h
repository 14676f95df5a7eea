#pragma once
// The still image shown over a track window: a transparent child widget
// laid over the track window that lets the mouse through. Frames carry what
// to show (SetOverlay, from the preview thread); "PrepareBitmapThread"
// coalesces the requests, loads each image file once, draws it at the
// window's size with its fit and hands the picture to the widget, which
// shows it with its constant alpha. Made, set up and destroyed on the UI
// thread.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RovaImageOverlay.h"
#include "RovaVideoInfo.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

struct OverlayShownState;

class CImageOverlayWnd {
 public:
  CImageOverlayWnd(IRovaLogger* logger, IRovaVideoInfo* trackFormat);
  ~CImageOverlayWnd();
  CImageOverlayWnd(const CImageOverlayWnd&) = delete;
  CImageOverlayWnd& operator=(const CImageOverlayWnd&) = delete;

  // On the UI thread, once the track window exists: makes the overlay
  // widget over it and starts the worker. E_FAIL when either fails.
  [[nodiscard]] HRESULT RegisterWindowClass(HWND trackWindow);
  // From any thread; null hides the overlay.
  [[nodiscard]] HRESULT SetOverlay(const RovaImageOverlayParam* param);
  void StopThread();

  // The overlay widget; null before RegisterWindowClass or once it is gone.
  QWidget* Widget() const { return widget_; }

  // How many overlay windows live.
  static LONG LiveWindows();

  struct _OVERLAY_UPDATE_COMMAND {
    INT kind = 0;  // 0 follow the track window, 1 show the image below
    std::wstring path;
    INT x = 0;
    INT y = 0;
    INT fit = 1;
    INT enable = 1;
  };

  struct _OVERLAY_CACHE {
    std::wstring path;  // empty for the blank entry
    QImage image;
    QRect lastPlacement;
    INT x = 0;
    INT y = 0;
    INT fit = 1;
    INT enable = 1;
    QImage section;  // the picture at the track window's size
  };

 private:
  void Queue(_OVERLAY_UPDATE_COMMAND command);
  void Run();
  [[nodiscard]] HRESULT UpdateImage(const _OVERLAY_UPDATE_COMMAND& pass, bool& changed);
  [[nodiscard]] HRESULT RenderOverlay(bool& changed);
  void Show(INT enable);

  const CRovaLog log_;
  const platform::ComPtr<IRovaVideoInfo> trackFormat_;
  QPointer<QWidget> widget_;
  std::shared_ptr<OverlayShownState> shown_;
  bool counted_ = false;

  platform::Event stop_{platform::Event::ResetMode::Manual};
  platform::Event update_{platform::Event::ResetMode::Automatic};
  std::thread worker_;

  std::mutex commandLock_;
  std::vector<_OVERLAY_UPDATE_COMMAND> commands_;
  // The last image request queued showed nothing, as the worker does at first.
  bool blankAskedLast_ = true;

  // The worker's alone once it runs.
  std::vector<std::shared_ptr<_OVERLAY_CACHE>> cache_;
  std::shared_ptr<_OVERLAY_CACHE> blank_;
  std::shared_ptr<_OVERLAY_CACHE> current_;
  std::set<std::wstring> reportedPaths_;
};
