/*
 * Filters clips by the favourites mark and draws the star beside its check box. The box holds what
 * the user sees and checked_ holds the condition in force. ApplyControls and SaveCondition copy
 * the box to checked_, LoadCondition and ClearCondition set both, and FilterClips reads checked_
 * alone, so a click has no effect on the filter until it is applied. The star is painted by the
 * item itself, in the place the layout gives the picture label.
 */
#include "YolFileBrowser/finder/CFinderSpecialLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/finder/FinderMessages.h"

// Even k are tips and odd k are notches, 36 degrees apart, starting at -90 because y grows
// downwards. In a 10 by 10 square at the origin the centre is (5, 5) and the radii are 5 and 2.
// For k = 2 the angle is -18 degrees, the offsets 4.76 and -1.55 become 5.26 and -2.05, and the
// corner is (10, 2).
std::array<QPoint, 10> StarCorners(int left, int top, int right, int bottom) {
  const int width = right - left;
  const int centreX = (left + right) / 2, centreY = (top + bottom) / 2;
  const int outer = width / 2, inner = width / 4;
  // Each offset moves half a pixel away from zero before it is truncated.
  auto away = [](double value) { return value > 0 ? value + 0.5 : value - 0.5; };
  std::array<QPoint, 10> corners;
  for (int k = 0; k < 10; ++k) {
    const double angle = (-90.0 + 36.0 * k) * std::numbers::pi / 180.0;
    const double radius = (k % 2 == 0) ? outer : inner;
    corners[static_cast<std::size_t>(k)] = QPoint(static_cast<int>(centreX + away(radius * std::cos(angle))),
                                                  static_cast<int>(centreY + away(radius * std::sin(angle))));
  }
  return corners;
}

CFinderSpecialLabel::CFinderSpecialLabel(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context)
    : CFinderItemView(parent, std::move(caption), viewId, kFinderFavouritesCondition, "favourites", std::move(context),
                      130, 22),
      checkBox_(new QCheckBox(QStringLiteral("Favorites"), this)),
      picture_(new QLabel(this)) {
  checkBox_->setObjectName(QStringLiteral("1012"));
  picture_->setObjectName(QStringLiteral("1017"));
  // The 12 pixels are the layout's upper and lower margins of 6 each.
  const int side = height() - 12;
  picture_->setFixedSize(side, side);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(picture_);
  layout->addWidget(checkBox_, 1);
}

HRESULT CFinderSpecialLabel::FilterClips(FinderClipList& clips) {
  FilterByFavourite(clips, checked_ != 0);
  return S_OK;
}

HRESULT CFinderSpecialLabel::ApplyControls() {
  checked_ = checkBox_->isChecked() ? 1 : 0;
  return S_OK;
}

HRESULT CFinderSpecialLabel::ClearCondition() {
  checked_ = 0;
  checkBox_->setChecked(false);
  return S_OK;
}

HRESULT CFinderSpecialLabel::SaveCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  ApplyControls();
  // An unchecked box is recorded too, as 0, so loading that record clears the box again.
  AppendOwnRecord(list, EncodeFinderInt(checked_));
  return S_OK;
}

HRESULT CFinderSpecialLabel::LoadCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  const auto record = FindOwnRecord(list, kFinderIntConditionLength);
  if (!record) return S_OK;
  // The dereference relies on the minimum length passed to FindOwnRecord. Any non-zero value is
  // stored as 1.
  checked_ = *DecodeFinderInt(*record) != 0 ? 1 : 0;
  checkBox_->setChecked(checked_ != 0);
  return S_OK;
}

LRESULT CFinderSpecialLabel::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == kFinderLabelsChangedMessage) update();
  return 0;
}

void CFinderSpecialLabel::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The picture control only keeps the star's place.
  const QRect place = picture_->geometry();
  // QRect::right() is left + width - 1, so the far edges are computed from the size instead.
  const auto corners =
      StarCorners(place.left(), place.top(), place.left() + place.width(), place.top() + place.height());
  QPainter painter(this);
  painter.setPen(QPen(QColor(105, 105, 105), 1));
  painter.setBrush(QColor(255, 255, 0));
  painter.drawPolygon(corners.data(), static_cast<int>(corners.size()));
}
