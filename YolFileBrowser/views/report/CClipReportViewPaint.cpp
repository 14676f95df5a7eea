// The report view's cells: the row colour, texts with their alignment, the
// label boxes, the favourite star, the thumbnail with its badges and the
// image cache; clicks on label boxes and the star; tooltips for cut-off
// texts and the thumbnail popup.

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/dialogs/CReportThumbnail.h"
#include "YolFileBrowser/views/ClipWordUpdate.h"
#include "YolFileBrowser/views/report/CClipReportView.h"
#include "YolFileBrowser/views/report/ReportCellGeometry.h"

using platform::QueryAs;

namespace {

// COLORREF keeps red in its lowest byte, so 0x000000FF becomes pure red and 0x00FF0000 pure blue.
QColor ColorOf(COLORREF color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// DrawCell treats a picture column that is neither label nor star as the thumbnail, so an id added
// here needs its own branch there.
bool IsPictureColumn(INT id) { return id == kColumnColorLabel || id == kColumnFavoriteLabel || id == kColumnThumbnail; }

// An empty path or an unreadable file gives a null image, which the callers test for.
QImage LoadImage(const std::wstring& path) { return path.empty() ? QImage() : QImage(QString::fromStdWString(path)); }

}  // namespace

// Must keep the same side margin as PaintCell, because clicks and tooltips are measured against
// this rectangle. At a scale of 1.5 the margin is 6 pixels on each side.
QRect CClipReportView::ContentRect(const QModelIndex& index) const {
  const int margin = static_cast<int>(4.0f * scaleX_);
  return visualRect(index).adjusted(margin, 0, -margin, 0);
}

void CClipReportView::PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
  // A row that maps to nothing is painted as plain background, without the alternating colours.
  const std::optional<ReportRow> mapped = MapRow(index.row());
  if (!mapped) {
    painter.fillRect(option.rect, QColor::fromRgb(kReportBackground));
    return;
  }
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  painter.fillRect(option.rect, RowColour(selected, hasFocus(), index.row()));
  if (mapped->groupHeader) {
    PaintGroupHeader(painter, option.rect, index.column(), mapped->clip);
    return;
  }
  const int margin = static_cast<int>(4.0f * scaleX_);
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(mapped->clip)].Get();
  painter.save();
  // Badges are placed beside the thumbnail without regard to the column's width; the clip keeps
  // them out of the neighbouring cell.
  painter.setClipRect(option.rect);
  DrawCell(painter, model_->ColumnId(index.column()), mapped->clip, clip, option.rect.adjusted(margin, 0, -margin, 0));
  painter.restore();
  // Drawn last, so that the cell's content cannot cover the frame.
  if (hasFocus() && index.row() == currentIndex().row()) DrawFocusEdges(painter, option.rect, index.column());
}

// Each cell draws the top and bottom edge. The left and right ends depend on the visual position,
// not the list column, so the frame stays closed when columns are reordered.
void CClipReportView::DrawFocusEdges(QPainter& painter, const QRect& cell, int listColumn) {
  // The focus frame runs around the whole row: each cell draws its share.
  painter.save();
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.drawLine(cell.topLeft(), cell.topRight());
  painter.drawLine(cell.bottomLeft(), cell.bottomRight());
  const QHeaderView* header = horizontalHeader();
  const int position = header->visualIndex(listColumn);
  if (position == 0) painter.drawLine(cell.topLeft(), cell.bottomLeft());
  if (position == header->count() - 1) painter.drawLine(cell.topRight(), cell.bottomRight());
  painter.restore();
}

void CClipReportView::DrawCell(QPainter& painter, INT columnId, INT clipIndex, IYolClipInfo& clip,
                               const QRect& content) {
  // A column narrower than its two margins leaves no content area.
  if (content.width() <= 0) return;
  if (IsPictureColumn(columnId)) {
    // HitTestCellClick applies the same inset; change both together, or clicks will miss the boxes
    // as drawn.
    const int inset = static_cast<int>(2.0f * scaleY_);
    const QRect rect = content.adjusted(0, inset, 0, -inset);
    if (columnId == kColumnColorLabel)
      DrawLabelCell(painter, clip, rect);
    else if (columnId == kColumnFavoriteLabel)
      DrawFavoriteCell(painter, clip, rect);
    else
      DrawThumbnailCell(painter, clipIndex, clip, rect);
    return;
  }
  // An id without a default entry is drawn left-aligned.
  const ReportColumnDefault* column = FindReportColumnDefault(columnId);
  const bool right = column && column->kind == CellKind::TextRight;
  const QString text = QString::fromStdWString(doc_->FormatClipField(columnId, clip));
  painter.setFont(font());
  painter.setPen(Qt::black);
  // Text wider than the content is cut with an ellipsis; GetToolTipText compares against the same
  // width to decide whether the full text is offered as a tip.
  painter.drawText(content, Qt::AlignVCenter | Qt::TextSingleLine | (right ? Qt::AlignRight : Qt::AlignLeft),
                   painter.fontMetrics().elidedText(text, Qt::ElideRight, content.width()));
}

