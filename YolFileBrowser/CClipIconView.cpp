/*
 * Shows the clips as a grid of tiles and turns mouse input into a selection. Painting, hit tests
 * and hovering all take their places from Geometry, so what is drawn and what can be clicked
 * agree. Tiles are laid out in document coordinates, and the scroll value is subtracted to reach
 * the viewport. Selection, focus and anchor live in doc_, and presses and releases that may change
 * them post a message to mainFrame_. Pictures are loaded while painting and kept in cache_ under
 * the tile's index.
 */
#include "YolFileBrowser/CClipIconView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "YolClipAdditionalInfo.h"
#include "common/ScaledUiFont.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr QRgb kBoxGrey = 0xFFC0C0C0;

// A COLORREF keeps red in its lowest byte, the reverse of QRgb: 0x000080FF gives red 0xFF, green
// 0x80 and blue 0.
QColor ColorOf(COLORREF color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// The pale form of a label colour: each component plus 0xC0, at most 0xFF.
QColor Pale(QColor colour) {
  // For example, components 0x80, 0x00 and 0x20 become 0xFF (0x140 cut off), 0xC0 and 0xE0.
  return QColor(std::min(colour.red() + 0xC0, 0xFF), std::min(colour.green() + 0xC0, 0xFF),
                std::min(colour.blue() + 0xC0, 0xFF));
}

QImage PlayMark(int size) {
  QImage mark(size, size, QImage::Format_ARGB32);
  mark.fill(Qt::transparent);
  QPainter painter(&mark);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
  painter.setPen(Qt::NoPen);
  // A triangle pointing right; at size 40 its corners are (8, 5), (34, 20) and (8, 35).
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
  // The rear picture is drawn first so that the front one covers it. At size 40 the inset is 8:
  // the rear starts at (8, 0) and the front at (0, 8), both 31 wide and high. The 1 taken off
  // leaves room for the outline, which drawRect puts one pixel beyond the given size.
  if (stack) painter.drawRect(inset, 0, size - inset - 1, size - inset - 1);
  painter.drawRect(0, stack ? inset : size / 8, size - (stack ? inset : 0) - 1, size - (stack ? inset : size / 4) - 1);
  return icon;
}

}  // namespace

CClipIconView::CClipIconView(QWidget* parent) : CClipThumbIconBaseView(parent) {}

// Gathers the current scale, tile size, text lines and viewport width into a fresh layout object.
// Icon size and gap are those RecalcColumns last stored, so it has to run again when the width
// changes.
IconViewGeometry CClipIconView::Geometry() {
  IconViewGeometry geometry;
  geometry.scaleX = scaleX_;
  geometry.scaleY = scaleY_;
  const SIZE tile = GetTileSize();
  geometry.thumbnail = QSize(tile.cx, tile.cy);
  geometry.iconSize = iconSize_;
  geometry.gap = gap_;
  int lines = 0;
  if (settings_) {
    // Only the first four entries count, and -1 marks an empty one: 3, -1, 7, 2, 9 gives three
    // lines.
    const std::vector<INT> items = settings_->GetIconViewDispItems();
    for (size_t i = 0; i < std::min<size_t>(items.size(), 4); ++i)
      if (items[i] != -1) ++lines;
  }
  geometry.textLines = lines;
  geometry.clientWidth = viewport()->width();
  return geometry;
}

// Stores the recalculated icon size and gap in the view, because the geometry object is temporary
// and each later one is filled from these fields.
void CClipIconView::RecalcColumns() {
  IconViewGeometry geometry = Geometry();
  geometry.RecalcIcons();
  iconSize_ = geometry.iconSize;
  gap_ = geometry.gap;
}

void CClipIconView::CreateBadgePainter() { badges_ = std::make_unique<CClipBadgePainter>(settings_, scaleX_, scaleY_); }

// Gives a tile's place in the viewport: a tile at 900 in the document appears at 200 when the view
// is scrolled by 700.
QRect CClipIconView::ClientTile(int index) {
  return Geometry().Tile(index).translated(0, -verticalScrollBar()->value());
}

