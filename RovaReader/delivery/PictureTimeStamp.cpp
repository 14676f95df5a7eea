/*
 * Moves a picture's presentation time between signed ticks and the unsigned 64-bit value the
 * frame's user data stores; the cast keeps the bits, so a negative time survives the round trip.
 */
#include "RovaReader/delivery/PictureTimeStamp.h"

#include "platform/com/ComPtr.h"

HRESULT PictureTimeOf(IRovaVideoFrame* frame, INT64* time) {
  platform::ComPtr<IRovaUserData> data;
  HRESULT hr = frame->GetUserData(data.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !data) return FAILED(hr) ? hr : E_FAIL;
  UINT64 value = 0;
  hr = data->GetValue(ROVA_USERDATA_PRESENTATION_TIME, &value);
  *time = static_cast<INT64>(value);
  // *time is written even when the lookup fails, so callers must go by the result.
  return hr;
}

HRESULT StampPictureTime(IRovaVideoFrame* frame, INT64 time) {
  platform::ComPtr<IRovaUserData> data;
  const HRESULT hr = frame->GetUserData(data.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !data) return FAILED(hr) ? hr : E_FAIL;
  return data->SetValue(ROVA_USERDATA_PRESENTATION_TIME, static_cast<UINT64>(time));
}
