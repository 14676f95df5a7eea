/*
 * Carries one marker from source recording to still file in two calls. StillFrameReader::Read
 * opens the recording or reuses the open one, fits the masks to its picture and reads the frame;
 * WriteStill takes that frame and format, finds a free name and has the encoder save it. Both
 * reset reason at the start and set it where the error list has a text for the failure, so a
 * failure can also come back without one.
 */
#include "JovExProxyStill/stillcreate/StillCreation.h"

#include <algorithm>
#include <optional>

#include "JovExProxyStill/resources/ExProxyStillStrings.h"
#include "common/exporters/MaskRect.h"
#include "common/files/NumberedFileName.h"

namespace {

// Also the starting value of the three codes, so a format without a colour description yields 2,
// 2, 2.
constexpr INT kUnspecifiedColour = 2;

struct ColourCodes {
  INT primaries = kUnspecifiedColour;
  INT transfer = kUnspecifiedColour;
  INT matrix = kUnspecifiedColour;
};

// The format's colour description; a code it does not signal is
// unspecified.
ColourCodes ColourCodesOf(IRovaVideoInfo& format) {
  ColourCodes codes;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (FAILED(format.GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) || !colour) return codes;
  // Negative means not signalled: -1 becomes 2, while 0 and 1 pass through unchanged.
  const auto signalled = [](INT value) { return value < 0 ? kUnspecifiedColour : value; };
  codes.primaries = signalled(colour->GetColorPrimaries());
  codes.transfer = signalled(colour->GetTransferCharacteristics());
  codes.matrix = signalled(colour->GetMatrixCoefficients());
  return codes;
}

// An edge at position of a picture from pixels wide on one to pixels wide,
// rounded down or up to a whole pixel.
LONG ScaledEdge(INT64 position, INT64 from, INT64 to, bool up) {
  // Multiplied in 64 bits, as two LONG values can exceed 32 bits. The caller makes sure that from
  // is above 0.
  const INT64 product = position * to;
  INT64 edge = product / from;
  // Integer division cuts toward zero, so a step is needed when rounding away from it. From 1920
  // to 1280, 101 gives 67 remainder: down stays 67, up becomes 68. For -101 the quotient is -67:
  // down becomes -68, up stays -67.
  if (product % from != 0 && (product < 0) != up) edge += up ? 1 : -1;
  return static_cast<LONG>(edge);
}

// The reader's masks replaced by painted; S_OK, or a failure when the reader
// cannot take them.
[[nodiscard]] HRESULT PutMasks(IRovaFileReader& reader, const std::vector<MASK_INFO>& painted) {
  const auto control = platform::QueryAs<IRovaFileReaderMaskControl>(&reader);
  // A reader without mask support is good enough when nothing is to be painted. With masks it is a
  // failure, so no still is written that shows what the player covers.
  if (!control) return painted.empty() ? S_OK : E_NOINTERFACE;
  HRESULT hr = control->ClearMasks();
  // After the first failure the remaining masks are skipped and hr keeps that failure.
  for (const MASK_INFO& mask : painted)
    if (SUCCEEDED(hr)) hr = control->AddMask(&mask, 0);
  return hr;
}

}  // namespace

std::vector<MASK_INFO> MasksOnPicture(const StillMasks& masks, SIZE picture) {
  std::vector<MASK_INFO> moved;
  // Without a picture size the masks are taken as already being in the target's pixels and are
  // only clipped.
  const bool scale = masks.picture.cx > 0 && masks.picture.cy > 0;
  for (const MASK_INFO& mask : masks.masks) {
    RECT edges{mask.x, mask.y, mask.x + mask.width, mask.y + mask.height};
    if (scale) {
      const auto x = [&](LONG at, bool up) { return ScaledEdge(at, masks.picture.cx, picture.cx, up); };
      const auto y = [&](LONG at, bool up) { return ScaledEdge(at, masks.picture.cy, picture.cy, up); };
      const RECT given = edges;
      // The edges are ordered before rounding, since a negative width would otherwise round inward
      // and uncover pixels. With x 100 and width -40 the edges are 60 and 100; from 1920 to 1280
      // they become 40 and 67, not 66.
      edges = {x(std::min(given.left, given.right), false), y(std::min(given.top, given.bottom), false),
               x(std::max(given.left, given.right), true), y(std::max(given.top, given.bottom), true)};
    }
    const std::optional<RECT> area = MaskRectOnPicture(edges, picture);
    if (!area) continue;
    // Copied whole so that the fields other than the rectangle survive the move.
    MASK_INFO placed = mask;
    placed.x = area->left;
    placed.y = area->top;
    placed.width = area->right - area->left;
    placed.height = area->bottom - area->top;
    moved.push_back(placed);
  }
  return moved;
}

