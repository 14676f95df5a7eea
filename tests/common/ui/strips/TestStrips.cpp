/*
 * Gives each strip's flat colour from a fixed table; the index is unchecked, so state must be 0 to
 * 3.
 */
#include "TestStrips.h"

QColor FlatStateColour(int state) {
  static const QColor colours[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200), QColor(90, 90, 90)};
  return colours[state];
}

QColor FlatArrowColour(int state) {
  static const QColor colours[] = {QColor(240, 200, 0), QColor(0, 200, 240), QColor(240, 0, 200), QColor(150, 150, 0)};
  return colours[state];
}
