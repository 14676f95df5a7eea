#include "RovaReader/delivery/BlackNearTheEnd.h"

#include "RovaReader/delivery/PictureTimeStamp.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;

}  // namespace

HRESULT AnswerBlackNearTheEnd(INT64 target, INT64 end, IRovaVideoFrame* destination, INT64* delivered,
                              const CRovaLog& log) {
  if (end - target >= kTicksPerSecond) return E_FAIL;
  log.Warn(L"EOS detected or almost EOS. fill black");
  *delivered = target;
  // Black that cannot carry its time would pass for the picture before.
  const HRESULT stamped = StampPictureTime(destination, target);
  return FAILED(stamped) ? stamped : S_FALSE;
}