HRESULT StillFrameReader::Read(const std::wstring& path, INT frameIndex, VideoFourCC fourCC, const StillMasks& masks,
                               platform::ComPtr<IRovaVideoFrame>& frame, platform::ComPtr<IRovaVideoInfo>& format,
                               UINT& reason) {
  reason = kNoStillFailureText;
  if (!reader_ || !SamePathIgnoringCase(readerPath_, path)) {
    // The old reader is dropped before the new one is opened, and the members are set only after
    // Open succeeds. A failed open therefore leaves no reader, and the next call tries again
    // instead of reading from the wrong file.
    reader_ = nullptr;
    readerPath_.clear();
    platform::ComPtr<IRovaFileReader> reader;
    if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), logger_.Get())) ||
        FAILED(reader->Open(path.c_str(), 0, nullptr, nullptr))) {
      reason = kExProxyStillStringCannotOpenVideo;
      return E_FAIL;
    }
    reader_ = reader;
    readerPath_ = path;
  }
  // These failures leave reason at kNoStillFailureText.
  if (FAILED(reader_->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format ||
      FAILED(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), logger_.Get())))
    return E_FAIL;
  // A kept reader still holds the masks of the marker before.
  const std::vector<MASK_INFO> painted = MasksOnPicture(masks, SIZE{format->GetWidth(), format->GetHeight()});
  // PutMasks runs for an empty list too, because it clears the reader. The apply flag is passed
  // only when at least one mask is left on the picture.
  if (FAILED(PutMasks(*reader_, painted)) ||
      FAILED(reader_->GetVideoBuffer(frameIndex, fourCC, frame.Get(), painted.empty() ? 0 : ROVA_READ_APPLY_MASKS))) {
    reason = kExProxyStillStringCannotReadVideo;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT WriteStill(IRovaImageEncoder& encoder, IRovaVideoFrame& frame, IRovaVideoInfo& format,
                   const StillFileType& type, const std::wstring& folder, const std::wstring& stillPath,
                   const CJovLog& log, UINT& reason) {
  reason = kNoStillFailureText;
  // Only the stem of stillPath is used; the folder and the extension come from the export.
  const std::optional<std::wstring> target =
      FirstFreeNumberedName(folder, SplitFileName(stillPath).stem, type.extension);
  if (!target) {
    log.Error(L"file copy failed - file name sequence overflow");
    reason = kExProxyStillStringNameSequenceFull;
    return E_FAIL;
  }
  log.Info(L"create dest file path : %s", target->c_str());
  // Points into type, which must outlive the save; null when the type has no parameters.
  const RovaImageEncodeParam* parameters = type.parameters ? &*type.parameters : nullptr;
  const ColourCodes colour = ColourCodesOf(format);
  const HRESULT saved = encoder.SaveFileFromVideoFrame(&frame, type.imageType, RovaImageInterpolation_BlendRows,
                                                       parameters, target->c_str(), nullptr, colour.primaries,
                                                       colour.transfer, colour.matrix, 1, nullptr);
  // The encoder's own code goes to the log alone; the caller gets E_FAIL and the reason.
  if (FAILED(saved)) {
    log.Error(L"m_pImageEncoder->SaveFileFromVideoFrame() failed : %08x", static_cast<UINT>(saved));
    reason = kExProxyStillStringStillFailed;
    return E_FAIL;
  }
  log.Info(L"create still file succeeded");
  return S_OK;
}
