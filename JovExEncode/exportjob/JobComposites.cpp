/*
 * Builds the composite records laid over one source of an encode job. The three public functions
 * work alike: each asks the source for its composite face, fills a record, copies a path into it
 * and passes it to AddComposite, which chooses between the timed and the plain call. They share no
 * state, and each kind carries its own layer_index whatever order they are called in.
 */
#include "JovExEncode/exportjob/JobComposites.h"

#include <cwchar>
#include <optional>

#include "RovaImageOverlay.h"
#include "RovaReaderControls.h"
#include "common/exporters/MaskRect.h"

namespace {

constexpr INT kMaskOrder = 0;
constexpr INT kAnnotationOrder = 1000;
constexpr INT kOverlayOrder = 2000;
// A positive HRESULT, so FAILED() does not catch it; a caller that must tell it from S_OK has to
// compare the value.
constexpr HRESULT kNoOverlay = 1;

// False, nothing copied, for a path that does not fit with its terminator:
// a cut path would name another file.
[[nodiscard]] bool CopyPath(_TeskEncComposite& composite, const wchar_t* path) {
  // The length leaves out the terminator, so the longest path accepted has TESK_JOB_TEXT_LENGTH -
  // 1 characters and the copy below takes one more for the terminator.
  const size_t length = std::wcslen(path);
  if (length >= TESK_JOB_TEXT_LENGTH) return false;
  std::wmemcpy(composite.path, path, length + 1);
  return true;
}

// Through the timed face when the source has one, else the plain add (which
// stores its own default stage).
HRESULT AddComposite(ITeskDBRegisterSourceCompositeInfo& plain, ITeskDBRegisterSourceCompositeWithTimingInfo* timed,
                     const _TeskEncComposite& composite, INT timing) {
  return timed ? timed->AddCompositeWithTiming(&composite, timing) : plain.AddComposite(&composite);
}

// Keeps 0 and 2 to 5; 1 and unknown values such as -1 or 9 all become 1.
INT OverlayFit(INT fit) {
  switch (fit) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
      return fit;
    default:
      return 1;
  }
}

}  // namespace

HRESULT AddMaskComposites(ITeskDBRegisterSourceInfo& source, const std::vector<RECT>& masks, SIZE picture) {
  // Asked for before the masks are looked at, so a source without this face fails even for an
  // empty list.
  const auto plain = platform::QueryAs<ITeskDBRegisterSourceCompositeInfo>(&source);
  if (!plain) return E_FAIL;
  const auto timed = platform::QueryAs<ITeskDBRegisterSourceCompositeWithTimingInfo>(&source);
  for (const RECT& given : masks) {
    const std::optional<RECT> area = MaskRectOnPicture(given, picture);
    if (!area) continue;
    const RECT& mask = *area;
    _TeskEncComposite composite;
    composite.type = TeskEncComposite_BlackMask;
    (void)CopyPath(composite, L"<BLACK>");  // fits
    composite.x = mask.left;
    composite.y = mask.top;
    // Right and bottom are exclusive edges: left 100 and right 300 give a width of 200.
    composite.w = mask.right - mask.left;
    composite.h = mask.bottom - mask.top;
    composite.layer_index = kMaskOrder;
    AddComposite(*plain, timed.Get(), composite, kMaskCompositeTiming);
  }
  return S_OK;
}

HRESULT AddAnnotationComposite(ITeskDBRegisterSourceInfo& source, const std::wstring& annotationImagePath) {
  // Tested before the face is queried, so a job without an annotation succeeds even on a source
  // that has no composite face.
  if (annotationImagePath.empty()) return S_OK;
  const auto plain = platform::QueryAs<ITeskDBRegisterSourceCompositeInfo>(&source);
  if (!plain) return E_FAIL;
  const auto timed = platform::QueryAs<ITeskDBRegisterSourceCompositeWithTimingInfo>(&source);
  _TeskEncComposite composite;
  composite.type = TeskEncComposite_ImageFile;
  if (!CopyPath(composite, annotationImagePath.c_str())) return E_INVALIDARG;
  composite.layer_index = kAnnotationOrder;
  AddComposite(*plain, timed.Get(), composite, kImageCompositeTiming);
  return S_OK;
}

HRESULT AddTimedOverlay(ITeskDBRegisterSourceInfo& source, IRovaFileReader& reader, INT fileIn, INT fileOut,
                        const CJovLog& log) {
  const auto overlays = platform::QueryAs<IRovaFileReaderImageOverlayControl>(&reader);
  if (!overlays) return kNoOverlay;
  const INT count = overlays->GetOverlayCount();
  for (INT i = 0; i < count; ++i) {
    INT in = 0;
    INT out = 0;
    platform::ComPtr<IRovaImageOverlay> overlay;
    // An overlay that cannot be read is passed over, and a later one may still match.
    if (FAILED(overlays->GetOverlay(i, &in, &out, overlay.ReleaseAndGetAddressOf(), nullptr))) continue;
    // Both stretches are half-open, so touching ends do not meet: an overlay 0 to 100 is skipped
    // for a file range 100 to 200, because 100 < 100 is false.
    if (!(in < fileOut && fileIn < out)) continue;

    const RovaImageOverlayParam* param = nullptr;
    // The order of the tests matters, as each one guards the pointer the next one uses. A matching
    // overlay without an image ends the search here; later overlays are not tried in its place.
    if (!overlay || FAILED(overlay->GetParam(&param)) || !param || param->filePath[0] == L'\0') {
      log.Info(L"overlay detected. but Param is invalid. IN : %d, OUT : %d", in, out);
      return E_FAIL;
    }
    const auto plain = platform::QueryAs<ITeskDBRegisterSourceCompositeInfo>(&source);
    if (!plain) return E_FAIL;
    const auto timed = platform::QueryAs<ITeskDBRegisterSourceCompositeWithTimingInfo>(&source);
    _TeskEncComposite composite;
    composite.type = TeskEncComposite_ImageFile;
    if (!CopyPath(composite, param->filePath)) return E_INVALIDARG;
    composite.x = param->x;
    composite.y = param->y;
    composite.fit = OverlayFit(param->fit);
    composite.layer_index = kOverlayOrder;
    AddComposite(*plain, timed.Get(), composite, kImageCompositeTiming);
    // Returning inside the loop limits the source to one overlay.
    return S_OK;
  }
  return kNoOverlay;
}
