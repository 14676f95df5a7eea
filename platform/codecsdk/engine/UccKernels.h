#pragma once
// Sample kernels of the colour converter for the FourCCs libswscale 5.1
// cannot read or write: each moves the samples of a frame into an
// intermediate picture of a libswscale format (unpack) or back (pack). The
// pictures are allocated by the caller at the frame's size.

#include <cstdint>

#include "platform/codecsdk/engine/UccFormats.h"

namespace platform::codecsdk {

// v210: six 4:2:2 pixels of 10-bit samples in four little-endian words;
// intermediate yuv422p10le.
void UnpackV210(const UccFrame& source, const SwsPicture& picture, int width, int height);
void PackV210(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// Y210, Y212, Y216: 16-bit Y, U, Y, V with the samples in the high bits;
// intermediate yuv422p16le.
void UnpackY2xx(const UccFrame& source, const SwsPicture& picture, int width, int height);
template <int Depth>
void PackY2xx(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// Y410: 10-bit U, Y, V and 2-bit alpha in one little-endian word;
// intermediate yuva444p10le.
void UnpackY410(const UccFrame& source, const SwsPicture& picture, int width, int height);
void PackY410(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// Y416: 16-bit U, Y, V, A; intermediate yuva444p16le.
void UnpackY416(const UccFrame& source, const SwsPicture& picture, int width, int height);
void PackY416(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// AB10 (red in the low bits) and AR10 (blue in the low bits): three 10-bit
// colours and 2-bit alpha in one little-endian word; intermediate bgra64le,
// which libswscale copies from and to A64L unchanged.
template <bool RedLow>
void UnpackRgb10(const UccFrame& source, const SwsPicture& picture, int width, int height);
template <bool RedLow>
void PackRgb10(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// b64a: big-endian 16-bit A, R, G, B; intermediate bgra64le.
void UnpackB64a(const UccFrame& source, const SwsPicture& picture, int width, int height);
void PackB64a(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// AYUV (bytes V, U, Y, A) and VUYA (bytes A, Y, U, V); intermediate yuva444p.
struct ByteOrder {
  int y, u, v, a;
};
inline constexpr ByteOrder kAyuvBytes{2, 1, 0, 3};
inline constexpr ByteOrder kVuyaBytes{1, 2, 3, 0};
template <const ByteOrder& Order>
void UnpackYuva8(const UccFrame& source, const SwsPicture& picture, int width, int height);
template <const ByteOrder& Order>
void PackYuva8(const SwsPicture& picture, const UccFrame& destination, int width, int height);

// Planar samples of a depth libswscale has no format for, in the low bits of
// 16-bit values; intermediate the 16-bit planar format of the same layout.
template <int Depth, AVPixelFormat Intermediate>
void UnpackLowBits(const UccFrame& source, const SwsPicture& picture, int width, int height);
template <int Depth, AVPixelFormat Intermediate>
void PackLowBits(const SwsPicture& picture, const UccFrame& destination, int width, int height);

}  // namespace platform::codecsdk
