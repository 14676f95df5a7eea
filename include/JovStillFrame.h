#pragma once
// The still frame: one marker's still at a time with the zoom tool bar above
// the view, stepping through the markers with wrap-around, full screen on
// the monitor it stands on, its own keyboard shortcuts, and clipping into a
// new marker still. The player makes it through its runtime class with run
// mode 0 (closing hides it); the stand-alone viewer with run mode 1 (closing
// destroys it). UI thread only.

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "JovStillViewer.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"
#include "platform/ui/RuntimeClass.h"

#define JOVSTILLVIEWER_CLASS __attribute__((visibility("default")))

class CStillFullScreenWnd;
class CStillToolWnd;
class CStillView;
class QAction;

class JOVSTILLVIEWER_CLASS CStillFrame : public QMainWindow,
                                         public platform::ui::MessageTarget,
                                         public platform::ui::CommandTarget {
 public:
  static const CRuntimeClass classCStillFrame;
  static const CRuntimeClass* GetThisClass();
  virtual const CRuntimeClass* GetRuntimeClass() const;
  static QWidget* CreateObject();

  CStillFrame();
  ~CStillFrame() override;

  // Before the window is made. Keeps a reference to each interface. 0.
  HRESULT InitStillFrame(INT runMode, JovStillViewerQuitCallback quit, void* context, IJovLogWriter* log,
                         IJovProductPlayerSetting* product, IJovPlayerSetting* settings);
  // Makes the children, the icon and the shortcuts, at rect (screen
  // coordinates). E_FAIL when the window cannot be made.
  HRESULT CreateFrame(const RECT& rect, bool visible);
  HRESULT SetMarkerManager(IJovMarkerManager* manager, INT hide);
  // 1 without a marker manager (nothing changes), else 0; -1 clears the view.
  HRESULT SetMarkerIndex(INT index);
  HRESULT GetKBAccelerator(IJovKBAccelerator** accelerator);
  HRESULT InitAcceleratorTable();
  void UninitAcceleratorTable();
  HRESULT ResetAcceleratorTable();
  // The rectangle of the screen nearest to the window; E_FAIL and an empty one without screens.
  static HRESULT GetFullScreenRect(QWidget* window, QRect* rect);

  INT ShownIndex() const { return shownIndex_; }
  bool InFullScreen() const { return fullScreen_ != nullptr; }
  CStillView* View() const;
  CStillToolWnd* ToolWindow() const { return toolWnd_.get(); }
  CStillFullScreenWnd* FullScreenWindow() const { return fullScreen_.get(); }
  // The shortcut actions of the frame's table.
  const std::vector<QAction*>& AcceleratorActions() const { return accelerators_; }

  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Posted WM_STILL_CLIPPING: saves the clipped part as a new marker still.
  HRESULT OnStillClipping();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RunEnabledCommand(UINT id);
  void OnPrevStill();
  void OnNextStill();
  bool HasMarkers();
  void OnStillFullScreenStateChange();
  void LayoutControls();
  void PrepareApplicationIcon();
  void PrepareKBAccelerator();
  void ApplyInitialZoom();

  INT runMode_ = 0;
  JovStillViewerQuitCallback quit_ = nullptr;
  void* context_ = nullptr;
  std::shared_ptr<CStillToolWnd> toolWnd_;
  // The view deletes itself with its window; this only forgets it then.
  QPointer<QAbstractScrollArea> viewWindow_;
  std::unique_ptr<CStillFullScreenWnd> fullScreen_;
  platform::ComPtr<IJovLogWriter> log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  platform::ComPtr<IJovMarkerManager> markers_;
  INT shownIndex_ = -1;
  std::vector<QAction*> accelerators_;
  QWidget* client_ = nullptr;
};
