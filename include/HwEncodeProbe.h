#pragma once
// The hardware encoder probe: whether the machine's Quick Sync, NVENC or
// AMF hardware can encode a codec, a small capability record for each
// usable codec, and whether the CUDA runtime sees a device. Each vendor is
// probed once per process, at the first call of one of its exports, under
// that vendor's lock; later calls only read the result. A missing runtime
// or device makes the answers FALSE; nothing is logged. Any thread.

#include "platform/com/Export.h"
#include "platform/win/Types.h"

// What a usable codec offers; its existence, not its flags, says the codec
// can be used. 320 bytes, copied out whole.
struct HW_ENCODER_CAPS {
  INT bBFrames;     // 1 when B frames are accepted
  INT bInterlaced;  // 1 when field input is accepted
  INT bCabac;       // 1 when CABAC is available
  INT bYuv422;      // 1 when 4:2:2 encoding is available
  BYTE Reserved[304];
};
static_assert(sizeof(HW_ENCODER_CAPS) == 320);

PLATFORM_EXPORT BOOL CanUseQsvHardwareMPEG2();
PLATFORM_EXPORT BOOL CanUseQsvHardwareVP9();
PLATFORM_EXPORT BOOL CanUseQsvHardwareH264();
PLATFORM_EXPORT BOOL CanUseQsvHardwareHEVC();
PLATFORM_EXPORT BOOL CanUseQsvHardwareAV1();
PLATFORM_EXPORT BOOL CanUseNvEncHardwareH264();
PLATFORM_EXPORT BOOL CanUseNvEncHardwareHEVC();
PLATFORM_EXPORT BOOL CanUseNvEncHardwareAV1();
PLATFORM_EXPORT BOOL CanUseVceEncHardwareH264();
PLATFORM_EXPORT BOOL CanUseVceEncHardwareHEVC();
PLATFORM_EXPORT BOOL CanUseVceEncHardwareAV1();
PLATFORM_EXPORT BOOL CanUseCudaHardware();

// TRUE after the whole record was copied into caps (at least 320 writable
// bytes); FALSE, caps untouched, when the codec has no record.
PLATFORM_EXPORT BOOL GetQsvEncHardwareMPEG2Caps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetQsvEncHardwareVP9Caps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetQsvEncHardwareH264Caps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetQsvEncHardwareHEVCCaps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetQsvEncHardwareAV1Caps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetNvEncHardwareH264Caps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetNvEncHardwareHEVCCaps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetNvEncHardwareAV1Caps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetVceEncHardwareH264Caps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetVceEncHardwareHEVCCaps(HW_ENCODER_CAPS* caps);
PLATFORM_EXPORT BOOL GetVceEncHardwareAV1Caps(HW_ENCODER_CAPS* caps);
