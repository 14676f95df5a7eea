#pragma once
// The scrolling view that shows one still inside the still frame (or, in
// full screen, inside the pop-up): zoom on a logarithmic scale from 10 % to
// 1000 %, panning, the clipping rectangle when allowed, copy, and the
// context menu of the still viewer. The still is decoded once per SetFile;
// copy and save read the file again. UI thread only.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <optional>
#include <string>

#include "JovKBAccelerator.h"
#include "JovPlayerSetting.h"
#include "JovStillViewer/view/ClippingTracker.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"

#include <QMenu>

class CStillView : public QAbstractScrollArea, public platform::ui::MessageTarget {
 public:
  enum class Drag { None, Pan, NewRect, Resize, Move };

  // frame is the window that takes the view's messages and the menu's commands.
  CStillView(QWidget* parent, QWidget* frame);

  // What the frame hands over after creation.
  void Configure(INT runMode, IJovLogWriter* log, IJovPlayerSetting* settings, IJovKBAccelerator* accelerator);
  void SetToolWindow(HWND toolWindow) { toolWindow_ = toolWindow; }

  HRESULT SetFile(const std::wstring& path, INT fit, INT useClipping);
  // Writes the clamped clipping rectangle of the still to path: S_OK or E_FAIL.
  [[nodiscard]] HRESULT SaveClippingStill(INT stillFileType, const std::wstring& path);
  // anchor in client coordinates, or none for the client centre.
  void SetZoom(double exponent, std::optional<QPoint> anchor, bool notify);
  double GetFitZoom() const;

  double ZoomExponent() const { return zoom_; }
  bool HasStill() const { return !still_.isNull(); }
  // The still's size in its own pixels, and the size it is held at: smaller
  // while the zoom shows it smaller, the full size once the zoom needs it.
  QSize StillSize() const { return fullSize_; }
  QSize DecodedSize() const { return still_.size(); }
  const std::wstring& FilePath() const { return path_; }
  QPoint ScrollPosition() const;
  // The clipping rectangle in still pixels (as set, not clamped) and clamped to the still.
  QRect ClippingRect() const { return clipping_.ToRect(); }
  QRect ClampedClippingRect() const;
  const ClippingTracker& Tracker() const { return tracker_; }
  // The context menu while it is open.
  QMenu* ContextMenu() const { return menu_; }

  // The view's commands: copy, save selection, fit and actual size.
  bool OnCommand(UINT id);
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state);
  void OnEditCopy();

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void UpdateScrollSizes();
  QSize TotalSize() const;
  double Scale() const;
  QPoint StillToClient(QPoint still) const;
  QPoint ClientToStill(QPoint client) const;
  void TrackerFromClipping();
  void ClippingFromTracker();
  void ShowContextMenu(QPoint global);
  void UpdateCursor(QPoint point);
  // Decodes the still again at full size when the zoom shows more than is held.
  void EnsureResolution();

  CJovLog log_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  INT runMode_ = 0;
  double zoom_ = 1.0;
  QImage still_;
  QSize fullSize_;
  std::wstring path_;
  INT useClipping_ = 0;
  Drag drag_ = Drag::None;
  int handle_ = -1;
  QPoint dragPoint_;
  QPoint dragScroll_;
  QPointer<QWidget> frame_;
  HWND toolWindow_ = nullptr;
  ClippingTracker tracker_;
  TrackerEdges clipping_;
  QPointer<QMenu> menu_;
};
