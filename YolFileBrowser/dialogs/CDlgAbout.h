#pragma once
// The About box: the splash composition with an OK button.

#include <QDialog>

#include "YolFileBrowser/dialogs/SplashContent.h"

class QPushButton;

class CDlgAbout final : public QDialog {
 public:
  explicit CDlgAbout(IYolProductBrowserSetting* product, QWidget* parent = nullptr);

  int DoModal();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SplashContent content_;
  QFont font_;
  SplashLayout layout_;
};
