/*
 * Builds the HEVC back end through the shared factory template, passing the record on together
 * with the constructor's arguments.
 */
#include "TeskEncEngine/nvenc/CNvEncHevcEncoder.h"

#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

HRESULT CNvEncHevcEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                          TeskHevcEncodeParam* record) {
  return CreateVideoBackEndInstance<CNvEncHevcEncoder>(out, logger, format, record);
}