// Finds the clip under a viewport point, or -1 when the point lies between clips or no document is
// set. When onImage is given, it tells whether the point is in the upper part of the clip area, as
// high as the thumbnail.
INT CClipIconView::HitTestClip(QPoint point, BOOL* onImage) {
  if (onImage) *onImage = FALSE;
  if (!doc_) return -1;
  const IconViewGeometry geometry = Geometry();
  const int count = static_cast<int>(doc_->clips->size());
  // Begins with the row at the top edge: four columns, a tile height of 200 and a scroll of 450
  // start at index 4 * 2 = 8. The lower bound of 1 prevents a division by zero.
  const int first = geometry.Columns() * (verticalScrollBar()->value() / std::max(1, geometry.TileHeight()));
  for (int index = std::max(0, first); index < count; ++index) {
    const QRect tile = geometry.Tile(index).translated(0, -verticalScrollBar()->value());
    // Tiles run downwards with the index, so nothing after this one can be in view.
    if (tile.top() > viewport()->height()) break;
    const QRect area = geometry.ClipArea(tile);
    if (!area.contains(point)) continue;
    if (onImage) *onImage = point.y() < area.top() + geometry.thumbnail.height() ? TRUE : FALSE;
    return index;
  }
  return -1;
}

// Takes a viewport rectangle and moves it into document coordinates, so tiles need no scroll
// correction. Only rows the rectangle can reach are looked at.
std::set<INT> CClipIconView::GetClipsInRect(QRect rect) {
  std::set<INT> found;
  if (!doc_) return found;
  const IconViewGeometry geometry = Geometry();
  const QRect document = rect.translated(0, verticalScrollBar()->value());
  const int height = std::max(1, geometry.TileHeight());
  const int count = static_cast<int>(doc_->clips->size());
  // Rounded up so that a part-filled last row counts: 10 clips in 4 columns make 3 rows.
  const int rows = (count + geometry.Columns() - 1) / geometry.Columns();
  // The end row is exclusive: a bottom of 450 with height 200 gives 650 / 200 = 3, so rows up to 2
  // are tested.
  for (int row = std::max(0, document.top() / height); row < std::min((document.bottom() + height) / height, rows);
       ++row)
    for (int column = 0; column < geometry.Columns(); ++column) {
      const int index = row * geometry.Columns() + column;
      // The last row may hold fewer clips than columns. The clip area is tested instead of the
      // whole tile, so touching just the margin selects nothing.
      if (index < count && geometry.ClipArea(geometry.Tile(index)).intersects(document)) found.insert(index);
    }
  return found;
}

// Offers the click to the play, favourite and label marks of each tile in view, stopping at the
// first that takes it. On TRUE, mousePressEvent skips its own selection handling.
BOOL CClipIconView::OnButtonClick(QPoint point) {
  if (!doc_) return FALSE;
  const int count = static_cast<int>(doc_->clips->size());
  for (int index = 0; index < count; ++index) {
    const QRect tile = ClientTile(index);
    if (tile.top() > viewport()->height()) break;
    // The walk starts at index 0, so tiles scrolled out above the viewport are passed over.
    if (tile.bottom() < 0) continue;
    if (ClickPlayMark(tile.topLeft(), index, point) || ClickFavoriteMark(tile, index, point) ||
        ClickLabelMark(tile, index, point))
      return TRUE;
  }
  return FALSE;
}

// Highlights the mark under the pointer and answers TRUE, or takes an old highlight away when
// there is none under it.
BOOL CClipIconView::OnButtonHover(QPoint point) {
  if (!doc_) return FALSE;
  const IconViewGeometry geometry = Geometry();
  const int count = static_cast<int>(doc_->clips->size());
  for (int index = 0; index < count; ++index) {
    const QRect tile = ClientTile(index);
    if (tile.top() > viewport()->height()) break;
    if (tile.bottom() < 0) continue;
    std::vector<QRect> spots = {geometry.TypeIcon(tile.topLeft()), geometry.FavoriteIcon(tile)};
    for (int box = 0; box <= 5; ++box) spots.push_back(geometry.LabelBox(tile, box));
    for (const QRect& spot : spots)
      if (spot.contains(point)) {
        MoveHighlightRect(spot);
        return TRUE;
      }
  }
  if (!highlight.isEmpty()) {
    // The repaint reaches 4 pixels further on each side because DrawTileHeader draws the
    // highlighted mark enlarged. It must be asked for before highlight is emptied, as the old
    // place is needed.
    viewport()->update(highlight.translated(0, -verticalScrollBar()->value()).adjusted(-4, -4, 4, 4));
    highlight = QRect();
  }
  return FALSE;
}

