/*
 * Scales horizontal units by a quarter of the font's average letter width and vertical ones by an
 * eighth of its height.
 */
#include "common/ui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

QSize DialogUnitsToPixels(const QWidget& widget, int widthDlu, int heightDlu) {
  const QFontMetrics metrics(widget.font());
  static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The average over 52 letters, rounded: an advance of 390 gives 390 / 26 = 15, then (15 + 1) / 2
  // = 8.
  const int baseX = (metrics.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
  const int baseY = metrics.height();
  return QSize(widthDlu * baseX / 4, heightDlu * baseY / 8);
}
