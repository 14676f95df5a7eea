/*
 * Stretches or deinterlaces one picture into another through a UCC converter, for COM frames as
 * well as bare memory. The stretch calls describe both pictures as a Side and meet in Convert,
 * which computes margins, paints bars and binds the pictures to converter frames; the deinterlace
 * calls meet in Deinterlace, and both paths end in Transform. The frame variants lock source, then
 * destination, and unlock in reverse order. The public methods are noexcept, so exceptions become
 * an HRESULT before they leave.
 */
#include "RovaTool/converters/CRovaStretch.h"

#include <limits>

#include "RovaFileReader.h"
#include "RovaTool/frames/StoredRows.h"
#include "RovaTool/frames/VideoBlack.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "common/media/RgbFourCC.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::codecsdk::UccFrame;
using platform::codecsdk::UccFrameDescriptor;
using platform::codecsdk::UccSettings;

// Marks a picture without fields; 0 and 1 are the two field orders that Convert compares.
constexpr INT kProgressive = 2;

// Anything short of a range object that reports non-zero, including a failed lookup, counts as
// limited range.
[[nodiscard]] bool FullRangeOf(IRovaVideoInfo* format) {
  platform::ComPtr<IRovaVideoRangeInfo> range;
  return SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range && range->GetRange() != 0;
}

// The converter's code for each deinterlace method; 0 leaves its default.
std::int32_t DeinterlaceCode(INT method) {
  switch (method) {
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 1;
    default:
      return 0;
  }
}

// Margins are signed but the crop takes UINT: without this test a margin of -2 would be cast to
// 4294967294.
bool FitsUnsigned(const Margins& margins) {
  for (const INT64 value : {margins.left, margins.top, margins.right, margins.bottom})
    if (value < 0 || value > std::numeric_limits<UINT>::max()) return false;
  return true;
}

// Binds the picture of memory to frame, cut by margins; margins the layout
// cannot cut (an odd row of 4:2:0 chroma, a part of a pixel group) are
// ignored and the whole picture is used. Planes 1 to 3 the caller placed
// itself keep their pointers, moved by the same cut.
[[nodiscard]] bool BindFrame(UccFrame& frame, UINT fourCC, BYTE* const planes[4], const INT pitches[4],
                             const PictureShape& shape, const Margins& margins) {
  UccFrameDescriptor whole;
  if (FillUccFrameDescriptor(&whole, static_cast<UINT>(shape.width), static_cast<UINT>(shape.height), fourCC,
                             pitches) != 0)
    return false;
  // The crop works on a copy, because whole is needed afterwards both as the fallback and as the
  // origin for the plane shifts.
  UccFrameDescriptor cut = whole;
  // A refused crop is not an error. Setting cut back to whole also drops whatever the failed call
  // may have written into it.
  if (!FitsUnsigned(margins) ||
      CropUccFrameDescriptor(&cut, static_cast<UINT>(margins.left), static_cast<UINT>(margins.top),
                             static_cast<UINT>(margins.right), static_cast<UINT>(margins.bottom)) != 0)
    cut = whole;
  // Runs before the loop, so that the caller's own planes and pitches have the last word over what
  // this call puts into the frame.
  if (platform::codecsdk::UCC_InitFrameBuffer(&frame, planes[0], &cut) != 0) return false;
  for (int k = 1; k < 4; ++k) {
    // The difference is how far the crop moved this plane within the layout: if its offset goes
    // from 2073600 to 2075520, the caller's pointer advances by 1920 bytes.
    if (planes[k]) frame.plane[k] = planes[k] + (INT64{cut.offset[k]} - whole.offset[k]);
    // A pitch of 0 means not given and leaves the stride that came with the layout.
    if (pitches[k] != 0) frame.stride[k] = pitches[k];
  }
  return true;
}

}  // namespace

HRESULT CRovaStretch::Create(IRovaStretch** out, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaStretch>(
      out, [](CRovaStretch& stretch) { return stretch.Initialise(); }, logger);
}

CRovaStretch::CRovaStretch(IRovaLogger* logger) : log_(logger), bridge_(logger, false) {}