// Draws five label boxes and the clearing box. A clip that does not offer IYolClipAdditionalInfo
// leaves the cell empty.
void CClipReportView::DrawLabelCell(QPainter& painter, IYolClipInfo& clip, const QRect& rect) {
  const auto info = QueryAs<IYolClipAdditionalInfo>(&clip);
  if (!info) return;
  const DWORD labels = info->GetLabel();
  const std::array<QRect, 6> boxes = LabelBoxes(rect);
  for (int i = 0; i < CBrowserSetting::kLabelCount; ++i) {
    const QRect& box = boxes[static_cast<size_t>(i)];
    const QColor colour = settings_ ? ColorOf(settings_->GetLabelColor(i)) : QColor(Qt::gray);
    // Labels fill the word from the top bit down: i = 0 tests 0x80000000 and i = 4 tests
    // 0x08000000. ToggleLabelAt uses the same mapping.
    const bool set = (labels & (0x80000000u >> i)) != 0;
    // The whole box is filled with the frame colour first and the inside painted over it, so the
    // frame is what BoxInside leaves uncovered.
    painter.fillRect(box, set ? QColor(Qt::black) : QColor(192, 192, 192));
    painter.fillRect(BoxInside(box, scaleX_, scaleY_), set ? colour : PaledColour(colour));
  }
  // The clearing box looks the same whatever labels the clip has.
  const QRect& none = boxes[5];
  const QRect inside = BoxInside(none, scaleX_, scaleY_);
  painter.fillRect(none, Qt::black);
  painter.fillRect(inside, Qt::white);
  painter.save();
  // The width is kept at one or more where the scale truncates to 0.
  painter.setPen(QPen(QColor(255, 0, 0), std::max(1, static_cast<int>(scaleY_))));
  painter.drawLine(inside.topLeft(), inside.bottomRight());
  painter.drawLine(inside.topRight(), inside.bottomLeft());
  painter.restore();
}

void CClipReportView::DrawFavoriteCell(QPainter& painter, IYolClipInfo& clip, const QRect& rect) {
  const auto info = QueryAs<IYolClipAdditionalInfo>(&clip);
  if (!info) return;
  const bool favourite = (info->GetSpecialLabel() & kFavoriteBit) != 0;
  // The strip holds two stars of equal width: the left half is the set state, the right half the
  // clear one.
  const int half = starStrip_.width() / 2;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(StarBox(rect), starStrip_, QRect(favourite ? 0 : half, 0, half, starStrip_.height()));
  painter.restore();
}

// Tries the single picture first and falls back to the strip when its path or its file cannot be
// had. On success source receives the part of the returned image to draw; on a null return it is
// left untouched. With firstFrameOnly the image itself is cut down, for callers that show it
// whole.
QImage CClipReportView::LoadGeneratedThumbnail(IYolClipInfo& clip, bool firstFrameOnly, QRect* source) {
  std::wstring path;
  if (creator_ && SUCCEEDED(creator_->GetSingleThumbnailCopyPath(&clip, path))) {
    QImage single = LoadImage(path);
    if (!single.isNull()) {
      *source = single.rect();
      return single;
    }
  }
  if (creator_ && SUCCEEDED(creator_->GetMultipleThumbnailCopyPath(&clip, path))) {
    QImage strip = LoadImage(path);
    if (!strip.isNull()) {
      // The strip holds twelve frames side by side; the first stands for the clip.
      *source = QRect(0, 0, std::max(1, strip.width() / 12), strip.height());
      if (firstFrameOnly) {
        strip = strip.copy(*source);
        *source = strip.rect();
      }
      return strip;
    }
  }
  return {};
}

