#include "RovaTool/renderers/TransformPicture.h"

#include <libyuv/convert_argb.h>

#include <optional>

#include "common/codecsdk/UccFrameLayout.h"

namespace {

using platform::codecsdk::UccFrame;
using platform::codecsdk::UccFrameDescriptor;
using platform::codecsdk::UccSettings;

constexpr INT kProgressive = 2;
constexpr INT kUnsignalled = 2;
// The tallest picture that takes the standard-definition matrix when none
// is signalled, as the converter decides.
constexpr INT kLastStandardDefinitionRows = 576;

struct ColourValues {
  INT primaries = kUnsignalled;
  INT transfer = kUnsignalled;
  INT matrix = kUnsignalled;
  bool fullRange = false;
};

// A format without a colour description keeps the unsignalled defaults, and one without range
// information counts as limited range.
ColourValues ColourOf(IRovaVideoInfo* format) {
  ColourValues values;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
  if (SUCCEEDED(format->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf())) && description) {
    values.primaries = description->GetColorPrimaries();
    values.transfer = description->GetTransferCharacteristics();
    values.matrix = description->GetMatrixCoefficients();
  }
  platform::ComPtr<IRovaVideoRangeInfo> range;
  values.fullRange = SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range && range->GetRange() != 0;
  return values;
}

// Binds memory as a width x height picture; false when the layout is
// unknown or would reach past the memory the owner gave.
bool Bind(UccFrame& frame, const PictureMemory& memory, INT width, INT height) {
  if (!memory.pixels || width <= 0 || height <= 0) return false;
  const INT pitches[4]{memory.pitch, 0, 0, 0};
  UccFrameDescriptor descriptor;
  if (FillUccFrameDescriptor(&descriptor, static_cast<UINT>(width), static_cast<UINT>(height), memory.fourCC,
                             pitches) != 0)
    return false;
  // Rows stored below the visible picture push the later planes down. With 1080 rows shown, 1088
  // stored and a pitch of 1920, an NV12 chroma plane starts 8 * 1920 = 15360 bytes later than the
  // descriptor alone would put it.
  const INT64 extraRows = memory.storedRows > height ? memory.storedRows - height : 0;
  // A byte count of 0 means the size is not known, and the check is skipped. The sum is taken in
  // 64 bits so that it cannot wrap.
  if (memory.bytes != 0 && INT64{descriptor.size} + extraRows * memory.pitch > memory.bytes) return false;
  if (platform::codecsdk::UCC_InitFrameBuffer(&frame, memory.pixels, &descriptor) != 0) return false;
  if (extraRows != 0 && descriptor.planeCount > 1)
    for (int k = 1; k < descriptor.planeCount; ++k) frame.plane[k] += extraRows * memory.pitch;
  return true;
}

void SetColour(UccFrame& frame, const ColourValues& colour, INT fieldOrder) {
  frame.progressive = fieldOrder == kProgressive ? 1 : 0;
  frame.colourPrimaries = colour.primaries;
  frame.transferCharacteristics = colour.transfer;
  frame.matrixCoefficients = colour.matrix;
  frame.range = colour.fullRange ? platform::codecsdk::kUccRangeFull : platform::codecsdk::kUccRangeLimited;
}

// Checks the pair, dropping the destination's colour description when the
// converter refuses it, and converts.
HRESULT Run(const TransformContext& context, UccFrame& destination, const UccFrame& source, INT fieldMode,
            bool logFailure) {
  UccSettings settings{};
  settings.deinterlaceMethod = fieldMode;
  const int checked = platform::codecsdk::UCC_CheckSettings(context.callbacks, &destination, &source, &settings, 1);
  // A refused check does not end the run: the conversion is still tried, and its own result
  // decides what is returned.
  if (checked != 0) {
    context.log.Debug(L"UCC_CheckSettings() failed. %d", checked);
    destination.colourPrimaries = -1;
    destination.transferCharacteristics = -1;
    destination.matrixCoefficients = -1;
    destination.range = 0;
  }
  const int transformed = platform::codecsdk::UCC_Transform(context.handle, &destination, &source, &settings);
  if (transformed != 0) {
    if (logFailure) context.log.Info(L"UCC_Transform() failed. %d", transformed);
    return ROVA_E_TRANSFORM_PICTURE;
  }
  return S_OK;
}

// The matrix and range the converter takes for frame; none for a matrix
// neither libyuv nor the scaled conversion holds.
std::optional<platform::gfx::YuvMeaning> MeaningOf(const UccFrame& frame) {
  using platform::gfx::YuvMatrix;
  const bool fullRange = frame.range == platform::codecsdk::kUccRangeFull;
  switch (frame.matrixCoefficients) {
    case 1:
      return platform::gfx::YuvMeaning{YuvMatrix::Bt709, fullRange};
    case 5:
    case 6:
      return platform::gfx::YuvMeaning{YuvMatrix::Bt601, fullRange};
    case 4:
    case 7:
    case 9:
    case 10:
      return std::nullopt;
    default:  // unsignalled: by the picture's height
      return platform::gfx::YuvMeaning{frame.height > kLastStandardDefinitionRows ? YuvMatrix::Bt709 : YuvMatrix::Bt601,
                                       fullRange};
  }
}