std::wstring CClipIconView::EmptyMessage() const {
  if (!doc_ || doc_->GetSearchFolderCount() == 0) return L"There are no clips to show";
  const auto& missing = doc_->GetMissingFolders();
  // The missing-folder text appears only when all search folders are missing; with two of three
  // missing, the later cases decide.
  if (!missing.empty() && static_cast<INT>(missing.size()) >= doc_->GetSearchFolderCount()) {
    const bool network = std::any_of(missing.begin(), missing.end(), [](const std::wstring& folder) {
      // Two equal slashes or backslashes at the start mark a network path, such as //server/share;
      // a single such folder is enough for the network text.
      return folder.size() >= 2 && (folder[0] == L'/' || folder[0] == L'\\') && folder[1] == folder[0];
    });
    return network ? L"The search folder does not exist.Please check the network connection."
                   : L"The search folder does not exist.";
  }
  // Clips exist but are not in the list shown, so the text about analysis would mislead even while
  // a check runs.
  if (doc_->unfilteredClipCount != 0) return L"There are no clips to show";
  return doc_->checkRunning ? L"Analyzing the clip" : L"There are no clips to show";
}

void CClipIconView::paintEvent(QPaintEvent*) {
  // The font and the badge painter are made on the first paint and kept for later ones.
  if (textFont_.family().isEmpty()) CreateScaledUIFont(GetWnd(), textFont_, static_cast<int>(10 * scaleX_), 400);
  if (!badges_) CreateBadgePainter();
  // The visible range is collected anew on each paint; -1 remains when no tile is drawn.
  firstFullyVisible = lastFullyVisible = firstPartlyVisible = lastPartlyVisible = -1;
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  painter.fillRect(client, Qt::black);
  if (!doc_) return;
  const IconViewGeometry geometry = Geometry();
  const int height = std::max(1, geometry.TileHeight());
  const int scroll = verticalScrollBar()->value();
  const int count = static_cast<int>(doc_->clips->size());
  int index = geometry.Columns() * (scroll / height);
  // The first row may begin above the viewport: a scroll of 450 with height 200 starts at y = -50,
  // then 150 and 350.
  for (int y = -(scroll % height); y < client.bottom() && index < count; y += height)
    for (int column = 0; column < geometry.Columns() && index < count; ++column, ++index) {
      const QRect tile(column * geometry.TileWidth(), y, geometry.TileWidth(), height);
      RegisterVisibleTile(client, tile, index);
      DrawTile(painter, tile, index);
    }
  if (band_ && pressed_) {
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The press point is kept in document coordinates and follows the scrolling, while the cursor
    // is already in viewport coordinates. Normalizing allows a drag up or to the left.
    painter.drawRect(
        QRect(QPoint(pressPoint_.x(), pressPoint_.y() - scroll), mapFromGlobal(QCursor::pos())).normalized());
  }
  if (count == 0) {
    painter.setFont(textFont_);
    painter.setPen(Qt::white);
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdWString(EmptyMessage()));
  }
}

void CClipIconView::DrawTile(QPainter& painter, const QRect& tile, int index) {
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  DrawTileHeader(painter, tile, clip);
  DrawTileImage(painter, tile, index);
  const bool selected = doc_->selection.contains(index);
  // The focused clip gets a frame even when it is not selected; if it is both, the selection
  // colour is used. The frame is drawn after the image so that it stays on top.
  if (selected || index == doc_->focusIndex) {
    const QRect frame = GetThumbnailRect(tile).adjusted(-static_cast<int>(8 * scaleX_), -static_cast<int>(8 * scaleY_),
                                                        static_cast<int>(8 * scaleX_), static_cast<int>(8 * scaleY_));
    painter.setPen(QPen(QColor::fromRgb(selected ? kSelectionFrameColour : kCaretFrameColour),
                        std::max(1, static_cast<int>(scaleY_))));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
  }
  DrawTileTexts(painter, tile, clip);
}

