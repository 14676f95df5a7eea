#pragma once
// The rules the Quick Sync codec classes share when they turn an encode
// settings record into oneVPL encoder parameters: quality-speed level, rate
// control and the sample aspect ratio.

#include "platform/hw/Vpl.h"
#include "platform/win/Types.h"

// EncodeQuality 1, 2, 3, 5, 6 or 7 as given, anything else 4 (balanced).
mfxU16 QsvTargetUsage(INT encodeQuality);

// The rate fields of a record and the codec's default targets (kbps) for
// pictures up to 576 lines high and above.
struct QsvRateSettings {
  INT rateControlMode;  // 0 CBR, 2 constant QP, other values VBR
  INT bitrate;          // bits per second
  INT maxBitrate;
  INT constantQp;
  mfxU32 lowDefaultKbps;
  mfxU32 highDefaultKbps;
};

// Sets the rate control of mfx (whose FrameInfo.CropH is set already);
// BufferSizeInKB is MaxKbps / 8 and InitialDelayInKB half of it.
void SetQsvRateControl(mfxInfoMFX& mfx, const QsvRateSettings& settings);

// The sample aspect ratio of width x height shown at displayX:displayY:
// the known broadcast sizes from their table (display 4:3 or 16:9 exactly),
// else the reduction of height*displayX : width*displayY.
void QsvTableAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH);
// Always the reduction, in 64 bits, scaled into 16 bits when a term is
// larger; 1:1 when a product is 0.
void QsvReducedAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH);

// "TFF", "BFF", "Progressive" or "unknown" for a source field order.
const wchar_t* QsvFieldOrderName(INT fieldOrder);
