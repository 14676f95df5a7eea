#pragma once
// Raw pictures made and converted by the ffmpeg tool, the reference the
// colour converter is held against.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// How the ffmpeg tool names a raw layout: a pixel format, and the codec for
// layouts that FFmpeg keeps as codecs (v210).
struct FfmpegLayout {
  std::string pixelFormat;
  std::string codec = "rawvideo";
};

// One frame of ffmpeg's moving test pattern (every row and column differs)
// in layout at width x height; none when ffmpeg fails.
std::optional<Bytes> MakeTestPattern(const FfmpegLayout& layout, int width, int height);

// One frame of a flat colour given as ffmpeg names it ("black", "white"),
// video range.
std::optional<Bytes> MakeFlatColour(const std::string& colour, const FfmpegLayout& layout, int width, int height);

// ffmpeg's own conversion of a raw frame, with the converter's scaling
// flags, BT.709 on both sides and the range named ("tv" or "pc") per side.
std::optional<Bytes> ConvertWithFfmpeg(const Bytes& frame, const FfmpegLayout& from, int width, int height,
                                       const std::string& fromRange, const FfmpegLayout& to, int toWidth, int toHeight,
                                       const std::string& toRange);
