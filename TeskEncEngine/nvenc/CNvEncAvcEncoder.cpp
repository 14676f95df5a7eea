/*
 * Creates the H.264 encoder by naming its class to the shared back-end factory, with the arguments
 * passed through unchanged.
 */
#include "TeskEncEngine/nvenc/CNvEncAvcEncoder.h"

#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

HRESULT CNvEncAvcEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                         TeskAvcEncodeParam* record) {
  return CreateVideoBackEndInstance<CNvEncAvcEncoder>(out, logger, format, record);
}
