#include "YolFileBrowser/dialogs/CDlgAbout.h"

#include <QPushButton>

#include "common/ui/ScaledUiFont.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

constexpr int kFontPoints = 9;

}  // namespace

CDlgAbout::CDlgAbout(IYolProductBrowserSetting* product, QWidget* parent)
    : QDialog(parent), content_(LoadSplashContent(product)) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(QStringLiteral("About"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  ok->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: #434343; border: 1px solid white; "
                     "padding: 2px 12px; }"));
  // The button needs its final size before LayOutSplash, which takes that size to place it.
  ok->adjustSize();
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  GetDpiScale(platform::ui::HandleOf(this), scaleX, scaleY);
  // The size is cut to a whole number: at a scale of 1.5, 9 becomes 13.
  CreateScaledUIFont(platform::ui::HandleOf(this), font_, static_cast<int>(kFontPoints * scaleX), 400);
  layout_ = LayOutSplash(content_, font_, scaleX, scaleY, ok->size());
  ok->move(layout_.buttonTopLeft);
  setFixedSize(layout_.client);
  connect(ok, &QPushButton::clicked, this, &CDlgAbout::accept);
}

int CDlgAbout::DoModal() {
  // Any result other than Accepted, such as closing the window, is reported as IDCANCEL.
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgAbout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintSplash(painter, content_, layout_, font_, size());
}
