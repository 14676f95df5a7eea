// The seek bar's picture, drawn into a back buffer in ten steps: background,
// bands, files, head and tail thumbnails, image-overlay bars, waveform,
// markers and time ruler with a painter, then the in/out ranges and the
// inverted cursor straight into the buffer's pixels.

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <algorithm>

#include "JovFilePlayer/timeline/files/TimelineThumbnail.h"
#include "JovFilePlayer/timeline/seekbar/BackBufferPixels.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "RovaReaderControls.h"
#include "common/ui/ScaledUiFont.h"

namespace {

// A marker sprite picture holds four square columns of this size side by side: column i is cut
// from x = 40 * i, so column 2 covers x 80 to 119.
constexpr int kSpriteColumnSize = 40;
constexpr INT kFeatureRecordingCheck = 3;

const QColor kBackground(46, 46, 46);
const QColor kFileBody(120, 137, 150);
const QColor kFileEdge(62, 58, 57);
const QColor kRecordingEnd(210, 70, 50);
const QColor kOverlayEnabled(101, 211, 89);
const QColor kOverlayDisabled(36, 74, 32);
const QColor kWaveformUpper(205, 205, 205);
const QColor kWaveformLower(200, 200, 200);
const QColor kWaveform(0, 120, 0);
const QColor kRuler(159, 159, 159);
const QColor kRange(67, 149, 210, 128);
const QColor kReversedRange(255, 0, 0, 128);

// A band picture over a rectangle: its top and bottom edge rows kept at
// edge pixels, the middle stretched.
void DrawThreeSlice(QPainter& painter, const QImage& picture, const QRect& target, int edge) {
  const int rows = picture.height();
  // The edges take two picture rows each, so a picture of 4 rows or fewer has none left for the
  // middle. It is then stretched whole, as it is when the target is too short to hold both edges.
  if (rows < 5 || target.height() < 2 * edge) return painter.drawImage(target, picture);
  const int width = picture.width();
  painter.drawImage(QRect(target.left(), target.top(), target.width(), edge), picture, QRect(0, 0, width, 2));
  painter.drawImage(QRect(target.left(), target.top() + edge, target.width(), target.height() - 2 * edge), picture,
                    QRect(0, 2, width, rows - 4));
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. A target at top 10 with
  // height 20 has bottom() 29, and with an edge of 2 this slice covers rows 28 and 29.
  painter.drawImage(QRect(target.left(), target.bottom() - edge + 1, target.width(), edge), picture,
                    QRect(0, rows - 2, width, 2));
}

// Filled rather than stroked, so the line is one pixel wide whatever pen the painter holds; the
// rows run from top to top + height - 1.
void VerticalLine(QPainter& painter, int x, int top, int height, const QColor& colour) {
  painter.fillRect(QRect(x, top, 1, height), colour);
}

}  // namespace

// Each paint draws the whole picture again, whatever region the event names; only the marker icons
// are kept between paints.
void CMarkedSeekBar::paintEvent(QPaintEvent*) {
  const QSize client = ClientRect().size();
  // A new QImage has undefined pixels. That does no harm, as PaintLayers starts by filling the
  // whole buffer.
  if (backBuffer_.size() != client) backBuffer_ = QImage(client, QImage::Format_RGB32);
  if (!client.isEmpty()) {
    // The layers read the row positions and the view's width from these members, so both are
    // brought up to date before anything is drawn.
    geometry_ = LayOut();
    view_.width = ClientWidth();
    {
      // The block ends this painter before PaintRanges and PaintCursor write to the same image
      // directly; no QPainter may still be active on it then.
      QPainter buffer(&backBuffer_);
      PaintLayers(buffer);
    }
    // The cursor inverts whatever lies beneath it, so it goes last. Drawn before the ranges, it
    // would be tinted by them.
    if (view_.length != 0) {
      if (inOut_) PaintRanges(backBuffer_);
      PaintCursor(backBuffer_);
    }
  }
  QPainter(this).drawImage(0, 0, backBuffer_);
}