void CClipIconView::DrawTileHeader(QPainter& painter, const QRect& tile, IYolClipInfo& clip) {
  // The marks need the clip's additional interface; a clip without it gets no header.
  const auto info = platform::QueryAs<IYolClipAdditionalInfo>(&clip);
  if (!info) return;
  const IconViewGeometry geometry = Geometry();
  // The highlight is stored in document coordinates. It is matched by equality, so it has to be
  // exactly the rectangle the geometry gives for a mark.
  const QRect hot = highlight.translated(0, -verticalScrollBar()->value());
  const auto enlarged = [&](QRect rect) {
    return rect == hot ? rect.adjusted(-static_cast<int>(2 * scaleX_), -static_cast<int>(2 * scaleY_),
                                       static_cast<int>(2 * scaleX_), static_cast<int>(2 * scaleY_))
                       : rect;
  };
  const QRect type = enlarged(geometry.TypeIcon(tile.topLeft()));
  // A still-image clip with more than one chapter gets the stacked picture.
  if (clip.GetClipType() & kClipTypeStillImage)
    painter.drawImage(type, PictureIcon(type.width(), clip.GetChapterCount() > 1));
  else
    painter.drawImage(type, PlayMark(type.width()));
  const QRect star = enlarged(geometry.FavoriteIcon(tile));
  painter.setPen(Qt::NoPen);
  painter.setBrush((info->GetSpecialLabel() & kFavoriteBit) ? QColor(0xFF, 0xC8, 0x00) : QColor(0x60, 0x60, 0x60));
  painter.drawEllipse(star);
  const DWORD label = info->GetLabel();
  for (int box = 0; box < CBrowserSetting::kLabelCount; ++box) {
    const QRect square = enlarged(geometry.LabelBox(tile, box));
    painter.fillRect(square, QColor::fromRgba(kBoxGrey));
    const QColor colour = settings_ ? ColorOf(settings_->GetLabelColor(box)) : QColor(Qt::red);
    // Labels are read from the highest bit down: box 0 tests 0x80000000, box 1 0x40000000 and box
    // 2 0x20000000. The inset leaves the grey below visible as a border.
    painter.fillRect(square.adjusted(static_cast<int>(scaleX_), static_cast<int>(scaleY_), -static_cast<int>(scaleX_),
                                     -static_cast<int>(scaleY_)),
                     (label & (0x80000000u >> box)) ? colour : Pale(colour));
  }
  // The box after the last label shows a red cross on white in place of a label colour.
  const QRect none = enlarged(geometry.LabelBox(tile, CBrowserSetting::kLabelCount));
  painter.fillRect(none, QColor::fromRgba(kBoxGrey));
  const QRect inner = none.adjusted(static_cast<int>(scaleX_), static_cast<int>(scaleY_), -static_cast<int>(scaleX_),
                                    -static_cast<int>(scaleY_));
  painter.fillRect(inner, Qt::white);
  painter.setPen(QPen(Qt::red, std::max(1, static_cast<int>(scaleY_))));
  painter.drawLine(inner.topLeft(), inner.bottomRight());
  painter.drawLine(inner.topRight(), inner.bottomLeft());
}

void CClipIconView::DrawTileImage(QPainter& painter, const QRect& tile, int index) {
  const QRect target = GetThumbnailRect(tile);
  if (settings_ && settings_->GetClipThumbnailType() != 0)
    DrawTileStillImage(painter, target, index);
  else
    DrawTileThumbnail(painter, target, index);
  if (!badges_ || !settings_) return;
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  // The percentage is held between 25 and 100 for the badges: 10 counts as 25 and 150 as 100.
  const int percent = std::clamp(settings_->GetThumbnailSizePercentage(), 25, 100);
  int slot = 0;
  if (settings_->GetDisplayClipIconBadge()) {
    badges_->Draw3DBadge(painter, target.topLeft(), clip, percent, slot);
    badges_->DrawMultiChannelBadge(painter, target.topLeft(), clip, percent, slot);
  }
  if (settings_->GetDisplayNewIconBadge()) badges_->DrawNewBadge(painter, target.topLeft(), clip, percent);
  badges_->DrawFlagBadge(painter, target.topLeft(), clip, percent);
}

bool CClipIconView::DrawCachedThumbnail(QPainter& painter, const QRect& target, int index) {
  // Entries are found by list index, not by clip, so they hold good only while the list keeps its
  // order.
  const QImage* cached = cache_.Find(index);
  if (!cached) return false;
  painter.drawImage(AspectFit(target, cached->size()), *cached);
  return true;
}

