#pragma once
// What is drawn over a source's pictures: the channel's black masks, the
// annotation image, and the first timed image overlay of the file that the
// exported stretch meets. The second argument of a timed add is the stage
// of the picture pipeline the encode process applies the composite at.

#include <string>
#include <vector>

#include "RovaReader.h"
#include "TeskDBRegisterJobInfo.h"
#include "common/log/JovLog.h"
#include "platform/win/Records.h"

constexpr INT kMaskCompositeTiming = 10;
constexpr INT kImageCompositeTiming = 30;

// Each mask put in order and clipped to the source's picture, as the
// player's preview paints it; a mask with nothing left on the picture is
// not added. S_OK, also for no masks; E_FAIL without the source's composite
// face.
[[nodiscard]] HRESULT AddMaskComposites(ITeskDBRegisterSourceInfo& source, const std::vector<RECT>& masks,
                                        SIZE picture);

// S_OK, nothing added, for an empty path; E_FAIL without the composite face;
// E_INVALIDARG for a path longer than the composite's field.
[[nodiscard]] HRESULT AddAnnotationComposite(ITeskDBRegisterSourceInfo& source,
                                             const std::wstring& annotationImagePath);

// S_OK with the first overlay that meets [fileIn, fileOut) (frames within
// the file) added; 1 when the reader has none there; E_FAIL, logged, when
// that overlay names no image, or without the composite face.
[[nodiscard]] HRESULT AddTimedOverlay(ITeskDBRegisterSourceInfo& source, IRovaFileReader& reader, INT fileIn,
                                      INT fileOut, const CJovLog& log);