HRESULT CRovaStretch::Initialise() {
  // A null handle leaves converter_ empty and is reported as E_FAIL; this is done outside the
  // constructor because a constructor cannot return an HRESULT.
  converter_.reset(platform::codecsdk::UCC_Create(bridge_.Callbacks()));
  return converter_ ? S_OK : E_FAIL;
}

HRESULT CRovaStretch::StretchFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination, INT mode) noexcept {
  if (!source || !destination) return E_POINTER;
  return platform::GuardResult([&] {
    Side sides[2]{};
    IRovaVideoFrame* frames[2]{source, destination};
    platform::ComPtr<IRovaRawVideoBuffer> buffers[2];
    // Both frames are described before either is locked, so the early returns in this loop have
    // nothing to unlock.
    for (int i = 0; i < 2; ++i) {
      platform::ComPtr<IRovaVideoInfo> format;
      HRESULT hr = frames[i]->GetVideoInfo(format.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
      sides[i] = {StoredFourCC(frames[i], format->GetFourCC()),
                  {},
                  {},
                  {format->GetWidth(), format->GetHeight(), format->GetDisplayAspectRatio()},
                  format->GetFieldOrder(),
                  FullRangeOf(format.Get()),
                  StoredRows(frames[i], format->GetHeight())};
      hr = frames[i]->QueryInterface(IID_IRovaRawVideoBuffer,
                                     reinterpret_cast<void**>(buffers[i].ReleaseAndGetAddressOf()));
      if (FAILED(hr)) return hr;
    }
    // Lock fills the first plane and pitch only. The others stay null and 0, which BindFrame takes
    // as placed by the layout.
    HRESULT hr = buffers[0]->Lock(&sides[0].planes[0], &sides[0].pitches[0]);
    if (FAILED(hr)) return hr;
    hr = buffers[1]->Lock(&sides[1].planes[0], &sides[1].pitches[0]);
    if (SUCCEEDED(hr)) {
      // Chroma starts after the stored rows, not after the visible ones. With a pitch of 1920,
      // 1080 visible rows and 1088 stored, plane 1 starts at byte 2088960 instead of 2073600.
      for (Side& side : sides)
        if (side.storedRows != side.shape.height)
          side.planes[1] = side.planes[0] + INT64{side.pitches[0]} * side.storedRows;
      hr = Convert(sides[0], sides[1], mode);
      buffers[1]->Unlock();
    }
    // Also reached when the destination could not be locked; hr then still carries that failure.
    buffers[0]->Unlock();
    return hr;
  });
}

HRESULT CRovaStretch::StretchRaw(UINT sourceFourCC, BYTE* source, INT sourceWidth, INT sourcePitch, INT sourceHeight,
                                 UINT64 sourceDisplayAspectRatio, INT sourceFieldOrder, UINT destinationFourCC,
                                 BYTE* destination, INT destinationWidth, INT destinationPitch, INT destinationHeight,
                                 UINT64 destinationDisplayAspectRatio, INT destinationFieldOrder, INT mode) noexcept {
  // Null planes and zero pitches after the first let the layout place the remaining planes behind
  // it in the same block.
  BYTE* const planes[4]{source, nullptr, nullptr, nullptr};
  const INT pitches[4]{sourcePitch, 0, 0, 0};
  return StretchRawEx(sourceFourCC, planes, sourceWidth, pitches, sourceHeight, sourceDisplayAspectRatio,
                      sourceFieldOrder, destinationFourCC, destination, destinationWidth, destinationPitch,
                      destinationHeight, destinationDisplayAspectRatio, destinationFieldOrder, mode);
}

HRESULT CRovaStretch::StretchRawEx(UINT sourceFourCC, BYTE* const sourcePlanes[4], INT sourceWidth,
                                   const INT sourcePitches[4], INT sourceHeight, UINT64 sourceDisplayAspectRatio,
                                   INT sourceFieldOrder, UINT destinationFourCC, BYTE* destination,
                                   INT destinationWidth, INT destinationPitch, INT destinationHeight,
                                   UINT64 destinationDisplayAspectRatio, INT destinationFieldOrder, INT mode) noexcept {
  // Both arrays must exist, but their entries 1 to 3 may be null or 0. Only the source can bring
  // separate planes; the destination is one block.
  if (!sourcePlanes || !sourcePitches) return E_POINTER;
  return platform::GuardResult([&] {
    // RGB is full range when the caller says nothing: the converter takes
    // every RGB picture as full range anyway.
    const Side source{sourceFourCC,
                      {sourcePlanes[0], sourcePlanes[1], sourcePlanes[2], sourcePlanes[3]},
                      {sourcePitches[0], sourcePitches[1], sourcePitches[2], sourcePitches[3]},
                      {sourceWidth, sourceHeight, sourceDisplayAspectRatio},
                      sourceFieldOrder,
                      IsRgbFourCC(sourceFourCC),
                      sourceHeight};
    // Bare memory has no hidden rows: storedRows equals the height, so Convert looks for bars in
    // the margins alone.
    const Side target{destinationFourCC,
                      {destination, nullptr, nullptr, nullptr},
                      {destinationPitch, 0, 0, 0},
                      {destinationWidth, destinationHeight, destinationDisplayAspectRatio},
                      destinationFieldOrder,
                      IsRgbFourCC(destinationFourCC),
                      destinationHeight};
    return Convert(source, target, mode);
  });
}

HRESULT CRovaStretch::Convert(const Side& source, const Side& destination, INT mode) {
  // Only a change between 0 and 1 is a swap. From 0 to 2, or between equal orders, no shift is
  // asked for.
  const bool fieldSwap = (source.fieldOrder == 0 && destination.fieldOrder == 1) ||
                         (source.fieldOrder == 1 && destination.fieldOrder == 0);
  // Empty when a width or height is not positive or an aspect ratio has a zero term. In Stretch
  // mode the source's ratio replaces the destination's, which may then be zero. Nothing has been
  // written yet at this point.
  const std::optional<StretchMargins> margins = ComputeStretchMargins(source.shape, destination.shape, fieldSwap, mode);
  if (!margins) {
    log_.Error(L"CRovaStretch::Convert() picture shape undefined. src : %dx%d, dst : %dx%d", source.shape.width,
               source.shape.height, destination.shape.width, destination.shape.height);
    return E_INVALIDARG;
  }
  // A picture that covers every row and column leaves no bar to paint.
  const bool covered = margins->destination == Margins{} && destination.storedRows == destination.shape.height;
  // The bars must be painted before the transform, since painting covers the whole destination and
  // would erase the picture. A 1440x1080 source in a 1920x1080 destination, both with square
  // pixels, keeps 240 black columns on each side.
  if (mode == static_cast<INT>(StretchFit::Letterbox) && !covered)
    PaintVideoBlack({destination.fourCC, destination.planes[0], destination.shape.width, destination.pitches[0],
                     destination.shape.height, destination.storedRows},
                    nullptr);

  UccFrame from{};
  UccFrame to{};
  // The source margins choose what is read and the destination margins where it lands; the
  // difference between the two cut sizes is the scaling.
  if (!BindFrame(from, source.fourCC, source.planes, source.pitches, source.shape, margins->source) ||
      !BindFrame(to, destination.fourCC, destination.planes, destination.pitches, destination.shape,
                 margins->destination))
    return E_FAIL;
  // Orders 0 and 1 both become 0 here, so these flags do not tell which field comes first. A swap
  // is made through the margins instead, by starting the source one row lower or by the choice of
  // hidden lines.
  from.progressive = source.fieldOrder == kProgressive ? 1 : 0;
  from.range = source.fullRange ? platform::codecsdk::kUccRangeFull : platform::codecsdk::kUccRangeLimited;
  to.progressive = destination.fieldOrder == kProgressive ? 1 : 0;
  to.range = destination.fullRange ? platform::codecsdk::kUccRangeFull : platform::codecsdk::kUccRangeLimited;
  return Transform(to, from, UccSettings{});
}

HRESULT CRovaStretch::Transform(UccFrame& destination, const UccFrame& source, const UccSettings& settings) {
  // A failed check does not stop the conversion. It only strips the destination's colour
  // description, and the result of UCC_Transform decides what the caller gets.
  const int checked = platform::codecsdk::UCC_CheckSettings(bridge_.Callbacks(), &destination, &source, &settings, 1);
  if (checked != 0) {
    log_.Warn(L"UCC_CheckSettings() failed. %d", checked);
    // The converter may take the pair without the colour description.
    destination.colourPrimaries = -1;
    destination.transferCharacteristics = -1;
    destination.matrixCoefficients = -1;
    destination.range = 0;
  }
  if (platform::codecsdk::UCC_Transform(converter_.get(), &destination, &source, &settings) != 0)
    return ROVA_E_COLOR_CONVERSION;
  return S_OK;
}

HRESULT CRovaStretch::DeinterlaceRaw(UINT fourCC, BYTE* source, INT width, INT pitch, INT height, BYTE* destination,
                                     INT method) noexcept try {
  // Both pictures share the one pitch. The function-level try also covers this call's arguments,
  // and without it an exception would end the process at the noexcept boundary.
  return Deinterlace(fourCC, width, height, {source, pitch}, {destination, pitch}, method);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaStretch::Deinterlace(UINT fourCC, INT width, INT height, const Pixels& source, const Pixels& destination,
                                  INT method) {
  // Must precede the casts below, which would turn a width of -1 into 4294967295.
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  const INT sourcePitches[4]{source.pitch, 0, 0, 0};
  const INT destinationPitches[4]{destination.pitch, 0, 0, 0};
  UccFrameDescriptor from;
  UccFrameDescriptor to;
  if (FillUccFrameDescriptor(&from, static_cast<UINT>(width), static_cast<UINT>(height), fourCC, sourcePitches) != 0 ||
      FillUccFrameDescriptor(&to, static_cast<UINT>(width), static_cast<UINT>(height), fourCC, destinationPitches) != 0)
    return E_FAIL;
  UccFrame interlaced{};
  UccFrame progressive{};
  if (platform::codecsdk::UCC_InitFrameBuffer(&interlaced, source.pointer, &from) != 0 ||
      platform::codecsdk::UCC_InitFrameBuffer(&progressive, destination.pointer, &to) != 0)
    return E_FAIL;
  // The two pictures agree in size and format, so these flags, together with the method, are what
  // make the transform a deinterlace.
  interlaced.progressive = 0;
  progressive.progressive = 1;
  UccSettings settings{};
  // A method of 2 arrives as 3; one outside 1 to 3 arrives as 0.
  settings.deinterlaceMethod = DeinterlaceCode(method);
  return Transform(progressive, interlaced, settings);
}

HRESULT CRovaStretch::DeinterlaceFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination, INT method) noexcept {
  if (!source || !destination) return E_POINTER;
  return platform::GuardResult([&] {
    platform::ComPtr<IRovaVideoInfo> sourceFormat;
    platform::ComPtr<IRovaVideoInfo> destinationFormat;
    HRESULT hr = source->GetVideoInfo(sourceFormat.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = destination->GetVideoInfo(destinationFormat.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // Both interfaces are fetched before the first lock, so a missing one can return at once.
    const auto sourceBuffer = platform::QueryAs<IRovaRawVideoBuffer>(source);
    const auto destinationBuffer = platform::QueryAs<IRovaRawVideoBuffer>(destination);
    if (!sourceBuffer || !destinationBuffer) return E_NOINTERFACE;
    Pixels from{};
    Pixels to{};
    hr = sourceBuffer->Lock(&from.pointer, &from.pitch);
    if (FAILED(hr)) return hr;
    hr = destinationBuffer->Lock(&to.pointer, &to.pitch);
    if (SUCCEEDED(hr)) {
      // Each frame keeps its own pitch (a texture's rows are aligned), but
      // the pictures must match.
      const UINT fourCC = StoredFourCC(source, sourceFormat->GetFourCC());
      const INT width = sourceFormat->GetWidth();
      const INT height = sourceFormat->GetHeight();
      const bool samePicture = StoredFourCC(destination, destinationFormat->GetFourCC()) == fourCC &&
                               destinationFormat->GetWidth() == width && destinationFormat->GetHeight() == height;
      // A mismatch is put into hr instead of returned, so that both buffers are still unlocked.
      hr = samePicture ? Deinterlace(fourCC, width, height, from, to, method) : E_INVALIDARG;
      destinationFormat->SetFieldOrder(kProgressive);
      destinationBuffer->Unlock();
    }
    sourceBuffer->Unlock();
    return hr;
  });
}

PLATFORM_EXPORT HRESULT CreateRovaStretch(IRovaStretch** out, IRovaLogger* logger) {
  return CRovaStretch::Create(out, logger);
}
