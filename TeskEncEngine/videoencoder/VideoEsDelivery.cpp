/*
 * Delivers one coded picture, asking the multiplexer for its extended interface on each call, so
 * no state is kept.
 */
#include "TeskEncEngine/videoencoder/VideoEsDelivery.h"

#include "platform/com/ComPtr.h"

HRESULT DeliverVideoEsBuffer(ITeskMultiplexer* multiplexer, INT64 presentationTime, INT64 decodeTime, INT pictureType,
                             const BYTE* data, UINT length) {
  if (!multiplexer) return E_POINTER;
  platform::ComPtr<ITeskMultiplexer3> extended;
  if (SUCCEEDED(
          multiplexer->QueryInterface(platform::IidOf<ITeskMultiplexer3>(), extended.ReleaseAndGetVoidAddress())) &&
      extended)
    return extended->SetVideoEsBuffer(0, presentationTime, decodeTime, pictureType, data, length);
  // The base interface has no place for the decode time and picture type, so both are dropped.
  return multiplexer->SetVideoEsBuffer(0, presentationTime, data, length);
}
