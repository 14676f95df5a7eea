/*
 * Creates the AV1 encoder by naming its class to the shared back-end factory, with the arguments
 * passed through unchanged.
 */
#include "TeskEncEngine/nvenc/CNvEncAv1Encoder.h"

#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

HRESULT CNvEncAv1Encoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                         TeskAv1EncodeParam* record) {
  return CreateVideoBackEndInstance<CNvEncAv1Encoder>(out, logger, format, record);
}
