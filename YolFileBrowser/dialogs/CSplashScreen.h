#pragma once
// The window shown while the main frame is made: the product picture with
// its version and legal rows. It stays at least two seconds and goes as soon
// as the frame has asked it to close after that. At most one exists; show
// and close are for the UI thread.

#include <QWidget>
#include <functional>

#include "YolFileBrowser/dialogs/SplashContent.h"

// Starts the two-second wait and calls back when it has passed; tests hand
// in their own clock.
using SplashMinimumTimer = std::function<void(std::function<void()> elapsed)>;

void ShowSplashScreen(IYolProductBrowserSetting* product, SplashMinimumTimer timer = {});
void CloseSplashScreen();
// The splash window, or null.
QWidget* CurrentSplashScreen();

class CSplashScreen final : public QWidget {
 public:
  explicit CSplashScreen(IYolProductBrowserSetting* product);

  void RequestClose();
  void OnMinimumTimeElapsed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void CloseWhenBothHold();

  SplashContent content_;
  QFont font_;
  SplashLayout layout_;
  bool closeRequested_ = false;
  bool minimumElapsed_ = false;
};
