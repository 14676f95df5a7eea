/*
 * Computes the geometry of the timeline band from sizes and DPI scales, without touching a widget.
 * The tool row, the time-code panel and the bands below share the same scaled margins: 6 at the
 * sides, 8 above the row and 16 between the reference height and the bands. A change to one margin
 * therefore has to be carried through the other functions.
 */
#include "JovFilePlayer/timeline/window/TimelineToolRow.h"

namespace {

// Truncates toward zero: 6 pixels at a scale of 1.25 give 7.
int Scaled(int pixels, float scale) { return static_cast<int>(static_cast<float>(pixels) * scale); }

}  // namespace

std::vector<std::optional<int>> LayOutToolRow(const std::vector<ToolRowItem>& items, int rightLimit, float scaleX) {
  std::vector<std::optional<int>> places(items.size());
  int x = Scaled(6, scaleX);
  const int gap = Scaled(6, scaleX);
  bool overflow = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Once set, overflow stays set, so a narrow later item cannot slip in after a wide one. With
    // limit 100, scale 1 and widths 40, 40 and 20, the places are 6 and 52; the third would end at
    // 118 and is dropped. A hidden item is tested too, but takes no room.
    overflow = overflow || x + items[i].width > rightLimit;
    if (overflow || !items[i].shown) continue;
    places[i] = x;
    x += items[i].width + gap;
  }
  return places;
}

int ToolRowTop(int referenceHeight, int height, float scaleY) {
  return Scaled(8, scaleY) + (referenceHeight - height) / 2;
}

QRect TimeCodePanel::valueRect() const {
  const QPoint at = valueAt(0);
  // QRect's two-corner form includes its bottom right point, hence the step back by one. The
  // bottom edge meets the top of the second value line at 19.
  return QRect(at, QPoint(picture.left() + picture.width(), picture.top() + Scaled(19, scaleY)) - QPoint(1, 1));
}

QPoint TimeCodePanel::labelAt(int line) const {
  return picture.topLeft() + QPoint(Scaled(5, scaleX), Scaled(line == 0 ? 6 : 21, scaleY));
}

QPoint TimeCodePanel::valueAt(int line) const {
  return picture.topLeft() + QPoint(Scaled(40, scaleX), Scaled(line == 0 ? 4 : 19, scaleY));
}

TimeCodePanel PlaceTimeCodePanel(int clientWidth, int referenceHeight, QSize image, float scaleX, float scaleY) {
  TimeCodePanel panel;
  panel.scaleX = scaleX;
  panel.scaleY = scaleY;
  const int right = clientWidth - Scaled(6, scaleX);
  const int width = Scaled(image.width(), scaleX);
  const int height = Scaled(image.height(), scaleY);
  // The repaint area has the full image size and the picture half of it, both ending at the same
  // right edge and centred on the same height. A 200 wide image in an 800 wide client at scale 1
  // gives left edges of 594 and 694.
  panel.rect = QRect(right - width, (referenceHeight - height) / 2 + Scaled(8, scaleY), width, height);
  const int drawnWidth = static_cast<int>(static_cast<float>(image.width()) * scaleX * 0.5f);
  const int drawnHeight = static_cast<int>(static_cast<float>(image.height()) * scaleY * 0.5f);
  panel.picture =
      QRect(right - drawnWidth, (referenceHeight - drawnHeight) / 2 + Scaled(8, scaleY), drawnWidth, drawnHeight);
  return panel;
}

TimelineBands PlaceTimelineBands(int clientWidth, int referenceHeight, int headerWidth, int seekBarHeight, float scaleX,
                                 float scaleY) {
  const int left = Scaled(6, scaleX);
  const int top = referenceHeight + Scaled(16, scaleY);
  TimelineBands bands;
  bands.header = QRect(left, top, headerWidth, seekBarHeight);
  const int barLeft = left + headerWidth;
  bands.seekBar = QRect(barLeft, top, clientWidth - barLeft - Scaled(6, scaleX), seekBarHeight);
  return bands;
}

int TimelinePreferredHeight(int referenceHeight, int seekBarHeight, bool movieMode, float scaleY) {
  // The 22 is the 16 above the bands plus a margin of 6 below them.
  return referenceHeight + Scaled(22, scaleY) + (movieMode ? seekBarHeight : 0);
}
