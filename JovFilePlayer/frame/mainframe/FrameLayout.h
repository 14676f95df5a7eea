#pragma once
// The frame's layout: its least size, the panes of its two splitters, the
// content column's show and hide with the settings that keep it, and the
// places of the windows floating over the render window. It works on the
// frame's panes and asks for more layout work by posting to the frame.
//
// Threads: the UI thread.

#include <QMainWindow>
#include <QPoint>

#include "JovFilePlayer/frame/mainframe/FramePanes.h"
#include "JovPlayerSetting.h"
#include "platform/com/ComPtr.h"

class FrameLayout {
 public:
  // settings: the frame's, which it releases on closing.
  FrameLayout(QMainWindow& frame, const FramePanes& panes, const platform::ComPtr<IJovPlayerSetting>& settings);

  void SetDpiScale(float x, float y);
  float DpiScaleX() const { return dpiScaleX_; }
  float DpiScaleY() const { return dpiScaleY_; }

  // The frame's size changed; its move.
  void OnResize();
  void OnMove();
  void UpdateMinimumSize();
  void OnRecalcLayout();
  void OnContentSplitterMoved();
  // The Recording information command and its check mark, which it also
  // writes back to the settings.
  void OnRecordingInformation();
  bool RecordingInformationChecked();
  void PlaceSpeedOsd(INT show);
  void PlaceRecOsd(INT show);
  void PlaceAnnotation();
  // Asks for the floating windows' places, and for a relayout when relayout.
  void PostPlacements(bool relayout);

 private:
  QPoint OsdBase(bool rightEdge) const;
  void RaiseOsd(QWidget& osd);

  QMainWindow& frame_;
  const FramePanes& panes_;
  const platform::ComPtr<IJovPlayerSetting>& settings_;
  float dpiScaleX_ = 1.0F;
  float dpiScaleY_ = 1.0F;
};
