/*
 * Draws a button from up to four pictures and scales the button to the normal one. Either loader
 * fills the pictures and fixes the size, and painting then asks ChoosePicture which to show from
 * the enabled, down and hover states. A mouse move sets the hover flag and starts a timer, and the
 * timer message handled in OnMessage clears it. Both changes of the flag call update, since the
 * picture may differ.
 */
#include "YolFileBrowser/shellbase/CBmpButton.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "YolFileBrowser/shellbase/BitmapResources.h"
#include "YolFileBrowser/shellbase/PictureButtonSize.h"
#include "platform/ui/Timers.h"

namespace {

QPixmap LoadPictureFile(const wchar_t* path) {
  if (!path || !*path) return {};
  return QPixmap(QString::fromStdWString(path));
}

}  // namespace

CBmpButton::CBmpButton(QWidget* parent) : QAbstractButton(parent), cursor_([] { return QCursor::pos(); }) {
  // Without tracking, Qt sends move events only while a mouse button is held, and hover would not
  // start on a plain move.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

BOOL CBmpButton::LoadBitmaps(UINT normal, UINT pushed, UINT hover, UINT disabled) {
  scale_ = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  const struct {
    UINT id;
    QPixmap* picture;
  } wanted[] = {{normal, &normal_}, {pushed, &pushed_}, {hover, &hover_}, {disabled, &disabled_}};
  for (const auto& [id, picture] : wanted) {
    // A zero id skips that picture, but the normal one is requested whatever its id, because the
    // button's size comes from it.
    if (id == 0 && picture != &normal_) continue;
    QPixmap loaded = LoadBitmapResource(id);
    if (loaded.isNull()) return FALSE;
    *picture = std::move(loaded);
  }
  setFixedSize(HalvedPictureSize(normal_.size(), scale_));
  return TRUE;
}

BOOL CBmpButton::LoadBitmapsFromFiles(const wchar_t* normal, const wchar_t* pushed, const wchar_t* hover,
                                      const wchar_t* disabled) {
  scale_ = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  QPixmap loaded = LoadPictureFile(normal);
  if (loaded.isNull()) return FALSE;
  // Stored only after the null check, so a failed load leaves the earlier pictures and size in
  // place.
  normal_ = std::move(loaded);
  pushed_ = LoadPictureFile(pushed);
  hover_ = LoadPictureFile(hover);
  disabled_ = LoadPictureFile(disabled);
  setFixedSize(FullPictureSize(normal_.size(), scale_));
  return TRUE;
}

CBmpButton::Picture CBmpButton::ChoosePicture(bool disabled, bool pushed, bool hovering) const {
  if (disabled && !disabled_.isNull()) return Picture::Disabled;
  if (pushed && !pushed_.isNull()) return Picture::Pushed;
  if (hovering && !hover_.isNull()) return Picture::Hover;
  return Picture::Normal;
}

const QPixmap& CBmpButton::PictureOf(Picture picture) const {
  switch (picture) {
    case Picture::Pushed:
      return pushed_;
    case Picture::Hover:
      return hover_;
    case Picture::Disabled:
      return disabled_;
    case Picture::Normal:
      break;
  }
  return normal_;
}

void CBmpButton::paintEvent(QPaintEvent*) {
  // isDown() is Qt's own pressed state, so no press flag is kept here.
  const QPixmap& picture = PictureOf(ChoosePicture(!isEnabled(), isDown(), hovering_));
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!picture.isNull()) painter.drawPixmap(rect(), picture);
}

void CBmpButton::mouseMoveEvent(QMouseEvent* event) {
  // Only the first move of a hover starts the timer; later moves find the flag set.
  if (!hovering_) {
    hovering_ = true;
    platform::ui::SetTimer(platform::ui::HandleOf(this), kHoverTimer, kHoverCheckMs);
    update();
  }
  QAbstractButton::mouseMoveEvent(event);
}

LRESULT CBmpButton::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_TIMER || wParam != kHoverTimer) return 0;
  // The cursor source gives global coordinates, so the button's rectangle is moved to the screen
  // before the two are compared.
  const QRect screenRect(mapToGlobal(QPoint(0, 0)), size());
  if (!screenRect.contains(cursor_())) {
    platform::ui::KillTimer(platform::ui::HandleOf(this), kHoverTimer);
    hovering_ = false;
    update();
  }
  return 0;
}
