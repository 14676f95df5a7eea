#pragma once
// The level meter's bars as rectangles: where a channel's level bar and
// peak marker go in the window and which rows of the scale image fill them.
// The scale runs from 0 dB at the image's top row to -60 dB at its bottom;
// levels and peaks outside -60 to 0 dB are held to it, so a bar never grows
// past its area or reads rows above the image.

#include <QRect>
#include <QSize>
#include <optional>

inline constexpr double kLevelMeterFloorDb = -60.0;
// What the player reports for a channel without a value.
inline constexpr double kNoLevel = -10000000.0;

struct LevelMeterStrip {
  QRect target;  // in the window
  int sourceTop = 0;
  int sourceHeight = 0;
};

// The level bar of channel 0 (left) or 1 (right); none at -60 dB or below.
std::optional<LevelMeterStrip> LevelBar(double level, int channel, QSize client, int imageHeight, float scaleX,
                                        float scaleY);
// The peak marker, two pixels times the DPI y scale high; none at -60 dB or below.
std::optional<LevelMeterStrip> PeakMarker(double peak, int channel, QSize client, int imageHeight, float scaleX,
                                          float scaleY);
