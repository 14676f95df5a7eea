/*
 * Turns one raw picture into a still file: the source and a new RGB buffer of the target size are
 * each wrapped in a converter frame, the converter fills the buffer, field interpolation works on
 * it in place, and a writer chosen by image type encodes it. Initialise has to succeed before
 * Save, which uses the converter without testing it. Each stage returns early on failure, and the
 * target is replaced only by the final commit, so an earlier error leaves an old file as it was.
 */
#include "RovaTool/imagewriters/CWicEncoder.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "RovaFileReader.h"
#include "RovaTool/imagewriters/FieldInterpolation.h"
#include "RovaTool/imagewriters/ReplacingFile.h"
#include "RovaTool/imagewriters/StillFileWriters.h"
#include "common/codecsdk/UccFrameLayout.h"

namespace {

using platform::codecsdk::UccFrame;
using platform::codecsdk::UccFrameDescriptor;

constexpr INT kProgressive = 2;
constexpr int kDefaultJpegQuality = 85;

struct Layout {
  UINT fourCC;
  INT bytesPerPixel;
};

// The same field means something else for JPEG, where JpegSubsamplingOf reads it; only TIFF and
// PNG take 1 as a request for 16-bit samples.
bool SixteenBit(const RovaImageEncodeParam* parameters) { return parameters && parameters->second == 1; }

// The RGB layout each file type is written from; fourCC 0 for an unknown type.
Layout LayoutOf(INT imageType, const RovaImageEncodeParam* parameters) {
  switch (imageType) {
    case RovaImage_Bmp:
      return {VideoFourCC_BGRA, 4};
    case RovaImage_Jpeg:
      return {VideoFourCC_BGR3, 3};
    case RovaImage_Tiff:
    case RovaImage_Png:
      return SixteenBit(parameters) ? Layout{VideoFourCC_A64L, 8} : Layout{VideoFourCC_BGRA, 4};
    default:
      return {0, 0};
  }
}

int JpegQuality(const RovaImageEncodeParam* parameters) {
  // Values above 100 fall back to the default while negative ones clamp to 0: 101 gives 85, -5
  // gives 0, and 100 is kept.
  if (!parameters || parameters->first > 100) return kDefaultJpegQuality;
  return parameters->first < 0 ? 0 : parameters->first;
}

JpegSubsampling JpegSubsamplingOf(const RovaImageEncodeParam* parameters) {
  if (parameters && parameters->second == 0) return JpegSubsampling::Full;
  if (parameters && parameters->second == 1) return JpegSubsampling::Horizontal;
  // Null parameters and values other than 0 and 1 end here.
  return JpegSubsampling::Both;
}

void SetColour(UccFrame& frame, INT fieldOrder, const StillColour& colour) {
  frame.progressive = fieldOrder == kProgressive ? 1 : 0;
  frame.colourPrimaries = colour.primaries;
  frame.transferCharacteristics = colour.transfer;
  frame.matrixCoefficients = colour.matrix;
  frame.range = colour.range != 0 ? platform::codecsdk::kUccRangeFull : platform::codecsdk::kUccRangeLimited;
}

[[nodiscard]] bool BindFrame(UccFrame& frame, BYTE* pointer, INT width, INT height, UINT fourCC, INT pitch) {
  if (width < 1 || height < 1) return false;
  // Only the first plane's stride is passed on; the other three stay 0.
  const INT strides[4]{pitch, 0, 0, 0};
  UccFrameDescriptor descriptor;
  return FillUccFrameDescriptor(&descriptor, static_cast<UINT>(width), static_cast<UINT>(height), fourCC, strides) ==
             0 &&
         platform::codecsdk::UCC_InitFrameBuffer(&frame, pointer, &descriptor) == 0;
}

}  // namespace

CWicEncoder::CWicEncoder(IRovaLogger* logger) : log_(logger), bridge_(logger, false) {}

HRESULT CWicEncoder::Initialise() {
  converter_.reset(platform::codecsdk::UCC_Create(bridge_.Callbacks()));
  if (converter_) return S_OK;
  log_.Error(L"UCC_Create() failed");
  return E_FAIL;
}

