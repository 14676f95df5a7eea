/*
 * Packs the selected markers for the clipboard and for dragging. StillFileUrls turns them into
 * file URLs, MakeStillClipboardData puts those URLs and one decoded picture into a QMimeData, and
 * MakeStillDragPicture paints a fanned stack of thumbnails with DrawBadge on top.
 */
#include "JovFilePlayer/lists/still/StillTransfer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cwchar>

#include "JovFilePlayer/lists/still/StillPictureFile.h"
#include "platform/text/Path.h"

namespace {

std::wstring PathOf(const _JOV_UI_STATE_MARKER_INFO& marker) {
  return std::wstring(marker.filePath, wcsnlen(marker.filePath, std::size(marker.filePath)));
}

void DrawBadge(QPainter& painter, const QRect& front, int count, const QFont& font) {
  const QString text = QString::number(count);
  const QFontMetrics metrics(font);
  const QSize textSize = metrics.size(Qt::TextSingleLine, text);
  QRect badge(QPoint(0, 0), textSize + QSize(20, 16));
  badge.moveCenter(front.center());
  // The right edge is corrected first and the left edge last, so a badge wider than the picture
  // lines up on the left and runs over on the right.
  if (badge.right() > front.right()) badge.moveRight(front.right());
  if (badge.left() < front.left()) badge.moveLeft(front.left());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(badge, 5, 5);
  painter.setBrush(QColor(0x6E, 0x6E, 0x6E));
  painter.drawRoundedRect(badge.adjusted(2, 2, -2, -2), 5, 5);
  painter.setPen(Qt::white);
  painter.setFont(font);
  painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace

QList<QUrl> StillFileUrls(const std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers) {
  QList<QUrl> urls;
  QStringList seen;
  for (const JOV_UI_STATE_MARKER_INFO_PTR& marker : markers) {
    if (!marker) continue;
    const std::wstring path = PathOf(*marker);
    if (path.empty()) continue;
    const QString local = QString::fromStdString(platform::PathFromWide(path).string());
    // The first spelling met is kept, and the URLs follow the order of the markers.
    if (seen.contains(local, Qt::CaseInsensitive)) continue;
    seen.push_back(local);
    urls.push_back(QUrl::fromLocalFile(local));
  }
  return urls;
}

std::unique_ptr<QMimeData> MakeStillClipboardData(const std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers) {
  const QList<QUrl> urls = StillFileUrls(markers);
  if (urls.isEmpty()) return nullptr;
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  for (const JOV_UI_STATE_MARKER_INFO_PTR& marker : markers) {
    if (!marker) continue;
    // Decoding stops at the first picture that can be read; if none can, the data still carries
    // the URLs.
    const QImage picture = ReadStillPicture(PathOf(*marker));
    if (picture.isNull()) continue;
    data->setImageData(picture);
    break;
  }
  return data;
}

QImage MakeStillDragPicture(const std::vector<std::shared_ptr<const QImage>>& thumbnails, int count, const QFont& font,
                            float scale) {
  const int shown = std::min<int>(static_cast<int>(thumbnails.size()), kStillDragPictures);
  const QSize cell(static_cast<int>(120 * scale), static_cast<int>(90 * scale));
  const int step = static_cast<int>(10 * scale);
  const int spread = step * std::max(shown - 1, 0);
  // Three thumbnails at scale 1 give step 10 and spread 20, so the picture is 140 x 110, with the
  // first cell at (0, 20) and the third at (20, 0).
  QImage picture(cell + QSize(spread, spread), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Back to front, so that the first selected covers the others.
  for (int i = shown - 1; i >= 0; --i) {
    const QRect target(QPoint(i * step, spread - i * step), cell);
    // A null thumbnail becomes a black cell and keeps its place in the stack.
    if (thumbnails[static_cast<std::size_t>(i)])
      painter.drawImage(target, *thumbnails[static_cast<std::size_t>(i)]);
    else
      painter.fillRect(target, Qt::black);
  }
  // count is drawn as given and may exceed the pictures shown; with no thumbnails there is no
  // front picture to carry a badge.
  if (shown > 0) DrawBadge(painter, QRect(QPoint(0, spread), cell), count, font);
  return picture;
}