// Builds the tile that DrawThumbnailCell caches. It has exactly the size of box, which the cache
// check depends on, and is null when there is no picture to draw. A chapter still fills the whole
// box, while a generated picture goes into the rectangle FitThumbnail returns.
QImage CClipReportView::ComposeThumbnail(INT clipIndex, IYolClipInfo& clip, QSize box) {
  QImage picture;
  QRect source;
  QRect destination(QPoint(0, 0), box);
  LPCWSTR still = nullptr;
  // Once a chapter still is chosen there is no fallback: if it fails to load, the cell stays
  // without a picture.
  if (settings_ && settings_->GetClipThumbnailType() != 0 && clip.GetChapterCount() > 0) {
    clip.GetChapter(0, &still);
    picture = LoadImage(still ? still : L"");
    if (picture.isNull()) return {};
    source = picture.rect();
  } else {
    picture = LoadGeneratedThumbnail(clip, false, &source);
    if (picture.isNull()) {
      // Called only when the generated picture is missing, not for a chapter still that fails to
      // load.
      PrioritizeClip(clipIndex);
      return {};
    }
    destination = FitThumbnail(source.size(), destination);
  }
  QImage tile(box, QImage::Format_ARGB32_Premultiplied);
  // Areas outside the picture stay transparent, so one cached tile suits every row colour,
  // selected or not.
  tile.fill(Qt::transparent);
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The black fill remains visible as a thin frame around the picture drawn inside it.
  painter.fillRect(destination, Qt::black);
  painter.drawImage(BoxInside(destination, scaleX_, scaleY_), picture, source);
  return tile;
}

void CClipReportView::DrawThumbnailCell(QPainter& painter, INT clipIndex, IYolClipInfo& clip, const QRect& rect) {
  const QRect box = ThumbnailBox(rect);
  if (box.isEmpty()) return;
  // The cache keeps the picture as drawn, so a row height change draws it anew.
  const QImage* cached = cache_.Find(clipIndex);
  if (cached && cached->size() == box.size()) {
    painter.drawImage(box.topLeft(), *cached);
  } else {
    // The pointer belongs to the cache entry and must not be used after this.
    if (cached) cache_.Remove(clipIndex);
    QImage tile = ComposeThumbnail(clipIndex, clip, box.size());
    // A null tile is not cached, so the next paint tries again to load the picture.
    if (!tile.isNull()) {
      // Drawn before the tile is moved into the cache, which leaves the local image empty.
      painter.drawImage(box.topLeft(), tile);
      cache_.Add(clipIndex, std::move(tile), settings_ ? settings_->GetMaxClipThumbnailCacheCount() : 0);
    }
  }
  DrawBadges(painter, clip, box);
}

// Lines the badges up to the right of the thumbnail, scaled to its height. A 96 x 48 badge at
// height 24 becomes 48 wide, and the next one starts 48 plus the gap further right. A badge that
// is not drawn takes no space.
void CClipReportView::DrawBadges(QPainter& painter, IYolClipInfo& clip, const QRect& box) {
  const int gap = static_cast<int>(4.0f * scaleX_);
  int left = box.left() + box.width() + gap;
  const auto draw = [&](const QImage& badge) {
    const int width = badge.width() * box.height() / std::max(1, badge.height());
    painter.drawImage(QRect(left, box.top(), width, box.height()), badge);
    left += width + gap;
  };
  SYSTEMTIME recorded{};
  // The tests run in this order so that now is called only when it is set and the clip has
  // supplied a record date.
  if (settings_ && settings_->GetDisplayNewIconBadge() && now && SUCCEEDED(clip.GetRecordDate(&recorded)) &&
      IsRecentRecording(recorded, now(), settings_->GetDisplayNewIconBadgePeriod()))
    draw(newBadge_);
  if (clip.GetClipType() & kClipTypeAnalysed) draw(analysisBadge_);
}

// The clicked clip always comes first, because the toggles read the new state from it. The rest of
// the selection follows only when the clicked clip is part of it; a click on an unselected clip
// changes that clip alone.
ClipList CClipReportView::ClipsOfClick(INT clip) const {
  const auto clicked = (*doc_->clips)[static_cast<size_t>(clip)];
  ClipList clips = {clicked};
  if (doc_->selection.contains(clip))
    for (const auto& selected : doc_->GetSelectedClips())
      if (selected != clicked) clips.push_back(selected);
  return clips;
}

BOOL CClipReportView::HitTestCellClick(QPoint point) {
  // Without permission to change labels, neither the boxes nor the star react.
  if (!doc_ || !doc_->GetSelectionPermissions().labels) return FALSE;
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return FALSE;
  const std::optional<ReportRow> mapped = MapRow(index.row());
  if (!mapped || mapped->groupHeader) return FALSE;
  // Rebuilds the rectangle DrawCell gave the picture columns, so the boxes tested are the boxes
  // drawn.
  const int inset = static_cast<int>(2.0f * scaleY_);
  const QRect content = ContentRect(index).adjusted(0, inset, 0, -inset);
  return HandleCellClick(mapped->clip, model_->ColumnId(index.column()), content, point);
}

