#pragma once
// Dialog 100, "About": the product picture with the version line and the
// legal line below it in white on dark grey, and OK in the bottom-right
// corner; laid out for the screen's scale by the rules the browser's About
// box follows, with the double-resolution picture above 100 %. UI thread
// only.

#include <QDialog>
#include <QFont>

#include "JovFilePlayer/dialogs/about/AboutContent.h"
#include "common/ui/SplashLayout.h"

class CDlgAbout final : public QDialog {
 public:
  static constexpr int kDialogId = 100;

  CDlgAbout(AboutContent content, QWidget* parent);

  int DoModal();
  const SplashLayout& Layout() const { return layout_; }
  const QFont& TextFont() const { return font_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AboutContent content_;
  QFont font_;
  SplashLayout layout_;
};