HRESULT CWicEncoder::Save(const StillSource& source, const StillTarget& target) {
  log_.Info(L"CWicEncoder::SaveFileFromRawVideoBuffer()");
  UccFrame from{};
  if (!BindFrame(from, source.pointer, source.width, source.height, source.fourCC, source.pitch)) {
    log_.Info(L"InitUCCFrame() failed. Compression : %08x, Width : %d, Height : %d, Stride : %d", source.fourCC,
              source.width, source.height, source.pitch);
    return E_FAIL;
  }
  SetColour(from, source.fieldOrder, source.colour);

  const Layout layout = LayoutOf(target.imageType, target.parameters);
  if (layout.fourCC == 0) {
    log_.Error(L"unknown image type : %d", target.imageType);
    return E_INVALIDARG;
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, and (15 + 3) / 4 * 4
  // gives 16. The product is 64-bit so that a large width is caught by the next check instead of
  // overflowing.
  const std::int64_t stride = (std::int64_t{layout.bytesPerPixel} * target.width + 3) / 4 * 4;
  if (stride > std::numeric_limits<INT>::max()) return E_INVALIDARG;
  std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(target.height));
  UccFrame to{};
  if (!BindFrame(to, pixels.data(), target.width, target.height, layout.fourCC, static_cast<INT>(stride))) {
    log_.Info(L"InitUCCFrame() failed. Compression : %08x, Width : %d, Height : %d, Stride : %d", layout.fourCC,
              target.width, target.height, static_cast<INT>(stride));
    return E_FAIL;
  }
  // The buffer keeps the source's field order, because its fields are dealt with only after the
  // conversion.
  SetColour(to, source.fieldOrder, target.colour);

  const platform::codecsdk::UccSettings settings{};
  const int checked = platform::codecsdk::UCC_CheckSettings(bridge_.Callbacks(), &to, &from, &settings, 1);
  // Any result but 0 and 4 does not stop the save: the target's colour codes are replaced by -1,
  // its range by 0, and the conversion is still tried. The source's codes stay as given.
  if (checked != 0 && checked != 4) {
    log_.Warn(L"UCC_CheckSettings() failed. %d", checked);
    to.colourPrimaries = -1;
    to.transferCharacteristics = -1;
    to.matrixCoefficients = -1;
    to.range = 0;
  }
  const int transformed = platform::codecsdk::UCC_Transform(converter_.get(), &to, &from, &settings);
  if (transformed != 0) {
    log_.Info(L"UCC_Transform() failed. %d", transformed);
    return ROVA_E_COLOR_CONVERSION;
  }
  FieldInterpolate(layout.fourCC, pixels.data(), target.width, static_cast<INT>(stride), target.height,
                   source.fieldOrder, target.interpolation);
  return Write(target, layout.fourCC, pixels.data(), static_cast<INT>(stride));
}

// An early return needs no cleanup, since the destructor of an uncommitted ReplacingFile removes
// the temporary file.
HRESULT CWicEncoder::Write(const StillTarget& target, UINT layout, const BYTE* pixels, INT stride) {
  log_.Info(L"CreateWicEncoder(). ImageType : %d", target.imageType);
  ReplacingFile file;
  HRESULT hr = file.Create(target.path);
  if (FAILED(hr)) {
    log_.Error(L"cannot create the file : %08x", static_cast<UINT>(hr));
    return hr;
  }
  const RgbPicture picture{pixels, target.width, stride, target.height, layout == VideoFourCC_A64L};
  bool written = false;
  switch (target.imageType) {
    case RovaImage_Bmp:
      written = WriteBmpFile(file.Stream(), picture);
      break;
    case RovaImage_Jpeg:
      log_.Info(L"SetJpegEncodeParameter()");
      written =
          WriteJpegFile(file.Stream(), picture, JpegQuality(target.parameters), JpegSubsamplingOf(target.parameters));
      break;
    case RovaImage_Tiff:
      log_.Info(L"SetTiffEncodeParameter()");
      // The TIFF writer takes the descriptor beneath the stream, and nothing has gone through the
      // stream's buffer before it. Null parameters mean no LZW here, whereas for PNG below they
      // keep alpha.
      written = WriteTiffFile(fileno(file.Stream()), picture, target.parameters && target.parameters->first == 1);
      break;
    // Only PNG gets this far, as Save has already refused the types LayoutOf does not know.
    default:
      log_.Info(L"SetPngEncodeParameter()");
      written = WritePngFile(file.Stream(), picture, !target.parameters || target.parameters->first != 0);
      break;
  }
  if (!written) {
    log_.Error(L"the image cannot be encoded : %d", target.imageType);
    return E_FAIL;
  }
  hr = file.Commit();
  if (FAILED(hr)) log_.Error(L"the file cannot be written : %08x", static_cast<UINT>(hr));
  return hr;
}
