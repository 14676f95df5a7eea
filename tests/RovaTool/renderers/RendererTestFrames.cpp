/*
 * Builds the inputs and reference pictures that renderer tests compare against. A FrameShape
 * becomes a format, the format becomes a system-memory or texture frame, and tightly packed pixels
 * are copied into it row by row at the frame's own pitch. Colour bars come from running ffmpeg
 * into a temporary file, and the same bytes then go through an ffmpeg filter chain to give the
 * expected BGRA. The remaining helpers bring images to that BGRA byte order, measure how far two
 * pictures differ, or supply special frames and pictures. Failures come back as null or an empty
 * optional, so callers check before use.
 */
#include "RendererTestFrames.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FfmpegReference.h"
#include "RovaTool/frames/CRovaD3D11TextureVideoFrame.h"
#include "RovaTool/frames/CRovaSystemMemoryVideoFrame.h"
#include "RovaTool/records/CRovaVideoColorDescriptionInfo.h"
#include "RovaTool/records/CRovaVideoInfo.h"
#include "RovaTool/records/CRovaVideoRangeInfo.h"
#include "support/ForwardingVideoFrame.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <iterator>

using platform::ComPtr;

// Returns null when one of the objects can't be created, or when the fourCC or the aspect ratio is
// refused.
ComPtr<IRovaVideoInfo> MakeFormat(const FrameShape& shape) {
  ComPtr<IRovaVideoInfo> format;
  if (FAILED(CRovaVideoInfo::Create(format.ReleaseAndGetAddressOf()))) return nullptr;
  if (FAILED(format->SetFourCC(shape.fourCC))) return nullptr;
  format->SetSize(RovaMakePair(static_cast<UINT>(shape.width), static_cast<UINT>(shape.height)));
  // Zero means the shape gives no ratio of its own, so the picture's size serves as the ratio: 320
  // x 240 gives the pair (320, 240), which is 4:3 with square pixels.
  const UINT64 displayAspectRatio = shape.displayAspectRatio != 0
                                        ? shape.displayAspectRatio
                                        : RovaMakePair(static_cast<UINT>(shape.width), static_cast<UINT>(shape.height));
  if (FAILED(format->SetDisplayAspectRatio(displayAspectRatio))) return nullptr;
  format->SetFrameRate(shape.frameRate);
  format->SetFieldOrder(shape.fieldOrder);
  ComPtr<IRovaVideoRangeInfo> range;
  if (FAILED(CRovaVideoRangeInfo::Create(range.ReleaseAndGetAddressOf()))) return nullptr;
  range->SetRange(shape.fullRange ? 1 : 0);
  format->SetRangeInfo(range.Get());
  ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (FAILED(CRovaVideoColorDescriptionInfo::Create(colour.ReleaseAndGetAddressOf()))) return nullptr;
  colour->SetColorPrimaries(shape.primaries);
  colour->SetTransferCharacteristics(shape.transfer);
  colour->SetMatrixCoefficients(shape.matrix);
  format->SetColorDescriptionInfo(colour.Get());
  return format;
}

namespace {

// The bytes of one row of every plane of the formats the tests use.
std::size_t RowBytes(UINT fourCC, INT width) {
  // One value serves every plane because NV12 and P010 keep their chroma as interleaved pairs at
  // half width, which makes a chroma row as long as a luma row. At width 320 a row is 320 bytes in
  // NV12, 640 in P010 (two bytes a sample), 640 in YUY2 (four bytes per two pixels) and 1280 in
  // the four-byte formats.
  switch (fourCC) {
    case VideoFourCC_NV12:
      return std::size_t(width);
    case VideoFourCC_P010:
    case VideoFourCC_YUY2:
      return std::size_t(width) * 2;
    default:
      return std::size_t(width) * 4;
  }
}

}  // namespace

ComPtr<IRovaVideoFrame> MakeFrame(const FrameShape& shape, const Bytes* pixels) {
  ComPtr<IRovaVideoFrame> frame;
  if (FAILED(CRovaSystemMemoryVideoFrame::Create(frame.ReleaseAndGetAddressOf(), MakeFormat(shape).Get(), nullptr)))
    return nullptr;
  if (!pixels) return frame;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  // Runs on across the planes, as the source has no gap between rows or planes.
  std::size_t offset = 0;
  const std::size_t rowBytes = RowBytes(shape.fourCC, shape.width);
  for (INT plane = 0; plane < memory->GetPlaneCount(); ++plane) {
    BYTE* start = nullptr;
    INT width = 0, stride = 0, rows = 0;
    if (FAILED(memory->GetPlanePointer(plane, &start)) || FAILED(memory->GetPlaneLayout(plane, &width, &stride, &rows)))
      return nullptr;
    for (INT row = 0; row < rows; ++row) {
      // Pixels too short for the shape give null rather than a partly filled frame, while surplus
      // bytes are ignored. NV12 at 320 x 240 takes 240 luma and 120 chroma rows of 320 bytes,
      // 115200 in all.
      if (offset + rowBytes > pixels->size()) return nullptr;
      // The destination advances by the plane's stride, which may exceed rowBytes; the source
      // advances by rowBytes alone.
      std::memcpy(start + std::size_t(row) * stride, pixels->data() + offset, rowBytes);
      offset += rowBytes;
    }
  }
  return frame;
}

