#pragma once
// Raw pictures made by the ffmpeg command-line tool, as reference bytes for
// pixel layouts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One frame of a single flat colour (every luma and chroma sample differs
// from the others) at the given size, in ffmpeg's pixel format, written
// with the given video encoder ("rawvideo" gives the planes back to back).
// None, with the reason in error, when ffmpeg fails.
std::optional<std::vector<std::uint8_t>> MakeRawVideoFrame(const std::string& pixelFormat, int width, int height,
                                                           const std::string& encoder, std::string& error);