// The layers go from back to front: overlay bars cover the thumbnails and waveforms cover both.
// Moving a call changes what hides what.
void CMarkedSeekBar::PaintLayers(QPainter& painter) {
  painter.fillRect(QRect(QPoint(0, 0), backBuffer_.size()), kBackground);
  PaintBands(painter);
  // A view of no frames has no scale to place anything by, so only the background and the band
  // pictures are shown.
  if (view_.length == 0) return;
  PaintFiles(painter);
  if (product_ && product_->IsPlayerFeatureEnabled(kSeekBarFeatureImageOverlays)) PaintOverlayBars(painter);
  if (product_ && product_->IsPlayerFeatureEnabled(kSeekBarFeatureWaveform)) PaintWaveforms(painter);
  PaintMarkers(painter);
  if (steps_.frameMode)
    DrawFrameRuler(painter);
  else
    DrawTimeRuler(painter);
}

// A band whose picture is absent is skipped and leaves the background colour visible.
void CMarkedSeekBar::PaintBands(QPainter& painter) {
  const int width = view_.width;
  if (const auto& header = pictures_[HeaderBand])
    painter.drawImage(QRect(0, 0, width, geometry_.headerHeight), *header);
  // The edge grows with the scale and is truncated: 1.5 gives 3 pixels, 1.25 still gives 2. The
  // track rows keep an edge of 2 at any scale.
  const int waveformEdge = dpiY_ == 1.0f ? 2 : static_cast<int>(2 * dpiY_);
  for (INT track = 0; track < geometry_.trackCount; ++track) {
    const int top = geometry_.RowTop(track);
    if (const auto& row = pictures_[TrackRow])
      DrawThreeSlice(painter, *row, QRect(0, top, width, geometry_.rowHeight), 2);
    if (geometry_.waveformHeight == 0 || !pictures_[WaveformRow]) continue;
    // Both waveform rows sit directly under the file row. With a row top of 27, a file row of 23
    // and waveform rows of 18, they start at 50 and 68.
    for (int band = 0; band < 2; ++band)
      DrawThreeSlice(
          painter, *pictures_[WaveformRow],
          QRect(0, top + geometry_.rowHeight + band * geometry_.waveformHeight, width, geometry_.waveformHeight),
          waveformEdge);
  }
  if (const auto& band = pictures_[MarkerBand])
    painter.drawImage(QRect(0, geometry_.MarkerBandTop(), width, geometry_.markerBandHeight), *band);
}

