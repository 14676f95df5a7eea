/*
 * Maps a level in dB to a rectangle in the window and the matching rows of the scale image. Both
 * are measured up from the bottom by the same fraction of 60 dB, so a given level shows the same
 * part of the scale at any window size.
 */
#include "JovFilePlayer/preview/levelmeter/LevelMeterGeometry.h"

#include <algorithm>

namespace {

struct Bars {
  int width;
  int height;  // usable height, below the top margin
  int top;     // the top margin
  int x;
};

// Two equal bars with a margin before, between and after them. A client of 100 by 308 at scale 1
// gives width 38, top 8, height 300 and x of 8 and 54.
Bars BarsOf(int channel, QSize client, float scaleX, float scaleY) {
  const double margin = 8.0 * scaleX;
  const int width = static_cast<int>((client.width() - 3.0 * margin) * 0.5);
  const int top = static_cast<int>(8.0 * scaleY);
  const int height = client.height() - top;
  return {width, height, top, static_cast<int>((width + margin) * channel + margin)};
}

// Above the floor, in dB: 0 to 60.
double AboveFloor(double value) { return std::clamp(value, kLevelMeterFloorDb, 0.0) - kLevelMeterFloorDb; }

}  // namespace

std::optional<LevelMeterStrip> LevelBar(double level, int channel, QSize client, int imageHeight, float scaleX,
                                        float scaleY) {
  const double above = AboveFloor(level);
  const Bars bars = BarsOf(channel, client, scaleX, scaleY);
  if (above <= 0 || bars.width <= 0 || bars.height <= 0 || imageHeight <= 0) return std::nullopt;
  // At -15 dB, above is 45: with a height of 300 the bar is 225 high, and a 600-row image is read
  // from row 150 down.
  const int barHeight = static_cast<int>(above * bars.height / 60.0);
  // A level just above the floor can truncate to no rows at all.
  if (barHeight <= 0) return std::nullopt;
  LevelMeterStrip strip;
  strip.target = QRect(bars.x, bars.top + bars.height - barHeight, bars.width, barHeight);
  strip.sourceTop = imageHeight - static_cast<int>(imageHeight * above / 60.0);
  strip.sourceHeight = imageHeight - strip.sourceTop;
  return strip;
}

std::optional<LevelMeterStrip> PeakMarker(double peak, int channel, QSize client, int imageHeight, float scaleX,
                                          float scaleY) {
  const double above = AboveFloor(peak);
  const Bars bars = BarsOf(channel, client, scaleX, scaleY);
  if (above <= 0 || bars.width <= 0 || bars.height <= 0 || imageHeight <= 0) return std::nullopt;
  const int markerHeight = static_cast<int>(2.0 * scaleY);
  LevelMeterStrip strip;
  strip.target =
      QRect(bars.x, bars.top + bars.height - static_cast<int>(above * bars.height / 60.0), bars.width, markerHeight);
  // Stopping at the last row leaves at least one row to read, so the clamp below never gets an
  // upper bound under 1.
  strip.sourceTop = std::min(imageHeight - static_cast<int>(imageHeight * above / 60.0), imageHeight - 1);
  // The marker's height converted to image rows: 2 pixels of a 300-pixel bar are 4 rows of a
  // 600-row image.
  strip.sourceHeight =
      std::clamp(static_cast<int>(2.0 * scaleY * imageHeight / bars.height), 1, imageHeight - strip.sourceTop);
  return strip;
}
