/*
 * Common base of the annotation palettes: a frameless window that paints its buttons into a bitmap
 * and finds the button under the mouse. Create measures the scale and lets the derived class load
 * its buttons and make the bitmap; ShowAt and clicks then go through Redraw, which has DrawButtons
 * paint and place the buttons. HitIn works on the rectangles set by that drawing.
 */
#include "JovFilePlayer/preview/annotation/CAnnoToolWnd.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/PngResource.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ipp/Ippi.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr int kDefaultPictureSide = 88;

// The picture centred in the cell at half its size times the scale.
void DrawCentred(QPainter& painter, const QImage& image, const QRect& cell, AnnoScale scale) {
  // Pictures are shown at half size at scale 1, so an 88-pixel picture takes 44 pixels there and
  // 66 at scale 1.5.
  const QSizeF size(static_cast<double>(image.width()) * scale.x * 0.5,
                    static_cast<double>(image.height()) * scale.y * 0.5);
  const QPointF centre = QRectF(cell).center();
  painter.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), image);
}

QRect ToQRect(const RECT& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

}  // namespace

CAnnoToolWnd::CAnnoToolWnd(IJovPlayerSetting* settings, HWND owner)
    : QWidget(platform::ui::WidgetOf(owner), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      settings_(settings),
      owner_(owner) {
  // The background is half transparent, which needs a translucent window. Showing it does not
  // activate it, so the owner's window stays active.
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

CAnnoToolWnd::~CAnnoToolWnd() = default;

// Kept out of the constructor because OnCreate is virtual and would not reach the derived class
// from there. The scale comes first, as buttons and cell size depend on it.
void CAnnoToolWnd::Create() {
  GetDpiScale(platform::ui::HandleOf(this), scale_.x, scale_.y);
  OnCreate();
  created_ = true;
}

void CAnnoToolWnd::ShowAt(int x, int y) { Redraw(QPoint(x, y)); }

void CAnnoToolWnd::Redraw(std::optional<QPoint> point) {
  // Without a bitmap, as before Create, there is nothing to draw or size the window by.
  if (bitmap_.isNull()) return;
  DrawButtons(bitmap_);
  if (point) move(*point);
  resize(bitmap_.size());
  update();
}

void CAnnoToolWnd::GetScale(float& scaleX, float& scaleY) const {
  scaleX = scale_.x;
  scaleY = scale_.y;
}

// All cells take their size from slot 0, or from the default side if that slot has no button or no
// picture.
QSize CAnnoToolWnd::CellSize() const {
  const CAnnoButton* first = buttons_[0].get();
  const bool pictured = first && first->Image();
  const int w = pictured ? first->Image()->width() : kDefaultPictureSide;
  const int h = pictured ? first->Image()->height() : kDefaultPictureSide;
  return QSize(static_cast<int>(static_cast<float>(w) * scale_.x * 0.5f),
               static_cast<int>(static_cast<float>(h) * scale_.y * 0.5f));
}

void CAnnoToolWnd::LoadButtons(bool (*wanted)(int slot)) {
  // A picture that cannot be loaded leaves its part blank.
  (void)LoadPngResourceAsImage(nullptr, kAnnoSelectionImage, selectionImage_);
  const auto& table = AnnoButtonTable();
  // Unwanted slots are set to null rather than left out, so an index means the same button in
  // buttons_ and in the table.
  for (std::size_t i = 0; i < table.size(); ++i)
    buttons_[i] = wanted(static_cast<int>(i))
                      ? std::make_shared<CAnnoButton>(table[i].value, table[i].resourceId, scale_)
                      : nullptr;
}

// The new image's pixels are not initialised; FillBackground has to write them before anything is
// blended on top.
void CAnnoToolWnd::MakeBitmap(QSize size) { bitmap_ = QImage(size, QImage::Format_ARGB32_Premultiplied); }

void CAnnoToolWnd::FillBackground(QImage& bitmap) const {
  // Black at about half opacity. With the colour bytes at zero the value is also valid in the
  // premultiplied format.
  const Ipp8u halfBlack[4] = {0, 0, 0, 0x80};
  ippiSet_8u_C4R(halfBlack, bitmap.bits(), static_cast<int>(bitmap.bytesPerLine()), {bitmap.width(), bitmap.height()});
}

void CAnnoToolWnd::DrawColumn(QImage& bitmap, int firstSlot, int endSlot, int x) {
  const QSize cell = CellSize();
  QPainter painter(&bitmap);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const auto& table = AnnoButtonTable();
  int y = 0;
  for (int i = firstSlot; i < endSlot; ++i) {
    CAnnoButton* button = buttons_[static_cast<std::size_t>(i)].get();
    // A missing button takes no row, so the buttons below it move up without a gap.
    if (!button) continue;
    const RECT rect{x, y, x + cell.width(), y + cell.height()};
    button->SetRect(rect);
    // The selection picture goes under the button's own, which would otherwise be covered.
    if (IsChosen(table[static_cast<std::size_t>(i)]) && selectionImage_)
      DrawCentred(painter, *selectionImage_, ToQRect(rect), scale_);
    if (button->Image()) DrawCentred(painter, *button->Image(), ToQRect(rect), button->Scale());
    y += cell.height();
  }
}

bool CAnnoToolWnd::IsChosen(const AnnoButtonSlot& slot) const {
  switch (slot.group) {
    case AnnoButtonGroup::kTool:
      return slot.value == tool_;
    case AnnoButtonGroup::kColour:
      return slot.value == colour_;
    case AnnoButtonGroup::kThickness:
      return slot.value == thickness_;
    case AnnoButtonGroup::kAutoErase:
      return autoErase_ != 0;
    case AnnoButtonGroup::kHighlight:
      return highlight_ != 0;
    case AnnoButtonGroup::kSemiTransparent:
      return semiTransparent_ != 0;
    default:
      return false;
  }
}

const CAnnoButton* CAnnoToolWnd::HitIn(AnnoButtonGroup group, QPoint point) const {
  const auto& table = AnnoButtonTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const CAnnoButton* button = buttons_[i].get();
    if (!button || table[i].group != group) continue;
    const RECT& rect = button->Rect();
    // Right and bottom edges are excluded, so neighbouring cells do not overlap: with 44-pixel
    // cells, y = 44 belongs to the second row.
    if (point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top && point.y() < rect.bottom)
      return button;
  }
  return nullptr;
}

// Returns the resource id of the button's picture, which TooltipTextOf maps to a string, or -1
// outside the buttons.
int CAnnoToolWnd::ToolHitTest(QPoint point) const {
  for (const auto& group : {AnnoButtonGroup::kTool, AnnoButtonGroup::kAutoErase, AnnoButtonGroup::kUndo,
                            AnnoButtonGroup::kRedo, AnnoButtonGroup::kClearAll, AnnoButtonGroup::kHighlight,
                            AnnoButtonGroup::kColour, AnnoButtonGroup::kSemiTransparent, AnnoButtonGroup::kThickness})
    if (const CAnnoButton* button = HitIn(group, point)) return static_cast<int>(button->ResourceId());
  return -1;
}

// The reference is to a member that the next call overwrites. An id without a tooltip gives an
// empty text.
const std::wstring& CAnnoToolWnd::TooltipTextOf(int resourceId) {
  const UINT stringId = resourceId < 0 ? 0 : AnnoTooltipStringOf(static_cast<UINT>(resourceId));
  tooltipText_ = stringId ? LoadPlayerString(stringId) : std::wstring();
  return tooltipText_;
}

void CAnnoToolWnd::Post(UINT message) const { platform::ui::PostMessage(owner_, message, 0, 0); }

// Choosing a colour, transparency or thickness while erasing goes back to the last drawing tool.
// The selection tool stays, so the choice can still be applied to selected objects.
void CAnnoToolWnd::LeaveEraser() {
  if (tool_ == kAnnoToolEraser) tool_ = lastDrawingTool_.load();
}

void CAnnoToolWnd::mousePressEvent(QMouseEvent* event) {
  // Only a click that hit a button repaints the palette; the base class gets the event either way.
  if (event->button() == Qt::LeftButton && OnClick(event->position().toPoint())) Redraw();
  QWidget::mousePressEvent(event);
}

void CAnnoToolWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Source mode replaces the window's pixels together with their alpha; blending would mix the
  // half-transparent bitmap with what was there.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, bitmap_);
}

bool CAnnoToolWnd::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int id = ToolHitTest(help->pos());
    const std::wstring& text = TooltipTextOf(id);
    // Between buttons, a tooltip still on show from the last button is taken down.
    if (text.empty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), QString::fromStdWString(text), this);
    }
    return true;
  }
  return QWidget::event(event);
}
