/*
 * Paints small status badges over a clip thumbnail, using pictures that are built once in the
 * constructor. The badge methods test one property of the clip, compute a target rectangle and
 * scale a finished picture into it. The 3D and channel badges are cut from one shared strip and
 * take the next grid slot through the caller's counter, while the NEW and flag badges sit at the
 * tile's origin. Positions are laid out for a 400 by 225 tile, then multiplied by display scale
 * and zoom percentage.
 */
#include "YolFileBrowser/views/CClipBadgePainter.h"

#include <ctime>

#include "YolClipInfo.h"
#include "common/time/CivilDate.h"
#include "platform/win/Records.h"

namespace {

constexpr int kCellWidth = 130;
constexpr int kCellHeight = 45;
constexpr int kCellTwoChannels = 520;
constexpr int kCell3D = 910;

// The badge strip: captions on rounded dark plates, in the cells the painter uses.
QImage MakeStrip() {
  // The strip is 2080 pixels wide and has no alpha channel, so the black around the rounded plates
  // covers the thumbnail as well.
  QImage strip(16 * kCellWidth, kCellHeight, QImage::Format_RGB32);
  strip.fill(Qt::black);
  QPainter painter(&strip);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(28);
  font.setBold(true);
  painter.setFont(font);
  // The offsets must stay in step with kCellTwoChannels and kCell3D, because the drawing methods
  // find a caption purely by its x position.
  const std::pair<int, const char*> cells[] = {{520, "2CH"}, {650, "3CH"}, {780, "4CH"}, {910, "3D"}};
  for (const auto& [x, caption] : cells) {
    const QRect cell(x + 2, 2, kCellWidth - 4, kCellHeight - 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x5A, 0x9E));
    painter.drawRoundedRect(cell, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(cell, Qt::AlignCenter, QString::fromLatin1(caption));
  }
  return strip;
}

QImage MakeCornerBadge(const QColor& colour, const QString& caption) {
  QImage badge(94, 73, QImage::Format_ARGB32);
  badge.fill(Qt::transparent);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // The triangle fills the top-left half of the picture; the rest stays transparent and lets the
  // thumbnail show through.
  painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(94, 0), QPoint(0, 73)}));
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(18);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(2, 4, 60, 30), Qt::AlignLeft | Qt::AlignTop, caption);
  return badge;
}

// Turns a date into a day number with the time as a fraction, so 18:00 adds 0.75. Milliseconds are
// dropped.
double DaysOf(const SYSTEMTIME& time) {
  return static_cast<double>(civil::DaysFromCivil(time.wYear, time.wMonth, time.wDay)) +
         (time.wHour * 3600.0 + time.wMinute * 60.0 + time.wSecond) / 86400.0;
}

SYSTEMTIME LocalNow() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return platform::ToSystemTime(local, 0);
}

}  // namespace

// Slots run left to right, three to a row, and rows stack upwards. Slot 4 at scale 1 and 50
// percent has design position (135, 128), which gives an offset of (67, 64) and a size of 65 by
// 22, since fractions are cut off.
QRect BadgeSlotRect(int slot, QPoint origin, float scaleX, float scaleY, int percent) {
  const int designX = (slot % 3) * 133 + 2;
  const int designY = 178 - (slot / 3) * 50;
  const int left = origin.x() + static_cast<int>(static_cast<float>(designX) * scaleX) * percent / 100;
  const int top = origin.y() + static_cast<int>(static_cast<float>(designY) * scaleY) * percent / 100;
  const int width = static_cast<int>(scaleX * static_cast<float>(kCellWidth * percent) / 100.0f);
  const int height = static_cast<int>(scaleY * static_cast<float>(kCellHeight * percent) / 100.0f);
  return {left, top, width, height};
}

QRect CornerBadgeRect(QSize image, QPoint origin, float scaleX, float scaleY, int percent) {
  return {origin.x(), origin.y(),
          static_cast<int>(static_cast<float>(image.width()) * scaleX * static_cast<float>(percent) / 100.0f),
          static_cast<int>(static_cast<float>(image.height()) * scaleY * static_cast<float>(percent) / 100.0f)};
}

CClipBadgePainter::CClipBadgePainter(std::shared_ptr<CBrowserSetting> settings, float scaleX, float scaleY,
                                     QImage newBadge, QImage flagBadge)
    : now(LocalNow),
      settings_(std::move(settings)),
      scaleX_(scaleX),
      scaleY_(scaleY),
      strip_(MakeStrip()),
      newBadge_(newBadge.isNull() ? MakeCornerBadge(QColor(0xE0, 0x30, 0x30), QStringLiteral("NEW")) : newBadge),
      flagBadge_(flagBadge.isNull() ? MakeCornerBadge(QColor(0xF0, 0xA0, 0x20), QStringLiteral("\u2691")) : flagBadge) {
}

// cellX is a pixel offset into the strip, not a cell number.
void CClipBadgePainter::DrawStripCell(QPainter& painter, QRect target, int cellX) {
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, strip_, QRect(cellX, 0, kCellWidth, kCellHeight));
}

// The slot counter moves on only when a badge is drawn, so the badges of one tile close up without
// gaps.
int CClipBadgePainter::Draw3DBadge(QPainter& painter, QPoint origin, IYolClipInfo& clip, int percent, int& slot) {
  if (!(clip.GetClipType() & kClipType3D)) return 0;
  DrawStripCell(painter, BadgeSlotRect(slot++, origin, scaleX_, scaleY_, percent), kCell3D);
  return 0;
}

int CClipBadgePainter::DrawMultiChannelBadge(QPainter& painter, QPoint origin, IYolClipInfo& clip, int percent,
                                             int& slot) {
  const auto channels = platform::QueryAs<IYolClipMultiChannelMovieInfo>(&clip);
  if (!channels) return 1;
  const ULONG count = channels->GetChannelCount();
  // The lower bound also protects the unsigned subtraction below. Three channels give 520 + 130 *
  // 1 = 650, the 3CH cell.
  if (count < 2 || count > 4) return 0;
  DrawStripCell(painter, BadgeSlotRect(slot++, origin, scaleX_, scaleY_, percent),
                kCellTwoChannels + kCellWidth * static_cast<int>(count - 2));
  return 0;
}

int CClipBadgePainter::DrawNewBadge(QPainter& painter, QPoint origin, IYolClipInfo& clip, int percent) {
  SYSTEMTIME recorded{};
  if (FAILED(clip.GetRecordDate(&recorded))) return 1;
  const INT period = settings_ ? settings_->GetDisplayNewIconBadgePeriod() : 3;
  // The age counts fractions of a day: with a period of 3, a clip recorded on the 1st at 12:00
  // loses the badge on the 4th at 12:00. A recording date in the future gives a negative age and
  // also counts as new.
  if (DaysOf(now()) - DaysOf(recorded) < period)
    painter.drawImage(CornerBadgeRect(newBadge_.size(), origin, scaleX_, scaleY_, percent), newBadge_);
  return 0;
}

int CClipBadgePainter::DrawFlagBadge(QPainter& painter, QPoint origin, IYolClipInfo& clip, int percent) {
  if (!(clip.GetClipType() & kClipTypeAnalysed)) return 1;
  painter.drawImage(CornerBadgeRect(flagBadge_.size(), origin, scaleX_, scaleY_, percent), flagBadge_);
  return 0;
}
