#include "YolFileBrowser/presetpanel/CLogoButton.h"

#include <QPainter>

#include "YolFileBrowser/shellbase/PictureButtonSize.h"
#include "platform/win/Module.h"

namespace {

const QColor kPanelBackground(67, 67, 67);

}  // namespace

CLogoButton::CLogoButton(QWidget* parent) : QAbstractButton(parent) {
  // Qt does not erase the background of an opaque widget, so paintEvent has to fill the whole
  // rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  scale_ = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
}

HRESULT CLogoButton::LoadLogo() { return LoadLogoFrom(platform::ProgramFolder()); }

HRESULT CLogoButton::LoadLogoFrom(const std::filesystem::path& folder) {
  QImage logo;
  if (!logo.load(QString::fromStdString((folder / "logo.png").string()))) return E_FAIL;
  // Loading into a local image first means a failed load keeps the earlier logo and size.
  logo_ = std::move(logo);
  setFixedSize(HalvedPictureSize(logo_.size(), scale_));
  return S_OK;
}

void CLogoButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kPanelBackground);
  if (logo_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(QPoint(0, 0), HalvedPictureSize(logo_.size(), scale_)), logo_);
}
