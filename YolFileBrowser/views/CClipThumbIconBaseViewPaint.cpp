// The painting the tile views share: the marks of a tile's band, the badges,
// the waiting text, the selection band and the empty-list message.

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/views/CClipThumbIconBaseView.h"
#include "common/ui/ScaledUiFont.h"

namespace {

// Frames the label boxes wherever DrawClipMarks does not choose black.
constexpr QRgb kBoxGrey = 0xFFC0C0C0;

// A COLORREF keeps red in its lowest byte, the reverse of QRgb, so the bytes are picked apart
// here: 0x000000FF gives pure red.
QColor ColorOf(COLORREF color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// The pale form of a label colour: each component plus 0xC0, at most 0xFF.
QColor Pale(QColor colour) {
  // A component of 0x20 becomes 0xE0, and from 0x3F up the sum reaches the cap. Black turns light
  // grey, and pure red becomes (0xFF, 0xC0, 0xC0).
  return QColor(std::min(colour.red() + 0xC0, 0xFF), std::min(colour.green() + 0xC0, 0xFF),
                std::min(colour.blue() + 0xC0, 0xFF));
}

// The triangle's corners are fractions of the size, so it keeps its shape when the mark grows: at
// 20 they are (4, 2), (17, 10) and (4, 18).
QImage PlayMark(int size) {
  QImage mark(size, size, QImage::Format_ARGB32);
  mark.fill(Qt::transparent);
  QPainter painter(&mark);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
  painter.setPen(Qt::NoPen);
  painter.drawPolygon(
      QPolygon({QPoint(size / 5, size / 8), QPoint(size - size / 6, size / 2), QPoint(size / 5, size - size / 8)}));
  return mark;
}

// A still-image clip's icon: one picture, or a stack of them.
QImage PictureIcon(int size, bool stack) {
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
  painter.setBrush(QColor(0x50, 0x80, 0xB0));
  const int inset = size / 5;
  if (stack) painter.drawRect(inset, 0, size - inset - 1, size - inset - 1);
  // The extra 1 is taken off because drawRect's outline reaches one pixel past the given width and
  // height. At size 20 a stack is two 15 by 15 squares, the back one at (4, 0) and this one at (0,
  // 4); a single picture is 19 by 14 at (0, 2).
  painter.drawRect(0, stack ? inset : size / 8, size - (stack ? inset : 0) - 1, size - (stack ? inset : size / 4) - 1);
  return icon;
}

}  // namespace

QRect CClipThumbIconBaseView::Scaled(QRect rect, float x, float y) const {
  // The growth applies to each side and is cut to whole pixels: 5 at scale 1.5 gives 7, so the
  // rectangle becomes 14 wider.
  const int dx = static_cast<int>(x * scaleX_);
  const int dy = static_cast<int>(y * scaleY_);
  return rect.adjusted(-dx, -dy, dx, dy);
}

void CClipThumbIconBaseView::EnsureTextFont() {
  if (textFont_.family().isEmpty()) CreateScaledUIFont(GetWnd(), textFont_, static_cast<int>(10 * scaleX_), 400);
}

void CClipThumbIconBaseView::CreateBadgePainter() {
  badges_ = std::make_unique<CClipBadgePainter>(settings_, scaleX_, scaleY_);
}

void CClipThumbIconBaseView::DrawClipMarks(QPainter& painter, IYolClipInfo& clip, const ClipMarkRects& marks,
                                           bool blackFrames) {
  const auto info = platform::QueryAs<IYolClipAdditionalInfo>(&clip);
  // A clip that does not offer the additional info gets no marks at all, not even the play mark.
  if (!info) return;
  // The highlight is kept in document coordinates and the marks are given in client ones, so the
  // scroll position comes off before they are compared. Scrolled by 300, a highlight at y 340
  // matches a mark at y 40. The match must be exact, so hovering and painting have to compute the
  // marks alike.
  const QRect hot = highlight.translated(0, -verticalScrollBar()->value());
  const auto enlarged = [&](QRect rect) { return rect == hot ? Scaled(rect, 2, 2) : rect; };
  const QRect type = enlarged(marks.play);
  if (clip.GetClipType() & kClipTypeStillImage)
    painter.drawImage(type, PictureIcon(type.width(), clip.GetChapterCount() > 1));
  else
    painter.drawImage(type, PlayMark(type.width()));
  const QRect star = enlarged(marks.star);
  painter.setPen(Qt::NoPen);
  painter.setBrush((info->GetSpecialLabel() & kFavoriteBit) ? QColor(0xFF, 0xC8, 0x00) : QColor(0x60, 0x60, 0x60));
  painter.drawEllipse(star);
  const int inX = static_cast<int>(scaleX_);
  const int inY = static_cast<int>(scaleY_);
  const DWORD label = info->GetLabel();
  for (int box = 0; box < CBrowserSetting::kLabelCount; ++box) {
    const QRect square = enlarged(marks.labels[static_cast<size_t>(box)]);
    const QColor colour = settings_ ? ColorOf(settings_->GetLabelColor(box)) : QColor(Qt::red);
    // Labels are stored from the top bit down: box 0 tests 0x80000000 and box 4 tests 0x08000000.
    // Each box is tested by itself, so several can show as set.
    const bool set = label & (0x80000000u >> box);
    painter.fillRect(square, set && blackFrames ? QColor(Qt::black) : QColor::fromRgba(kBoxGrey));
    // The frame is what remains of the first fill once the inside, one scaled pixel smaller on
    // each side, is painted over it.
    painter.fillRect(square.adjusted(inX, inY, -inX, -inY), set ? colour : Pale(colour));
  }
  const QRect none = enlarged(marks.labels[CBrowserSetting::kLabelCount]);
  painter.fillRect(none, blackFrames ? QColor(Qt::black) : QColor::fromRgba(kBoxGrey));
  const QRect inner = none.adjusted(inX, inY, -inX, -inY);
  painter.fillRect(inner, Qt::white);
  painter.setPen(QPen(Qt::red, std::max(1, inY)));
  painter.drawLine(inner.topLeft(), inner.bottomRight());
  painter.drawLine(inner.topRight(), inner.bottomLeft());
}

void CClipThumbIconBaseView::DrawBadges(QPainter& painter, QPoint origin, IYolClipInfo& clip) {
  if (!settings_) return;
  if (!badges_) CreateBadgePainter();
  // A setting outside the range is pulled to its nearer end, so 10 is drawn as 25.
  const int percent = std::clamp(settings_->GetThumbnailSizePercentage(), 25, 100);
  int slot = 0;
  if (settings_->GetDisplayClipIconBadge()) {
    badges_->Draw3DBadge(painter, origin, clip, percent, slot);
    badges_->DrawMultiChannelBadge(painter, origin, clip, percent, slot);
  }
  if (settings_->GetDisplayNewIconBadge()) badges_->DrawNewBadge(painter, origin, clip, percent);
  // The flag badge has no display switch here; it is asked for whenever there are settings.
  badges_->DrawFlagBadge(painter, origin, clip, percent);
}

void CClipThumbIconBaseView::DrawWaiting(QPainter& painter, const QRect& rect, INT index) {
  painter.setFont(textFont_);
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  const QString text =
      index == progressIndex ? QStringLiteral("%1%").arg(progressPercent) : QStringLiteral("Waiting...");
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
  PrioritizeClip(index);
}

void CClipThumbIconBaseView::DrawSelectionBand(QPainter& painter) {
  if (!band_ || !pressed_) return;
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  // The press point holds a document y, so its corner moves with the content while scrolling:
  // pressed at 500 and scrolled by 350, it is drawn at 150. The other corner is the cursor's
  // position at paint time, and normalized() allows dragging up or left.
  const QPoint press(pressPoint_.x(), pressPoint_.y() - verticalScrollBar()->value());
  painter.drawRect(QRect(press, viewport()->mapFromGlobal(QCursor::pos())).normalized());
}

std::wstring CClipThumbIconBaseView::EmptyMessage() const {
  if (!doc_ || doc_->GetSearchFolderCount() == 0) return L"There are no clips to show";
  const auto& missing = doc_->GetMissingFolders();
  // Folders are reported missing only when all of them are; with one of three still present the
  // later messages apply.
  if (!missing.empty() && static_cast<INT>(missing.size()) >= doc_->GetSearchFolderCount()) {
    const bool network = std::any_of(missing.begin(), missing.end(), [](const std::wstring& folder) {
      // Two equal slashes of either kind at the start mark a network path. One such folder is
      // enough for the network message, even if the others are local.
      return folder.size() >= 2 && (folder[0] == L'/' || folder[0] == L'\\') && folder[1] == folder[0];
    });
    return network ? L"The search folder does not exist.Please check the network connection."
                   : L"The search folder does not exist.";
  }
  // Clips exist but the filter hides them all, so this is tested before checkRunning: a running
  // check would not explain the empty view.
  if (doc_->unfilteredClipCount != 0) return L"There are no clips to show";
  return doc_->checkRunning ? L"Analyzing the clip" : L"There are no clips to show";
}

void CClipThumbIconBaseView::DrawEmptyMessage(QPainter& painter, const QRect& client) {
  painter.setFont(textFont_);
  painter.setPen(Qt::white);
  painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdWString(EmptyMessage()));
}