// Cuts source out of the image and scales it to exactly the target's size. A caller that wants the
// proportions kept has to pass a target already fitted, as DrawTileThumbnail does.
void CClipIconView::DrawImageCached(QPainter& painter, const QImage& image, const QRect& source, const QRect& target,
                                    int index) {
  // Kept at the size drawn: a long list would otherwise hold every source picture.
  const QImage drawn = image.copy(source).scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  painter.drawImage(target, drawn);
  cache_.Add(index, drawn, settings_ ? settings_->GetMaxClipThumbnailCacheCount() : 0);
}

// Tries the cache, then the single thumbnail, then the multiple one. If none can be loaded, it
// draws a text and puts the clip forward, so thumbnails are asked for first where the user is
// looking.
void CClipIconView::DrawTileThumbnail(QPainter& painter, const QRect& target, int index) {
  if (DrawCachedThumbnail(painter, target, index)) return;
  IYolClipInfo* clip = (*doc_->clips)[static_cast<size_t>(index)].Get();
  QImage image;
  QRect source;
  std::wstring path;
  if (creator_ && SUCCEEDED(creator_->GetSingleThumbnailCopyPath(clip, path)) &&
      image.load(QString::fromStdWString(path))) {
    source = image.rect();
  } else if (creator_ && SUCCEEDED(creator_->GetMultipleThumbnailCopyPath(clip, path)) &&
             image.load(QString::fromStdWString(path))) {
    // The frames stand side by side, so one twelfth of the width is the first frame: 160 pixels of
    // 1920.
    source = QRect(0, 0, image.width() / 12, image.height());
  }
  // An empty source means that neither picture loaded, or that the strip was under 12 pixels wide.
  if (!source.isEmpty()) {
    DrawImageCached(painter, image, source, AspectFit(target, source.size()), index);
    return;
  }
  painter.fillRect(target, Qt::black);
  painter.setFont(textFont_);
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  const QString text =
      index == progressIndex ? QStringLiteral("%1%").arg(progressPercent) : QStringLiteral("Waiting...");
  painter.drawText(target, Qt::AlignCenter | Qt::TextSingleLine, text);
  PrioritizeClip(index);
}

// Shows the picture of the clip's first chapter. Without a chapter, or with an empty path for it,
// the ordinary thumbnail is drawn instead.
void CClipIconView::DrawTileStillImage(QPainter& painter, const QRect& target, int index) {
  if (DrawCachedThumbnail(painter, target, index)) return;
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  LPCWSTR still = nullptr;
  if (clip.GetChapterCount() > 0) clip.GetChapter(0, &still);
  if (!still || !*still) {
    DrawTileThumbnail(painter, target, index);
    return;
  }
  QImage image;
  if (image.load(QString::fromStdWString(still))) DrawImageCached(painter, image, image.rect(), target, index);
}

void CClipIconView::DrawTileTexts(QPainter& painter, const QRect& tile, IYolClipInfo& clip) {
  // The interface is only tested for, not used: clips that get no header marks get no texts
  // either.
  if (!platform::QueryAs<IYolClipAdditionalInfo>(&clip) || !settings_) return;
  painter.setFont(textFont_);
  painter.setPen(Qt::white);
  const std::vector<INT> items = settings_->GetIconViewDispItems();
  const int left = static_cast<int>(static_cast<float>(tile.x()) + 15 * scaleX_);
  const int right = static_cast<int>(static_cast<float>(tile.x() + tile.width()) - 15 * scaleX_);
  float top = static_cast<float>(Geometry().FirstTextTop(tile));
  for (size_t i = 0; i < std::min<size_t>(items.size(), 4); ++i) {
    const INT column = items[i];
    // A skipped entry does not move top, so the remaining texts close up without a gap.
    if (column == -1 || (columnTable_ && !columnTable_->IsColumnValid(column))) continue;
    std::wstring caption;
    if (columnTable_) columnTable_->GetLabelCaption(column, &caption);
    const QString value = QString::fromStdWString(doc_->FormatClipField(column, clip));
    const QString both = QString::fromStdWString(caption) + value;
    const QRect line(left, static_cast<int>(top), right - left, tile.y() + tile.height() - static_cast<int>(top));
    // When caption and value together are too wide, the caption is dropped first; the value is
    // shortened with dots only if it still does not fit alone.
    const QString shown = painter.fontMetrics().horizontalAdvance(both) > line.width() ? value : both;
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(shown, Qt::ElideRight, line.width()));
    // Cut to whole pixels at each line: from 100 with a scale of 1.33, the next line starts at
    // 126.
    top = static_cast<float>(static_cast<int>(top + 20 * scaleY_));
  }
}