// Works in two passes: the bodies of all tracks are drawn and collected, then the thumbnails
// follow. No later body or edge line can then be painted over a picture.
void CMarkedSeekBar::PaintFiles(QPainter& painter) {
  if (!files_) return;
  const int width = view_.width;
  const INT rowHeight = geometry_.rowHeight;
  const bool recordingShown = product_ && product_->IsPlayerFeatureEnabled(kFeatureRecordingCheck) && settings_ &&
                              settings_->GetRecordIndicateTLClipColor();
  const bool thumbnails = product_ && product_->IsPlayerFeatureEnabled(kSeekBarFeatureHeadTailThumbnails) &&
                          settings_ && settings_->GetTimelineHeightType() != 0;
  struct Body {
    // x0 and x1 are the file's true ends and may lie outside the view; width is that of the
    // visible part only.
    INT track, index, x0, x1, width;
  };
  std::vector<Body> bodies;
  for (INT track = 0; track < geometry_.trackCount; ++track) {
    const auto list = files_->GetTrackFiles(track);
    if (!list) continue;
    // The body starts one pixel into the row and is rowHeight - 3 high. In a row of 23 it fills
    // rows 1 to 20, leaving one free above and two below.
    const int top = geometry_.RowTop(track) + 1;
    for (INT index = 0; index < static_cast<INT>(list->size()); ++index) {
      const auto& file = (*list)[static_cast<std::size_t>(index)];
      const INT x0 = PixelOf(file->startFrame);
      const INT x1 = PixelOf(file->endFrame);
      // In a view of two frames or more, files wholly off either side are passed over; one that
      // just touches a border (x1 == 0 or x0 == width) is still drawn.
      if ((view_.length >= 2 && x1 < 0) || x0 > width) continue;
      const INT left = std::max(x0, 0);
      // Clips the file to the view but keeps at least one pixel. From -50 to 30 it becomes left 0,
      // width 30; a file whose ends share a pixel still shows as one column.
      const INT bodyWidth = std::max(1, std::min(width, x1) - left);
      painter.fillRect(QRect(left, top, bodyWidth, rowHeight - 3), kFileBody);
      if (file->recording && recordingShown) {
        // The glow takes up to 24 scaled pixels at the right end of the visible part, fading from
        // the body colour into red. A shorter body glows over its full width.
        const INT glow = std::min(bodyWidth, static_cast<INT>(24 * dpiX_));
        const int right = left + bodyWidth;
        QLinearGradient gradient(right - glow, 0, right, 0);
        gradient.setColorAt(0, kFileBody);
        gradient.setColorAt(1, kRecordingEnd);
        painter.fillRect(QRect(right - glow, top, glow, rowHeight - 3), gradient);
      }
      // An edge line marks a real end of the file, so a file cut off by the view's border gets
      // none on that side.
      if (x0 >= 0) VerticalLine(painter, x0, top, rowHeight - 3, kFileEdge);
      if (x1 <= width) VerticalLine(painter, x1, top, rowHeight - 3, kFileEdge);
      bodies.push_back({track, index, x0, x1, bodyWidth});
    }
  }
  if (thumbnails)
    for (const Body& body : bodies)
      PaintHeadTailThumbnails(painter, body.track, body.index, body.x0, body.x1, body.width);
}

// Uses settings_ and files_ unchecked: PaintFiles calls it only after testing both.
void CMarkedSeekBar::PaintHeadTailThumbnails(QPainter& painter, INT track, INT index, INT x0, INT x1, INT bodyWidth) {
  const INT rowHeight = geometry_.rowHeight;
  // In a row of 23 at scale 1 with a height type below 3, the margin is 2 and the picture 18 high.
  // It starts 2 pixels into the row and so leaves one row of the body above and below.
  const INT margin = static_cast<INT>((settings_->GetTimelineHeightType() >= 3 ? 4 : 2) * dpiY_);
  const INT height = (rowHeight - 3) - margin;
  if (height <= 0) return;
  const INT pictureWidth = height * kTimelineThumbnailWidth / kTimelineThumbnailHeight;
  const INT top = geometry_.RowTop(track) + (rowHeight - 1 - height) / 2;
  const INT headLeft = x0 + static_cast<INT>(3 * dpiX_);
  // The head box shrinks with the visible body: at scale 1 a body of 20 pixels leaves at most 15.
  // The whole picture is squeezed into that box, not cropped.
  const INT headWidth = std::min(pictureWidth, bodyWidth - static_cast<INT>(5 * dpiX_));
  const INT tailLeft = x1 - static_cast<INT>(2 * dpiX_) - pictureWidth;
  const QRect client(QPoint(0, 0), backBuffer_.size());
  auto draw = [&](const QRect& box, INT head) {
    // Tested before the lookup, so no picture is asked for when its box has no width or lies
    // outside the bar.
    if (box.width() <= 0 || !box.intersects(client)) return;
    // The black box stays visible when the lookup fails or gives no picture.
    painter.fillRect(box, Qt::black);
    std::shared_ptr<QImage> picture;
    if (SUCCEEDED(files_->GetHeadTailThumbnail(track, index, head, picture)) && picture)
      painter.drawImage(box, *picture);
  };
  // The tail is drawn first so that the head covers it where they overlap. With a file from 100 to
  // 150 and a picture 32 wide at scale 1, the tail starts at 116 and the head hides it up to 134.
  // A tail that would start left of the head is left out.
  if (tailLeft >= headLeft) draw(QRect(tailLeft, top, pictureWidth, height), 0);
  draw(QRect(headLeft, top, headWidth, height), 1);
}

