#pragma once
// The scaler and pixel-format converter: fits one picture into another of
// any size, pixel format and field order, and deinterlaces a picture.
// Threads: an instance holds no lock and serves one call at a time; callers that convert in parallel make one
// instance per thread.

#include "RovaVideoFrame.h"

// Display aspect ratios are packed as RovaMakePair(numerator, denominator);
// field orders are 0 top field first, 1 bottom field first, 2 progressive.
// E_INVALIDARG for a size below 1 or a display ratio term of 0, E_FAIL for
// a FourCC or size the converter's layouts refuse, ROVA_E_COLOR_CONVERSION
// when the conversion itself fails.
struct IRovaStretch : IUnknown {
  // mode 0 letterboxes on black, 1 crops to fill, 2 stretches; any other
  // mode letterboxes over what the destination held. The destination keeps
  // its own format record.
  [[nodiscard]] virtual HRESULT StretchFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination,
                                             INT mode) noexcept = 0;
  [[nodiscard]] virtual HRESULT StretchRaw(UINT sourceFourCC, BYTE* source, INT sourceWidth, INT sourcePitch,
                                           INT sourceHeight, UINT64 sourceDisplayAspectRatio, INT sourceFieldOrder,
                                           UINT destinationFourCC, BYTE* destination, INT destinationWidth,
                                           INT destinationPitch, INT destinationHeight,
                                           UINT64 destinationDisplayAspectRatio, INT destinationFieldOrder,
                                           INT mode) noexcept = 0;
  // Makes a progressive picture of the same layout from one interlaced
  // frame: method 1 keeps the top field and interpolates the other lines,
  // 2 keeps the bottom field, 3 blends both. The destination's format
  // record is marked progressive, even when the conversion fails.
  [[nodiscard]] virtual HRESULT DeinterlaceFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination,
                                                 INT method) noexcept = 0;
  [[nodiscard]] virtual HRESULT DeinterlaceRaw(UINT fourCC, BYTE* source, INT width, INT pitch, INT height,
                                               BYTE* destination, INT method) noexcept = 0;

 protected:
  ~IRovaStretch() = default;
};
PLATFORM_INTERFACE_ID(IRovaStretch, "DD9D5D42-9980-4C61-B04B-8BD2385AB591");

struct IRovaStretch2 : IUnknown {
  // StretchRaw with a pointer and a pitch per source plane; a null pointer
  // or a 0 pitch of planes 1 to 3 is derived from plane 0.
  [[nodiscard]] virtual HRESULT StretchRawEx(UINT sourceFourCC, BYTE* const sourcePlanes[4], INT sourceWidth,
                                             const INT sourcePitches[4], INT sourceHeight,
                                             UINT64 sourceDisplayAspectRatio, INT sourceFieldOrder,
                                             UINT destinationFourCC, BYTE* destination, INT destinationWidth,
                                             INT destinationPitch, INT destinationHeight,
                                             UINT64 destinationDisplayAspectRatio, INT destinationFieldOrder,
                                             INT mode) noexcept = 0;

 protected:
  ~IRovaStretch2() = default;
};
PLATFORM_INTERFACE_ID(IRovaStretch2, "8E461B53-9C89-4083-A07C-E09E2C90D1AA");

PLATFORM_EXPORT HRESULT CreateRovaStretch(IRovaStretch** out, IRovaLogger* logger);
