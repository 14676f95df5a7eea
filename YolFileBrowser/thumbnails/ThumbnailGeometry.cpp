/*
 * Works out which frames a row of thumbnails shows, where a picture sits in its cell, and how
 * interlaced lines are blended. The functions keep no state and do not call each other; a caller
 * combines them through plain numbers and buffers.
 */
#include "YolFileBrowser/thumbnails/ThumbnailGeometry.h"

#include <algorithm>
#include <cstring>

std::int64_t WholeFramesPerSecond(std::uint64_t packedRate) {
  const auto numerator = static_cast<std::int64_t>(packedRate & 0xFFFFFFFFu);
  const auto denominator = static_cast<std::int64_t>(packedRate >> 32);
  if (numerator == 0 || denominator == 0) return 30;
  // Adding denominator - 1 before the division rounds up: 30000 over 1001 gives 31000 / 1001 = 30.
  return (numerator + denominator - 1) / denominator;
}

std::vector<std::int64_t> MultipleThumbnailFrames(std::int64_t total, std::int64_t start, std::int64_t posterFrame) {
  if (start >= total) start = 0;
  // The division rounds down, so the last cell stays below total: 1200 frames from 0 give step 100
  // and cells 0 to 1100. With fewer than twelve frames left the step is 0 and the cells repeat
  // start.
  const std::int64_t step = (total - start) / kThumbnailCells;
  std::vector<std::int64_t> frames;
  for (int cell = 0; cell < kThumbnailCells; ++cell) frames.push_back(start + cell * step);
  if (posterFrame != -1) frames[0] = posterFrame;
  return frames;
}

QRect FitInCell(int x, int width, int height, std::uint32_t ax, std::uint32_t ay) {
  if (ax == 0 || ay == 0) ax = ay = 1;
  if (width <= 0 || height <= 0) return {x, 0, kThumbnailCellWidth, kThumbnailHeight};
  const std::int64_t shapedWidth = std::int64_t{width} * ax;
  const std::int64_t shapedHeight = std::int64_t{height} * ay;
  // Cross-multiplied comparison of the two aspect ratios, without rounding. 2000 x 1000 square
  // pixels are wider than the cell and become 400 x 200 at y 12; 1440 x 1080 becomes 300 x 225,
  // moved right by 50.
  if (shapedHeight * kThumbnailCellWidth < shapedWidth * kThumbnailHeight) {
    const int drawn = static_cast<int>(shapedHeight * kThumbnailCellWidth / shapedWidth);
    return {x, (kThumbnailHeight - drawn) / 2, kThumbnailCellWidth, drawn};
  }
  const int drawn = static_cast<int>(shapedWidth * kThumbnailHeight / shapedHeight);
  return {x + (kThumbnailCellWidth - drawn) / 2, 0, drawn, kThumbnailHeight};
}

namespace {

int HalfRounded(int sum) { return (sum + 1) / 2; }

}  // namespace

void FilterInterlacedLines(const std::uint8_t* source, int stride, int rowBytes, int height, std::uint8_t* out) {
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* line = source + std::int64_t{row} * stride;
    std::uint8_t* target = out + std::int64_t{row} * stride;
    if (row == 0 || row == height - 1) {
      std::memcpy(target, line, static_cast<size_t>(rowBytes));
      continue;
    }
    const std::uint8_t* above = line - stride;
    const std::uint8_t* below = line + stride;
    for (int i = 0; i < rowBytes; ++i)
      target[i] = static_cast<std::uint8_t>(HalfRounded(HalfRounded(above[i] + below[i]) + line[i]));
  }
}