BOOL CClipReportView::HandleCellClick(INT clip, INT column, const QRect& content, QPoint point) {
  if (column == kColumnFavoriteLabel) return ToggleFavoriteAt(clip, content, point);
  if (column == kColumnColorLabel) return ToggleLabelAt(clip, content, point);
  return FALSE;
}

BOOL CClipReportView::ToggleFavoriteAt(INT clip, const QRect& content, QPoint point) {
  if (!StarBox(content).contains(point)) return FALSE;
  const ClipList clips = ClipsOfClick(clip);
  // The clicked clip decides; every clip is checked before any changes.
  const bool set = !AllHaveBits({clips.front()}, ClipWord::Special, kFavoriteBit);
  if (!ApplyWordChange(clips, {ClipWord::Special, kFavoriteBit, set}, log_)) return FALSE;
  doc_->focusIndex = clip;
  return TRUE;
}

// The first five boxes toggle one label each, and the sixth clears the whole label word. A click
// that hits no box, or a change that is not applied, returns FALSE and leaves the focus index
// alone.
BOOL CClipReportView::ToggleLabelAt(INT clip, const QRect& content, QPoint point) {
  const std::array<QRect, 6> boxes = LabelBoxes(content);
  for (int i = 0; i < 6; ++i) {
    if (!boxes[static_cast<size_t>(i)].contains(point)) continue;
    const ClipList clips = ClipsOfClick(clip);
    const bool clearAll = i == CBrowserSetting::kLabelCount;
    // The third box, i = 2, gives 0x20000000; the clearing box selects all 32 bits and never sets
    // them.
    const DWORD bit = clearAll ? 0xFFFFFFFF : 0x80000000u >> i;
    const bool set = !clearAll && !AllHaveBits({clips.front()}, ClipWord::Label, bit);
    if (!ApplyWordChange(clips, {ClipWord::Label, bit, set, clearAll}, log_)) return FALSE;
    doc_->focusIndex = clip;
    return TRUE;
  }
  return FALSE;
}

// Answers with a request for the popup, a text, or nothing. The thumbnail column asks for the
// popup even if no picture exists yet.
ReportCellTip CClipReportView::GetToolTipText(const QModelIndex& index) {
  if (!index.isValid()) return {};
  const std::optional<ReportRow> mapped = MapRow(index.row());
  if (!mapped || mapped->groupHeader) return {};
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(mapped->clip)].Get();
  const INT id = model_->ColumnId(index.column());
  if (id == kColumnThumbnail) return {true, std::nullopt};
  if (IsPictureColumn(id)) return {};
  const std::wstring text = doc_->FormatClipField(id, clip);
  // Text that fits was drawn in full and needs no tip.
  if (fontMetrics().horizontalAdvance(QString::fromStdWString(text)) <= ContentRect(index).width()) return {};
  return {false, text};
}

// Chooses between chapter still and generated picture as ComposeThumbnail does, but loads the
// image afresh instead of using the cached tile, which is only cell-sized.
void CClipReportView::ShowThumbnailPopup(IYolClipInfo& clip, const QRect& cellOnScreen) {
  QImage image;
  LPCWSTR still = nullptr;
  if (settings_ && settings_->GetClipThumbnailType() != 0 && clip.GetChapterCount() > 0) {
    clip.GetChapter(0, &still);
    image = LoadImage(still ? still : L"");
  } else {
    QRect source;
    image = LoadGeneratedThumbnail(clip, true, &source);
  }
  if (image.isNull()) return;
  // Created on first use and reused for later cells.
  if (!popup_) popup_ = new CReportThumbnail({}, this);
  const SIZE tile = GetTileSize();
  popup_->ShowThumbnail(std::make_shared<QImage>(std::move(image)), cellOnScreen, tile.cx, tile.cy);
}

bool CClipReportView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const ReportCellTip tip = GetToolTipText(index);
  if (tip.thumbnailPopup) {
    // GetToolTipText asks for the popup only when this row maps to a clip, so the result is used
    // without another check.
    const std::optional<ReportRow> mapped = MapRow(index.row());
    const QRect content = ContentRect(index);
    ShowThumbnailPopup(*(*doc_->clips)[static_cast<size_t>(mapped->clip)].Get(),
                       QRect(viewport()->mapToGlobal(content.topLeft()), content.size()));
    QToolTip::hideText();
  } else if (tip.text) {
    tooltipText_ = *tip.text;
    // Qt hides the tip once the pointer leaves the given rectangle, here the cell's content.
    QToolTip::showText(help->globalPos(), QString::fromStdWString(tooltipText_), viewport(), ContentRect(index));
  } else {
    QToolTip::hideText();
  }
  // Reporting the event as handled keeps the base class from showing a tip of its own.
  return true;
}
