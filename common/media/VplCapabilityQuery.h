#pragma once
// What a Quick Sync capability query asks the encoder first: a progressive
// 1920 x 1080 NV12 picture, coded in 1088 rows, from system memory, at the
// codec and profile asked about. The hardware encoder probe and the encode
// engine's encoders each add the field their query is about.

#include "platform/hw/Vpl.h"

mfxVideoParam VplCapabilityQuery(mfxU32 codecId, mfxU16 profile);
