#include "YolFileBrowser/presetpanel/CDropTargetButton.h"

#include <QPainter>

#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "YolFileBrowser/shellbase/BitmapResources.h"
#include "YolFileBrowser/shellbase/PictureButtonSize.h"
#include "platform/ui/MessageBridge.h"

CDropTargetButton::CDropTargetButton(UINT controlId, QWidget* parent) : QAbstractButton(parent), controlId_(controlId) {
  setAttribute(Qt::WA_Hover);
  // The button is both host and notify window, so its own drops come back to OnMessage.
  dropTarget_.Register(this, this);
}

BOOL CDropTargetButton::LoadBitmaps(UINT normal, UINT hover, UINT pushed, UINT, UINT disabled) {
  scale_ = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  hover_ = LoadBitmapResource(hover);
  // Only the hover picture decides success. A missing disabled or pushed picture is tolerated
  // because ChoosePicture falls back to the resting one.
  if (hover_.isNull()) return FALSE;
  loaded_ = true;
  normal_ = LoadBitmapResource(normal);
  pushed_ = LoadBitmapResource(pushed);
  disabled_ = LoadBitmapResource(disabled);
  setFixedSize(HalvedPictureSize(normal_.size(), scale_));
  return TRUE;
}

CDropTargetButton::Picture CDropTargetButton::ChoosePicture(bool disabled, bool pushed, bool hovering) const {
  if (!loaded_) return Picture::None;
  const Picture resting = disabled && !disabled_.isNull() ? Picture::Disabled : Picture::Normal;
  if (!hovering && !pushed) return resting;
  if (!pushed) return Picture::Hover;
  // Pushed outranks hover even without a picture of its own: an enabled button that is pushed and
  // hovered then shows Normal, not Hover.
  return pushed_.isNull() ? resting : Picture::Pushed;
}

const QPixmap* CDropTargetButton::PictureOf(Picture picture) const {
  switch (picture) {
    case Picture::Normal:
      return &normal_;
    case Picture::Hover:
      return &hover_;
    case Picture::Pushed:
      return &pushed_;
    case Picture::Disabled:
      return &disabled_;
    case Picture::None:
      break;
  }
  return nullptr;
}

void CDropTargetButton::paintEvent(QPaintEvent*) {
  const QPixmap* picture = PictureOf(ChoosePicture(!isEnabled(), isDown(), hovering_));
  if (!picture || picture->isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), *picture);
}

void CDropTargetButton::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void CDropTargetButton::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

LRESULT CDropTargetButton::OnMessage(UINT message, WPARAM, LPARAM) {
  // The command has the form of a standard button click, with the id and BN_CLICKED in wParam and
  // the handle in lParam. Without a parent the drop has no effect.
  if (message == WM_CLIPS_DROPPED_ON_BUTTON && parentWidget())
    platform::ui::PostMessage(platform::ui::HandleOf(parentWidget()), WM_COMMAND,
                              MakeCommandWParam(controlId_, BN_CLICKED),
                              reinterpret_cast<LPARAM>(platform::ui::HandleOf(this)));
  return 0;
}