void CClipIconView::resizeEvent(QResizeEvent* event) {
  CClipThumbIconBaseView::resizeEvent(event);
  // The icon size and gap must be renewed for the new width before UpdateLayout runs.
  RecalcColumns();
  UpdateLayout();
}

// A press on a mark goes no further than that mark. Otherwise a plain press on an unselected clip
// selects it at once, while a Ctrl press or a press on a selected clip waits for
// mouseReleaseEvent. That way, pressing one of several selected clips does not drop the others
// yet.
void CClipIconView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CClipThumbIconBaseView::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  if (OnButtonClick(point)) {
    Repaint();
    return;
  }
  // Stored in document coordinates, so the point stays on the same spot when the view scrolls
  // during a drag.
  pressPoint_ = QPoint(point.x(), point.y() + verticalScrollBar()->value());
  pressed_ = true;
  const INT index = HitTestClip(point);
  band_ = index == -1;
  // A press on empty ground only starts the band; clearing the selection is left to the release.
  if (index == -1 || !doc_) return;
  const Qt::KeyboardModifiers keys = event->modifiers();
  if ((keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier)) {
    // Shift with Ctrl adds to the selection: with a selected anchor at 3, a press on 6 adds 3 to
    // 6. If the anchor is not selected, just the pressed clip is added.
    if (!doc_->selection.contains(doc_->anchorIndex))
      doc_->selection.insert(index);
    else
      for (int i = std::min(doc_->anchorIndex, index); i <= std::max(doc_->anchorIndex, index); ++i)
        doc_->selection.insert(i);
    doc_->focusIndex = doc_->anchorIndex = index;
  } else if (keys & Qt::ShiftModifier) {
    // Shift alone replaces the selection and leaves the anchor in place: with the anchor at 3, a
    // press on 6 selects 3 to 6, and a following press on 1 selects 1 to 3.
    doc_->selection.clear();
    for (int i = std::min(doc_->anchorIndex, index); i <= std::max(doc_->anchorIndex, index); ++i)
      doc_->selection.insert(i);
  } else if (keys & Qt::ControlModifier) {
    deferred_ = true;
  } else if (!doc_->selection.contains(index)) {
    doc_->selection = {index};
    doc_->focusIndex = doc_->anchorIndex = index;
  } else {
    deferred_ = true;
  }
  // The keys are remembered because the release acts on those held at the press, even if they have
  // been let go since.
  pressKeys_ = keys;
  pressedIndex_ = index;
  Repaint();
  platform::ui::PostMessage(mainFrame_, WM_CLIP_SELECTION_CHANGED, 0, 0);
}

// Ends the press and carries out a choice mousePressEvent put off: with Ctrl the pressed clip is
// toggled, otherwise it becomes the only one selected. Either way it takes focus and anchor.
void CClipIconView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !doc_) {
    CClipThumbIconBaseView::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  band_ = false;
  if (deferred_) {
    if (pressKeys_ & Qt::ControlModifier)
      doc_->ToggleSelection(pressedIndex_);
    else
      doc_->selection = {pressedIndex_};
    doc_->focusIndex = doc_->anchorIndex = pressedIndex_;
    // The pending state is cleared so that a later release does not repeat the choice.
    pressKeys_ = {};
    pressedIndex_ = -1;
    deferred_ = false;
  }
  const QPoint point = event->position().toPoint();
  // Letting go on empty ground at the very point of the press counts as a click there and clears
  // the selection. After a band drag the two points differ, and the selection stays.
  if (HitTestClip(point) == -1 && QPoint(point.x(), point.y() + verticalScrollBar()->value()) == pressPoint_)
    doc_->selection.clear();
  Repaint();
  platform::ui::PostMessage(mainFrame_, WM_CLIP_SELECTION_CHANGED, 0, 0);
}