std::unique_ptr<platform::gfx::PresentTarget> MakeTarget(int width, int height) {
  auto target = std::make_unique<platform::gfx::PresentTarget>();
  target->resize(width, height);
  target->show();
  // Handles the events that resizing and showing have queued, so it has to come after both.
  QCoreApplication::processEvents();
  return target;
}

namespace {

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// A file that can't be opened gives nullopt, whereas an empty one gives an empty vector.
std::optional<Bytes> ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<Bytes> FfmpegBarsWithMatrix(const std::string& pixelFormat, int width, int height,
                                          const std::string& matrix, bool fullRange) {
  // Has to stay in scope until ReadAll has loaded the output file that lies in it.
  const TemporaryFolder folder;
  const std::string output = folder.File("bars.raw").string();
  // "pc" is ffmpeg's name for full range and "tv" its name for limited range.
  const std::string scale = "scale=out_color_matrix=" + matrix + ":out_range=" + (fullRange ? "pc" : "tv");
  // The bars source has no end of its own, so "-frames:v 1" is what stops ffmpeg after one
  // picture. "-nostdin" keeps it from reading the test's standard input.
  const std::vector<std::string> arguments{"ffmpeg",    "-nostdin", "-hide_banner",
                                           "-loglevel", "error",    "-f",
                                           "lavfi",     "-i",       "smptehdbars=rate=1:size=" + Size(width, height),
                                           "-vf",       scale,      "-frames:v",
                                           "1",         "-pix_fmt", pixelFormat,
                                           "-f",        "rawvideo", "-y",
                                           output};
  if (RunProgram(arguments).exitCode != 0) return std::nullopt;
  return ReadAll(output);
}

std::optional<Bytes> FfmpegBars(const std::string& pixelFormat, int width, int height, bool bt709, bool fullRange) {
  return FfmpegBarsWithMatrix(pixelFormat, width, height, bt709 ? "bt709" : "bt601", fullRange);
}

std::optional<Bytes> FfmpegBgraWithMatrix(const Bytes& picture, const std::string& pixelFormat, int width, int height,
                                          const std::string& matrix, bool fullRange, Rounding rounding,
                                          const std::string& scale) {
  std::string filters = "scale=";
  if (rounding == Rounding::ExactRepeatedChroma) {
    // Brought to 4:4:4 first, down by the bicubic and across by repeating
    // each sample, so that the conversion itself moves no chroma.
    const std::string depth = pixelFormat == "p010le" ? "10le" : "";
    // The intermediate formats keep the source's depth: p010le passes through yuv422p10le and
    // yuv444p10le, so its 10-bit samples aren't cut to 8 bits before the conversion to RGB.
    filters = "scale=flags=bicubic+accurate_rnd,format=yuv422p" + depth +
              ",scale=flags=neighbor+accurate_rnd,format=yuv444p" + depth +
              ",scale=flags=bicubic+accurate_rnd+full_chroma_int:";
  }
  if (!scale.empty()) filters += scale + ":";
  // FfmpegDefault adds no flags at all. With ColourConverter, a scale of "160:120", bt601 and
  // limited range, the finished filter is
  // "scale=160:120:flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp:in_color_matrix=bt601:in_range=tv:out_range=pc".
  if (rounding == Rounding::ColourConverter) filters += "flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp:";
  // The output range is full whatever the input's, since the BGRA compared spans 0 to 255.
  filters += "in_color_matrix=" + matrix + ":in_range=" + (fullRange ? "pc" : "tv") + ":out_range=pc";
  return FfmpegFiltered(picture, pixelFormat, width, height, filters, "bgra");
}

std::optional<Bytes> FfmpegBgra(const Bytes& picture, const std::string& pixelFormat, int width, int height, bool bt709,
                                bool fullRange, Rounding rounding, const std::string& scale) {
  return FfmpegBgraWithMatrix(picture, pixelFormat, width, height, bt709 ? "bt709" : "bt601", fullRange, rounding,
                              scale);
}

std::optional<Bytes> RendererBarsReference(const Bytes& bars, const BarsFormat& format, int width, int height,
                                           bool bt709, bool fullRange) {
  return FfmpegBgra(bars, format.pixelFormat, width, height, bt709, fullRange,
                    fullRange ? Rounding::FfmpegDefault : Rounding::ExactRepeatedChroma);
}

Bytes BgraBytes(const QImage& image) {
  // Format_ARGB32 holds each pixel as a 32-bit 0xAARRGGBB value, which lies in little-endian
  // memory as B, G, R, A. Its colours aren't premultiplied by alpha.
  const QImage converted = image.convertToFormat(QImage::Format_ARGB32);
  Bytes bytes;
  for (int y = 0; y < converted.height(); ++y) {
    const auto* row = converted.constScanLine(y);
    bytes.insert(bytes.end(), row, row + std::size_t(converted.width()) * 4);
  }
  return bytes;
}

int LargestColourDifference(const Bytes& a, const Bytes& b) {
  // One more than two bytes can differ by, so pictures of unequal size exceed any tolerance up to
  // 255.
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (i % 4 != 3) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
  return largest;
}

namespace {

class UnknownKindFrame final : public ForwardingVideoFrame {
 public:
  explicit UnknownKindFrame(IRovaVideoFrame* wrapped) : ForwardingVideoFrame(ComPtr<IRovaVideoFrame>(wrapped)) {}
  // The one answer that differs from the wrapped frame's.
  INT GetMemoryKind() noexcept override { return 7; }
};

}  // namespace

ComPtr<IRovaVideoFrame> MakeFrameOfUnknownKind(IRovaVideoFrame* wrapped) {
  ComPtr<IRovaVideoFrame> frame;
  platform::CreateComObject<UnknownKindFrame>(frame.ReleaseAndGetAddressOf(), platform::NoInit{}, wrapped);
  return frame;
}

Bytes CornerMarkedBgra(int width, int height, int side) {
  Bytes bytes(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // With width 8 and side 2, left covers columns 0 and 1 and right covers columns 6 and 7.
      // Should the squares overlap, the later test below wins, so bottom-right white goes over the
      // others.
      const bool left = x < side, right = x >= width - side, top = y < side, bottom = y >= height - side;
      BYTE b = 128, g = 128, r = 128;
      if (top && left) b = 0, g = 0, r = 255;
      if (top && right) b = 0, g = 255, r = 0;
      if (bottom && left) b = 255, g = 0, r = 0;
      if (bottom && right) b = 255, g = 255, r = 255;
      BYTE* pixel = &bytes[(std::size_t(y) * width + x) * 4];
      pixel[0] = b, pixel[1] = g, pixel[2] = r, pixel[3] = 255;
    }
  return bytes;
}

bool Near(QRgb shown, QRgb expected) {
  // Applies to each channel by itself, so a difference of 4 in all three still passes and 5 in one
  // fails. Alpha isn't compared.
  constexpr int kTolerance = 4;
  return std::abs(qRed(shown) - qRed(expected)) <= kTolerance &&
         std::abs(qGreen(shown) - qGreen(expected)) <= kTolerance &&
         std::abs(qBlue(shown) - qBlue(expected)) <= kTolerance;
}

ComPtr<IRovaVideoFrame> MakeNv12TextureFrame(const FrameShape& shape, const Bytes& pixels, ID3D11Device* device) {
  ComPtr<IRovaVideoFrame> frame;
  if (FAILED(CRovaD3D11TextureVideoFrame::Create(frame.ReleaseAndGetAddressOf(), MakeFormat(shape).Get(), device,
                                                 nullptr)))
    return nullptr;
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame.Get());
  BYTE* start = nullptr;
  INT pitch = 0;
  // The start and pitch to write through come from Lock, and the copy has to end before Unlock
  // below.
  if (!raw || FAILED(raw->Lock(&start, &pitch))) return nullptr;
  // Luma rows plus half as many rows of interleaved chroma: a height of 240 gives 360 rows.
  const int rows = shape.height * 3 / 2;
  // Copies only rows that pixels holds in full, so a shorter buffer ends the loop early, where
  // MakeFrame would return null.
  for (int row = 0; row < rows && std::size_t(row + 1) * shape.width <= pixels.size(); ++row)
    std::memcpy(start + std::size_t(row) * pitch, pixels.data() + std::size_t(row) * shape.width,
                std::size_t(shape.width));
  raw->Unlock();
  return frame;
}
