#pragma once
// Raw pictures made and filtered by the ffmpeg tool, the reference the
// scaler's output is held against.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// One frame of ffmpeg's test pattern (every row and column differs) in
// pixelFormat at width x height; none when ffmpeg fails.
std::optional<Bytes> FfmpegPattern(const std::string& pixelFormat, int width, int height);

// frame (pixelFormat, width x height) through ffmpeg's filter chain, written
// as outputFormat; none when ffmpeg fails.
std::optional<Bytes> FfmpegFiltered(const Bytes& frame, const std::string& pixelFormat, int width, int height,
                                    const std::string& filters, const std::string& outputFormat);

// Peak signal-to-noise ratio of two 8-bit pictures in dB, over the bytes
// that keep(index) accepts; infinity when they are equal.
double Psnr(const Bytes& a, const Bytes& b, bool (*keep)(std::size_t) = nullptr);
