#pragma once
// The arithmetic of clip thumbnails: which frames the pictures show and
// where a frame sits in its 400 x 225 cell.

#include <QRect>
#include <cstdint>
#include <vector>

inline constexpr int kThumbnailCellWidth = 400;
inline constexpr int kThumbnailHeight = 225;
inline constexpr int kThumbnailCells = 12;

// ⌈numerator / denominator⌉ of a packed rate (numerator low, denominator
// high 32 bits); a rate with a zero term counts as 30 frames a second.
std::int64_t WholeFramesPerSecond(std::uint64_t packedRate);

// The frames of the twelve cells over total frames starting at start
// (start counts as 0 when it is not below the total); the poster frame, when
// set (not -1), replaces the first.
std::vector<std::int64_t> MultipleThumbnailFrames(std::int64_t total, std::int64_t start, std::int64_t posterFrame);

// Where a width x height picture of pixel shape ax:ay lands in a cell at x:
// as wide as the cell or as high, centred the other way. A zero shape term
// counts as square pixels.
QRect FitInCell(int x, int width, int height, std::uint32_t ax, std::uint32_t ay);

// Smooths the combing of an interlaced picture: each line between the first
// and the last becomes ((above + below) / 2 + line) / 2 per byte, each
// halving rounded to nearest.
void FilterInterlacedLines(const std::uint8_t* source, int stride, int rowBytes, int height, std::uint8_t* out);
