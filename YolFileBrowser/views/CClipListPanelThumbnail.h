#pragma once
// The thumbnail size popup: a slider from 25 to 100 % that writes the
// browser's thumbnail size on every move and tells the active clip view to
// lay itself out again. It ends with its close button or when the user
// clicks elsewhere, and deletes itself then. UI thread only.

#include <QSlider>
#include <QWidget>
#include <functional>
#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "platform/ui/Handle.h"

class CBmpButton;

class CClipListPanelThumbnail : public QWidget {
 public:
  // activeView gives the window of the clip view that is shown at the moment.
  CClipListPanelThumbnail(std::shared_ptr<CBrowserSetting> settings, std::function<HWND()> activeView,
                          QWidget* parent = nullptr);

  // Opens the popup just below and right of the button's top-left corner.
  void ShowAt(const QWidget& button);

  QSlider* Slider() const { return slider_; }
  CBmpButton* CloseButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnSizeChanged(int percent);

  std::shared_ptr<CBrowserSetting> settings_;
  std::function<HWND()> activeView_;
  QSlider* slider_;
  CBmpButton* close_;
};