// A bar appears only where an in/out range overlaps a file: each range is cut against every file
// of its track, and each overlap is coloured on its own.
void CMarkedSeekBar::PaintOverlayBars(QPainter& painter) {
  if (!files_ || !inOut_) return;
  const INT rowHeight = geometry_.rowHeight;
  const INT barHeight = (rowHeight - 3) / 5;
  CInOutEditor editor = Editor();
  for (INT track = 0; track < geometry_.trackCount; ++track) {
    const auto list = files_->GetTrackFiles(track);
    if (!list) continue;
    // Puts the bar on the body's bottom edge. A row of 23 gives a bar of 4 starting at 17, which
    // covers rows 17 to 20, the last four of the body.
    const INT top = geometry_.RowTop(track) + (2 * rowHeight - 4) / 2 - barHeight;
    for (const auto& range : editor.RangesInTimeOrder(track)) {
      for (INT index = 0; index < static_cast<INT>(list->size()); ++index) {
        const auto& file = (*list)[static_cast<std::size_t>(index)];
        const INT from = std::max(range->in, file->startFrame);
        const INT to = std::min(range->out, file->endFrame);
        // Drops ranges that miss the file and also empty or reversed ones, since out <= in leaves
        // nothing between from and to.
        if (from >= to) continue;
        INT covered = 0, enabled = 0;
        // The state is read at the first frame of the overlap and decides the colour of the whole
        // bar.
        if (FAILED(files_->GetImageOverlayState(track, index, from, &covered, &enabled)) || !covered) continue;
        const INT left = PixelOf(from);
        painter.fillRect(QRect(left, top, std::max(1, PixelOf(to) - left), barHeight),
                         enabled ? kOverlayEnabled : kOverlayDisabled);
      }
    }
  }
}

