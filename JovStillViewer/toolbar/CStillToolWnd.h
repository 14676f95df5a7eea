#pragma once
// The dark tool bar across the top of the still frame: previous and next
// still, actual size and fit, a 101-step zoom slider and the percentage. It
// talks to the view and the frame by posted messages. UI thread only.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "common/ui/CBmpButton.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Message.h"

class CStillToolWnd : public QWidget, public platform::ui::MessageTarget {
 public:
  static constexpr int kZoomSteps = 101;

  // frame takes the step commands; hasMarkers tells whether stepping is possible.
  CStillToolWnd(QWidget* frame, std::function<bool()> hasMarkers);

  void SetViewWindow(HWND view) { view_ = view; }
  int GetPreferredHeight() const;
  // The zoom exponent x 100 of a slider position.
  static int ZoomOfPosition(int position) { return 50 + position; }
  // trunc(100^(zoom / 100)) for the slider's position.
  int ShownPercent() const;
  QString LabelText() const;

  CDarkSliderCtrl* Slider() const { return slider_; }
  CBmpButton* Button(UINT command) const;
  // Runs the update rules of the buttons, as on idle.
  void UpdateControls();

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void LayoutControls();
  void OnSliderMoved();

  QWidget* frame_;
  std::function<bool()> hasMarkers_;
  HWND view_ = nullptr;
  std::array<CBmpButton*, 4> buttons_{};
  CDarkSliderCtrl* slider_ = nullptr;
  QRect labelRect_;
  platform::ui::DpiScale scale_{1.0f, 1.0f};
};
