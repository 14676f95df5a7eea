#pragma once
// Formats, frames and present targets the renderer tests start from, and
// ffmpeg's colour bars with their RGB reference.

#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RovaVideoFrame.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11.h"
#include "platform/gfx/PresentTarget.h"

using Bytes = std::vector<std::uint8_t>;

struct FrameShape {
  UINT fourCC;
  INT width;
  INT height;
  UINT64 displayAspectRatio = 0;
  UINT64 frameRate = RovaMakePair(25, 1);
  INT fieldOrder = 2;
  bool fullRange = false;
  INT matrix = 2;  // H.273 matrix coefficients; 2 unspecified
  INT primaries = 2;
  INT transfer = 2;
};

platform::ComPtr<IRovaVideoInfo> MakeFormat(const FrameShape& shape);

// A system-memory frame holding pixels laid out plane after plane at
// default pitches (ffmpeg's rawvideo layout); a black one without pixels.
platform::ComPtr<IRovaVideoFrame> MakeFrame(const FrameShape& shape, const Bytes* pixels = nullptr);

// A shown present target of width x height, its size known to other threads.
std::unique_ptr<platform::gfx::PresentTarget> MakeTarget(int width, int height);

// The pixel formats the colour bars are shown in.
struct BarsFormat {
  const char* name;
  UINT fourCC;
  const char* pixelFormat;  // ffmpeg's name
};
inline constexpr BarsFormat kBarsFormats[] = {
    {"NV12", VideoFourCC_NV12, "nv12"}, {"P010", VideoFourCC_P010, "p010le"}, {"YUY2", VideoFourCC_YUY2, "yuyv422"}};

// ffmpeg's SMPTE HD colour bars in pixelFormat, of that matrix (ffmpeg's
// name: "bt601", "bt709", "bt2020") and range.
std::optional<Bytes> FfmpegBarsWithMatrix(const std::string& pixelFormat, int width, int height,
                                          const std::string& matrix, bool fullRange);
std::optional<Bytes> FfmpegBars(const std::string& pixelFormat, int width, int height, bool bt709, bool fullRange);

// How the reference rounds: as the colour converter does (accurate
// rounding, full chroma interpolation), with ffmpeg's default flags, or
// exactly with the chroma of the default route (each pair's sample
// repeated across, 4:2:0 rows interpolated down by the bicubic), which
// ffmpeg's default table-driven conversion rounds up to three levels off.
enum class Rounding { ColourConverter, FfmpegDefault, ExactRepeatedChroma };

// The picture through ffmpeg's converter into BGRA, read with that matrix
// and range, scaled to scale ("w:h") when given.
std::optional<Bytes> FfmpegBgraWithMatrix(const Bytes& picture, const std::string& pixelFormat, int width, int height,
                                          const std::string& matrix, bool fullRange, Rounding rounding,
                                          const std::string& scale = {});
std::optional<Bytes> FfmpegBgra(const Bytes& picture, const std::string& pixelFormat, int width, int height, bool bt709,
                                bool fullRange, Rounding rounding, const std::string& scale = {});

// What the Direct3D 11 and DXVA2 renderers' pictures of the bars are
// compared with. Limited range: the exact conversion of the default route's
// chroma, since ffmpeg's default table-driven conversion rounds some bars
// three levels off. Full range: ffmpeg's default conversion, since the
// exact one's 8-bit 4:4:4 step clips the cubic's overshoot at the bars'
// edges (up to 17 levels on BT.601 4:2:0), which the default keeps.
std::optional<Bytes> RendererBarsReference(const Bytes& bars, const BarsFormat& format, int width, int height,
                                           bool bt709, bool fullRange);

// The image's pixels as B, G, R, A bytes.
Bytes BgraBytes(const QImage& image);

// The largest difference of the colour bytes (not alpha) of two BGRA pictures.
int LargestColourDifference(const Bytes& a, const Bytes& b);

// A frame that claims a memory kind of neither known sort and otherwise
// answers as the frame it wraps.
platform::ComPtr<IRovaVideoFrame> MakeFrameOfUnknownKind(IRovaVideoFrame* wrapped);

// Fills an 8-bit BGRA picture: grey, with a coloured square of side in each
// corner (top-left red, top-right green, bottom-left blue, bottom-right
// white).
Bytes CornerMarkedBgra(int width, int height, int side);

// Whether two colours differ by no more than the converter's rounding.
bool Near(QRgb shown, QRgb expected);

// An NV12 texture frame on device holding pixels laid out as ffmpeg's nv12.
platform::ComPtr<IRovaVideoFrame> MakeNv12TextureFrame(const FrameShape& shape, const Bytes& pixels,
                                                       ID3D11Device* device);