// Show type 1 draws one waveform band over the file row itself, type 2 draws two bands in the
// waveform rows below it; any other value draws nothing.
void CMarkedSeekBar::PaintWaveforms(QPainter& painter) {
  if (!files_ || !resampler_ || !settings_) return;
  const INT showType = settings_->GetWaveformShowType();
  if (showType != 1 && showType != 2) return;
  const int width = view_.width;
  const INT rowHeight = geometry_.rowHeight;
  const INT bandCount = showType == 2 ? 2 : 1;
  const INT bandHeight = (showType == 2 ? geometry_.waveformHeight : rowHeight) - 1;
  for (INT track = 0; track < geometry_.trackCount; ++track) {
    const INT rowTop = geometry_.RowTop(track);
    std::vector<std::int32_t> tops;
    if (showType == 1) {
      tops.push_back(rowTop);
    } else {
      for (INT band = 0; band < 2; ++band) {
        const INT top = rowTop + rowHeight + band * geometry_.waveformHeight;
        const INT half = geometry_.waveformHeight / 2;
        painter.fillRect(QRect(0, top, width, half), kWaveformUpper);
        // The lower half takes what integer division left over, so an odd height has no gap: 27
        // splits into 13 and 14.
        painter.fillRect(QRect(0, top + half, width, geometry_.waveformHeight - half), kWaveformLower);
        tops.push_back(top);
      }
    }
    const auto list = files_->GetTrackFiles(track);
    if (!list) continue;
    const INT areaTop = tops.front();
    // Adds back the pixel taken off bandHeight, so the edge lines span whole rows: 23 for one band
    // in a row of 23, and 36 for two waveform rows of 18.
    const INT areaHeight = tops.back() + bandHeight + 1 - areaTop;
    for (INT index = 0; index < static_cast<INT>(list->size()); ++index) {
      const auto& file = (*list)[static_cast<std::size_t>(index)];
      const INT x0 = PixelOf(file->startFrame);
      const INT x1 = PixelOf(file->endFrame);
      if ((view_.length >= 2 && x1 < 0) || x0 > width) continue;
      auto item = std::make_shared<CWaveformCacheResampler::ResampleCacheItem>();
      if (FAILED(files_->GetWaveformCache(track, index, item->cacheReader, item->displayCache)) || !item->displayCache)
        continue;
      // The channel map is optional: if the reader has no such interface or the call fails, the
      // item goes on without one.
      if (const auto channels = platform::QueryAs<IRovaFileReaderAudioChannelMap>(file->reader.Get())) {
        auto map = std::make_shared<AUDIO_CHANNEL_MAP>();
        if (SUCCEEDED(channels->GetChannelMap(map.get()))) item->channelMap = std::move(map);
      }
      item->bandCount = bandCount;
      // The request covers only the visible pixels. For a file starting at -50, firstX is 0 and
      // frameAtFirstX is the frame at the view's left border, not the file's first frame.
      item->firstX = std::max(x0, 0);
      item->lastX = std::min(x1, width);
      item->frameAtFirstX = static_cast<std::int32_t>(FrameAt(item->firstX));
      item->fileStart = file->startFrame;
      item->width = width;
      item->viewStart = static_cast<std::int32_t>(view_.start);
      item->viewLength = static_cast<std::int32_t>(view_.length);
      item->rateNumerator = rateNumerator_;
      item->rateDenominator = rateDenominator_;
      item->bandTops = tops;
      item->bandHeight = bandHeight;
      resampler_->Request(item);
      std::vector<WAVEFORM_BAND_POINTS> bands;
      // Draws the points the display cache holds at this moment, straight after the request was
      // handed over.
      item->displayCache->GetData(bands);
      // Saved and restored for each file so that the missing pen and the green brush do not reach
      // the layers drawn later.
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(Qt::NoPen);
      painter.setBrush(kWaveform);
      for (const WAVEFORM_BAND_POINTS& band : bands) {
        QPolygonF outline;
        outline.reserve(static_cast<qsizetype>(band.maxSide.size() + band.minSide.size()));
        for (const auto& [x, y] : band.maxSide) outline << QPointF(x, y);
        // The lower side is added backwards so that the outline runs out along the top and returns
        // along the bottom. In forward order the polygon would cross itself.
        for (auto at = band.minSide.rbegin(); at != band.minSide.rend(); ++at)
          outline << QPointF(at->first, at->second);
        if (outline.size() >= 3) painter.drawPolygon(outline);
      }
      painter.restore();
      if (x0 >= 0) VerticalLine(painter, x0, areaTop, areaHeight, kFileEdge);
      if (x1 <= width) VerticalLine(painter, x1, areaTop, areaHeight, kFileEdge);
    }
  }
}