// libyuv's constants for the matrix and range the converter takes for
// frame; null for a matrix libyuv does not hold.
const libyuv::YuvConstants* LibyuvMatrixOf(const UccFrame& frame) {
  const std::optional<platform::gfx::YuvMeaning> meaning = MeaningOf(frame);
  if (!meaning) return nullptr;
  if (meaning->matrix == platform::gfx::YuvMatrix::Bt709)
    return meaning->fullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
  return meaning->fullRange ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
}

}  // namespace

HRESULT TransformPicture(const TransformContext& context, const PictureMemory& source, const PictureMemory& destination,
                         INT fieldMode) {
  UccFrame frames[2]{};
  const PictureMemory* sides[2]{&source, &destination};
  for (int i = 0; i < 2; ++i) {
    const PictureMemory& side = *sides[i];
    // Odd sizes are rounded down, so 1921 becomes 1920. A size of 1 becomes 0, which Bind refuses.
    const INT width = side.format->GetWidth() / 2 * 2;
    const INT height = side.format->GetHeight() / 2 * 2;
    if (!Bind(frames[i], side, width, height)) {
      context.log.Info(L"InitUCCFrame() failed. Compression : %08x, Width : %d, Height : %d, Stride : %d", side.fourCC,
                       width, height, side.pitch);
      return E_FAIL;
    }
    SetColour(frames[i], ColourOf(side.format), side.format->GetFieldOrder());
  }
  // The source is frame 0 and the destination frame 1, while Run takes the destination first.
  return Run(context, frames[1], frames[0], fieldMode, true);
}

HRESULT TransformToRgb(const TransformContext& context, const PictureMemory& source, BYTE* destination, INT pitch,
                       INT width, INT height, bool scaledAfter) {
  UccFrame from{};
  const INT sourceWidth = source.format->GetWidth() / 2 * 2;
  const INT sourceHeight = source.format->GetHeight() / 2 * 2;
  if (!Bind(from, source, sourceWidth, sourceHeight)) return E_FAIL;
  SetColour(from, ColourOf(source.format), source.format->GetFieldOrder());
  // The libyuv call cannot scale or deinterlace, so the source must be progressive and, after
  // rounding to even, exactly the destination's size: a 1919-wide source counts as 1918. When a
  // condition fails or no matrix is found, the converter below does the work.
  if (scaledAfter && from.fourCC == VideoFourCC_NV12 && from.progressive && from.width == width &&
      from.height == height)
    if (const libyuv::YuvConstants* matrix = LibyuvMatrixOf(from))
      return libyuv::NV12ToARGBMatrix(from.plane[0], from.stride[0], from.plane[1], from.stride[1], destination, pitch,
                                      matrix, width, height) == 0
                 ? S_OK
                 : ROVA_E_TRANSFORM_PICTURE;
  UccFrame to{};
  // There is no format object here, and Bind does not read one. The stored rows equal the height,
  // so no plane is moved, and the byte count of 0 turns off the size check: the caller must
  // provide memory for height rows of pitch bytes.
  const PictureMemory rgb{nullptr, destination, pitch, VideoFourCC_BGR4, height, 0};
  if (!Bind(to, rgb, width, height)) return E_FAIL;
  to.progressive = from.progressive;
  to.colourPrimaries = from.colourPrimaries;
  to.transferCharacteristics = from.transferCharacteristics;
  to.matrixCoefficients = from.matrixCoefficients;
  // The converter reads an RGB picture's range as the range of its own
  // samples; 0 keeps them full, as the back buffer shows them.
  to.range = 0;
  // Field mode 0 leaves the fields as they are; a failed conversion is returned but not logged.
  return Run(context, to, from, 0, false);
}

HRESULT TransformToScaledRgb(const PictureMemory& source, BYTE* destination, INT pitch, INT width, INT height,
                             platform::gfx::Nv12ToArgbBands& scaler) {
  UccFrame from{};
  if (!Bind(from, source, source.format->GetWidth() / 2 * 2, source.format->GetHeight() / 2 * 2)) return E_FAIL;
  SetColour(from, ColourOf(source.format), source.format->GetFieldOrder());
  if (from.fourCC != VideoFourCC_NV12 || !from.progressive) return S_FALSE;
  const std::optional<platform::gfx::YuvMeaning> meaning = MeaningOf(from);
  if (!meaning) return S_FALSE;
  return scaler.Convert(from.plane[0], from.stride[0], from.plane[1], from.stride[1], from.width, from.height, *meaning,
                        destination, pitch, width, height)
             ? S_OK
             : S_FALSE;
}
