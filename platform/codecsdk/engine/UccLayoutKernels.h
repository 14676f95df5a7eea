#pragma once
// Sample kernels for FourCCs whose samples a libswscale format holds in
// another arrangement: the kernels only move, repeat or average samples
// between the frame and the intermediate picture.

#include "platform/codecsdk/engine/UccFormats.h"

namespace platform::codecsdk {

// VYUY: bytes Cr, Y, Cb, Y per pixel pair; intermediate uyvy422.
void UnpackVyuy(const UccFrame& source, const SwsPicture& picture, int width, int height);
void PackVyuy(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// 410P: planar, chroma at quarter width and half height; intermediate
// yuv411p, each chroma row taken twice (unpack) or two rows averaged (pack).
void Unpack410P(const UccFrame& source, const SwsPicture& picture, int width, int height);
void Pack410P(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// Y41P: eight pixels in twelve bytes, U0 Y0 V0 Y1 U4 Y2 V4 Y3 Y4 Y5 Y6 Y7;
// intermediate yuv411p.
void UnpackY41P(const UccFrame& source, const SwsPicture& picture, int width, int height);
void PackY41P(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// Y211 (bytes Y0 U0 Y2 V0 per four pixels) and 211P (planar, luma at half
// width and chroma at quarter width): one luma sample for two pixels;
// intermediate yuv411p, each luma sample taken twice (unpack) or two pixels
// averaged (pack).
void UnpackY211(const UccFrame& source, const SwsPicture& picture, int width, int height);
void PackY211(const SwsPicture& picture, const UccFrame& destination, int width, int height);
void Unpack211P(const UccFrame& source, const SwsPicture& picture, int width, int height);
void Pack211P(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// CLJR: four pixels in one big-endian 32-bit word, from the top bit 5-bit
// Y3, Y2, Y1, Y0, then 6-bit U and V (FFmpeg's reading of the format);
// intermediate yuv411p.
void UnpackCljr(const UccFrame& source, const SwsPicture& picture, int width, int height);
void PackCljr(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// XYZ+8 (bytes X, Y, Z) and XYZ+12 (little-endian 16-bit X, Y, Z in the low
// bits); intermediate xyz12le, whose samples lie in the high bits.
template <int Depth>
void UnpackXyz(const UccFrame& source, const SwsPicture& picture, int width, int height);
template <int Depth>
void PackXyz(const SwsPicture& picture, const UccFrame& destination, int width, int height);

}  // namespace platform::codecsdk
