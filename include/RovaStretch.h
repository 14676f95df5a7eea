#pragma once
// The scaler and pixel-format converter: fits one picture into another of
// any size, pixel format and field order, and deinterlaces a picture.
// Threads: an instance holds no lock and serves one call at a time; callers that convert in parallel make one
// instance per thread.

#include "RovaVideoFrame.h"

struct IRovaStretch : IUnknown {
  // mode 0 letterboxes on black, 1 crops to fill, 2 stretches.
  virtual HRESULT StretchFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination, INT mode) = 0;
  virtual HRESULT StretchRaw(UINT sourceFourCC, BYTE* source, INT sourceWidth, INT sourcePitch, INT sourceHeight,
                             UINT64 sourceDisplayAspectRatio, INT sourceFieldOrder, UINT destinationFourCC,
                             BYTE* destination, INT destinationWidth, INT destinationPitch, INT destinationHeight,
                             UINT64 destinationDisplayAspectRatio, INT destinationFieldOrder, INT mode) = 0;
  // Makes a progressive picture of the same layout from one interlaced
  // frame; method 1 or 2 chooses which field leads. The destination's format
  // record is marked progressive.
  virtual HRESULT DeinterlaceFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination, INT method) = 0;
  virtual HRESULT DeinterlaceRaw(UINT fourCC, BYTE* source, INT width, INT pitch, INT height, BYTE* destination,
                                 INT method) = 0;

 protected:
  ~IRovaStretch() = default;
};
PLATFORM_INTERFACE_ID(IRovaStretch, "DD9D5D42-9980-4C61-B04B-8BD2385AB591");
