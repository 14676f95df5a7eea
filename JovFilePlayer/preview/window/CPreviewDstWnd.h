#pragma once
// The render window of the preview pane, into which the timeline player
// draws up to four channels. It applies the stored preview layout when a
// player is bound, picks the main channel by a click, zooms by Ctrl + wheel
// about the cursor (1x to 10x), pans by Ctrl + drag within the zoomed
// picture, asks the frame for full screen by a double click and shows
// "There are no video files" for a clip without frames. Mouse input comes
// as Qt events and, over the player's own windows, as the messages they
// post. A click never takes the focus from the main window. UI thread only.

#include <QPointF>
#include <QWidget>
#include <memory>
#include <optional>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class CPreviewDstWnd final : public QWidget, public platform::ui::MessageTarget {
 public:
  static constexpr int kControlId = 310;
  static constexpr UINT kNoVideoFilesString = 299;
  // Posted to the main window: toggle full screen; the preview moved or was
  // panned; the layout or main channel changed (wParam the layout); the
  // zoom changed.
  static constexpr UINT kToggleFullScreenMessage = WM_TOGGLE_FULL_SCREEN;
  static constexpr UINT kPreviewMovedMessage = WM_PLACE_ANNOTATION;
  static constexpr UINT kLayoutChangedMessage = WM_PREVIEW_TRACK_SELECTED;
  static constexpr UINT kZoomChangedMessage = WM_PREVIEW_MOVED;
  // To this window: apply the newest mouse position of a pan.
  static constexpr UINT kApplyPanMessage = WM_APP + 0x102;

  CPreviewDstWnd(IJovPlayerSetting* settings, QWidget* parent);
  // The player's preview leaves the window before it goes.
  ~CPreviewDstWnd() override;

  // Binds the player (null releases it; the preview leaves this window),
  // resets the zoom and applies the stored startup layout.
  void SetPlayer(IRovaTimeLineFilePlayer* player);
  IRovaTimeLineFilePlayer* Player() const { return player_.Get(); }
  // Zooms to the exponent (held to 1.0 to 1.5) keeping point, by default
  // the centre, in place.
  void SetZoom(double exponent, std::optional<QPoint> point);

  double ZoomExponent() const { return exponent_; }
  QPointF PanOffsets() const { return offsets_; }
  bool HasFrames() const { return hasFrames_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void OnButtonDown(QPoint point, bool control);
  void OnMouseMove(QPoint point);
  void OnButtonUp();
  void OnDoubleClick();
  void OnWheel(QPoint point, int delta, bool control);
  void SelectChannelAt(QPoint point);
  void ApplyPan();
  void PlacePreview();
  void ReleasePlayer();

  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  QPointF offsets_;
  QSize last_;
  double exponent_ = 1.0;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  bool hasFrames_ = true;
  std::unique_ptr<QFont> noticeFont_;
  std::optional<QPoint> dragAnchor_;
  std::optional<QPoint> pendingMove_;
};