// The columns are cut and scaled on the first call and then reused; new pictures or a new scale
// take effect only once spritesMade_ is cleared. Without a picture the columns are null images,
// which draw nothing. PaintMarkers uses column 0 for a plain marker, 1 for one at the cursor and 2
// for the hovered one.
const QImage& CMarkedSeekBar::SpriteColumn(INT markerType, int column) {
  const MarkerIconSize icon = MarkerIconSize::Of(dpiX_, dpiY_);
  if (!spritesMade_) {
    for (int sprite = 0; sprite < 2; ++sprite) {
      const auto& picture = pictures_[sprite == 0 ? ClipMarkerSprite : MarkerSprite];
      for (int i = 0; i < 4; ++i)
        sprites_[sprite][i] = picture
                                  ? picture->copy(i * kSpriteColumnSize, 0, kSpriteColumnSize, kSpriteColumnSize)
                                        .scaled(icon.width, icon.height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                  : QImage();
    }
    spritesMade_ = true;
  }
  const bool clipOrCustom = markerType == JOV_MARKER_TYPE_CLIP || markerType == JOV_MARKER_TYPE_CUSTOM;
  return sprites_[clipOrCustom ? 0 : 1][column];
}

void CMarkedSeekBar::PaintMarkers(QPainter& painter) {
  if (!markers_) return;
  const MarkerIconSize icon = MarkerIconSize::Of(dpiX_, dpiY_);
  // The key must hold whatever can change the layer's pixels from one paint to the next; an input
  // left out would leave stale icons on screen. The cursor is not in it, because its markers are
  // drawn outside the layer.
  MarkerLayerKey key{view_, hoverMarker_, geometry_.MarkerBandTop(), geometry_.markerBandHeight,
                     markers_->GetMarkerPositions()};
  // The last argument is the y at which the target image begins: the band's top for the layer, 0
  // for the back buffer. A marker counts as visible by its own pixel, so its icon vanishes once
  // that pixel leaves the view.
  auto draw = [&](QPainter& on, const MarkerPosition& marker, int column, int top) {
    const INT x = PixelOf(marker.first);
    if (x < 0 || x > view_.width) return;
    const RECT rect = MarkerIconRect(x, icon, geometry_);
    on.drawImage(QPoint(rect.left, rect.top - top), SpriteColumn(marker.second, column));
  };
  // Ten thousand markers cost milliseconds in sprites: they are drawn again
  // only when the view, the hover or the markers change.
  if (!(key == markerLayerKey_)) {
    // Transparent where no icon lies, so the marker band's picture shows through.
    markerLayer_ = QImage(view_.width, geometry_.markerBandHeight, QImage::Format_ARGB32_Premultiplied);
    markerLayer_.fill(Qt::transparent);
    QPainter layer(&markerLayer_);
    const int top = geometry_.MarkerBandTop();
    for (const MarkerPosition& marker : *key.positions) {
      const RECT rect = MarkerIconRect(PixelOf(marker.first), icon, geometry_);
      // The hovered marker is known only by its icon rectangle, so markers that fall on the same
      // pixel are all highlighted.
      const bool hovered = rect.left == hoverMarker_.left && rect.right == hoverMarker_.right &&
                           rect.top == hoverMarker_.top && rect.bottom == hoverMarker_.bottom;
      draw(layer, marker, hovered ? 2 : 0, top);
    }
    // Stored only after the layer is complete. The key may be moved from here, so the code below
    // reads the positions through markerLayerKey_.
    markerLayerKey_ = std::move(key);
  }
  painter.drawImage(0, geometry_.MarkerBandTop(), markerLayer_);
  // The markers at the cursor go on top of their neighbours, highlighted.
  for (const MarkerPosition& marker : *markerLayerKey_.positions)
    if (marker.first == cursor_) draw(painter, marker, 1, 0);
}

// Collects all that the mark calculation needs into one value. Without settings, the time code
// options keep the defaults of RulerView.
RulerView CMarkedSeekBar::MakeRulerView() const {
  RulerView view;
  view.viewStart = view_.start;
  view.viewLength = view_.length;
  view.numerator = rateNumerator_;
  view.denominator = rateDenominator_;
  view.steps = steps_;
  view.timeCodeOffset = timeCodeOffset_;
  view.width = view_.width;
  view.right = view_.width;
  if (settings_) {
    view.displayTimecodeMode = settings_->GetDisplayTimecodeMode();
    view.tcDropFrame = settings_->GetTcDropFrame();
    view.tcRound24H = settings_->GetTcRound24H();
  }
  return view;
}

// The font and the label size are kept until rulerFontMade_ is cleared. The two spaces at the end
// of the sample text widen the label by a gap to the next one, and both rulers space their marks
// by that width.
void CMarkedSeekBar::MakeRulerFont() {
  if (rulerFontMade_) return;
  CreateScaledUIFont(platform::ui::HandleOf(this), rulerFont_, static_cast<int>(9 * dpiX_), 400);
  const QFontMetrics metrics(rulerFont_);
  labelExtent_ = QSize(metrics.horizontalAdvance(QStringLiteral("00:00:00  ")), metrics.height());
  rulerFontMade_ = true;
}

void CMarkedSeekBar::DrawTimeRuler(QPainter& painter) {
  MakeRulerFont();
  PaintRuler(painter, TimeRulerMarks(MakeRulerView(), labelExtent_.width()));
}

void CMarkedSeekBar::DrawFrameRuler(QPainter& painter) {
  MakeRulerFont();
  PaintRuler(painter, FrameRulerMarks(MakeRulerView(), labelExtent_.width()));
}

void CMarkedSeekBar::PaintRuler(QPainter& painter, const RulerMarks& marks) {
  const float d = dpiY_;
  const int base = static_cast<int>(15 * d);
  const int bottom = static_cast<int>(26 * d);
  // Ticks share their lower end and differ in where they start. At scale 1 they end at 26, so
  // level 5 is 11 pixels long, level 4 is 9, level 3 is 8, level 2 is 7 and other levels 3. Levels
  // of 0 or less are not drawn.
  auto topOf = [&](INT level) {
    switch (level) {
      case 5:
        return base;
      case 4:
        return base + static_cast<int>(2 * d);
      case 3:
        return base + static_cast<int>(3 * d);
      case 2:
        return base + static_cast<int>(4 * d);
      default:
        return base + static_cast<int>(8 * d);
    }
  };
  for (const RulerTick& tick : marks.ticks) {
    if (tick.level <= 0) continue;
    const int top = topOf(tick.level);
    VerticalLine(painter, static_cast<int>(tick.x), top, bottom - top, kRuler);
  }
  painter.setFont(rulerFont_);
  painter.setPen(kRuler);
  for (const RulerLabel& label : marks.labels)
    painter.drawText(QRect(static_cast<int>(label.x), static_cast<int>(d), labelExtent_.width(), labelExtent_.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdWString(label.text));
}

void CMarkedSeekBar::PaintRanges(QImage& image) {
  const int width = view_.width;
  // A range covers the track's full pitch, so its tint and edges run through the waveform rows
  // too.
  const int height = geometry_.TrackPitch();
  CInOutEditor editor = Editor();
  for (INT track = 0; track < geometry_.trackCount; ++track) {
    const int top = geometry_.RowTop(track);
    for (const auto& range : editor.RangesInTimeOrder(track)) {
      const INT in = PixelOf(range->in);
      const INT out = PixelOf(range->out);
      // With both ends on one pixel there is no width to tint, so a single black line stands for
      // the range.
      if (in == out) {
        FillRect(image, QRect(in, top, 1, height), Qt::black);
        continue;
      }
      // The tint is clipped to the view, while the edge lines below test the unclipped ends. In a
      // view 800 wide, a range from -40 to 90 is tinted from 0 to 89 and gets one line, at 90.
      const INT left = std::clamp(std::min(in, out), 0, width);
      const INT right = std::clamp(std::max(in, out), 0, width);
      BlendRect(image, QRect(left, top, right - left, height), out < in ? kReversedRange : kRange);
      for (const INT edge : {std::min(in, out), std::max(in, out)})
        if (edge >= 0 && edge <= width) FillRect(image, QRect(edge, top, 1, height), Qt::black);
    }
  }
}

void CMarkedSeekBar::PaintCursor(QImage& image) {
  const INT x = PixelOf(cursor_);
  if (x < 0 || x > view_.width) return;
  // Two pixels wide, columns x - 1 and x, leaving the first and last row of the bands untouched.
  // Inverting twice restores the pixels, so this may run only once on each freshly drawn buffer.
  InvertRect(image, QRect(x - 1, 1, 2, geometry_.Bottom() - 2));
}
