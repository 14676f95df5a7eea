/*
 * Turns the numeric fields of a settings record into oneVPL rate control values, a target usage
 * and a sample aspect ratio. The functions keep no state and write only through their arguments,
 * so calls are independent except that SetQsvRateControl reads the crop height from the structure
 * it fills. The two aspect-ratio functions differ in more than the table: a zero product gives 0:1
 * in one and 1:1 in the other.
 */
#include "TeskEncEngine/qsv/QsvParameterRules.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "common/engines/GreatestCommonDivisor.h"

mfxU16 QsvTargetUsage(INT encodeQuality) {
  switch (encodeQuality) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
      return static_cast<mfxU16>(encodeQuality);
    default:
      return MFX_TARGETUSAGE_BALANCED;
  }
}

void SetQsvRateControl(mfxInfoMFX& mfx, const QsvRateSettings& settings) {
  if (settings.rateControlMode == 2) {
    mfx.RateControlMethod = MFX_RATECONTROL_CQP;
    // In mfxInfoMFX the quantisers share storage with InitialDelayInKB, TargetKbps and MaxKbps, so
    // this branch must return before the bitrate code overwrites them.
    mfx.QPI = mfx.QPP = mfx.QPB = static_cast<mfxU16>(settings.constantQp);
    return;
  }
  // Modes other than 0, 1 and 2 are variable bitrate from the record's
  // bitrate: a quantiser is no bitrate to write into the kbps fields.
  const bool cbr = settings.rateControlMode == 0;
  mfx.RateControlMethod = cbr ? MFX_RATECONTROL_CBR : MFX_RATECONTROL_VBR;
  mfxU32 target = static_cast<mfxU32>(settings.bitrate > 0 ? settings.bitrate : 0) / 1000;
  // A bitrate below 1000 bits per second also ends as 0 here and takes the default, which must not
  // be 0: the divisions below rely on a multiplier of at least 1.
  if (target == 0) target = mfx.FrameInfo.CropH <= 576 ? settings.lowDefaultKbps : settings.highDefaultKbps;
  const mfxU32 requestedMax = static_cast<mfxU32>(settings.maxBitrate > 0 ? settings.maxBitrate : 0) / 1000;
  // For VBR, a maximum below the target counts as not given: target 8000 with maximum 5000 yields
  // 16000.
  const mfxU32 maximum = cbr ? target : (requestedMax >= target ? requestedMax : 2 * target);
  // The kbps fields hold 16 bits, so both rates are divided by a common factor, rounded up. Target
  // 60000 and maximum 100000 give multiplier 2, stored as 30000 and 50000, with a buffer of 6250
  // and a delay of 3125.
  const mfxU32 multiplier = (maximum + 65534) / 65535;
  mfx.BRCParamMultiplier = static_cast<mfxU16>(multiplier);
  mfx.TargetKbps = static_cast<mfxU16>(target / multiplier);
  mfx.MaxKbps = static_cast<mfxU16>(maximum / multiplier);
  mfx.BufferSizeInKB = static_cast<mfxU16>(mfx.MaxKbps / 8);
  mfx.InitialDelayInKB = static_cast<mfxU16>(mfx.BufferSizeInKB / 2);
}

namespace {

struct AspectRow {
  mfxU16 width;
  mfxU16 height;
  mfxU16 fourThreeW, fourThreeH;  // 0:0 for the reduction
  mfxU16 wideW, wideH;
};

// These values can differ from the plain reduction: 720x480 at 4:3 is 10:11 here but would reduce
// to 8:9.
constexpr AspectRow kRows[] = {
    {352, 240, 10, 11, 0, 0},    {352, 288, 12, 11, 0, 0},   {352, 480, 20, 11, 80, 33}, {480, 480, 15, 11, 20, 11},
    {528, 480, 40, 33, 160, 99}, {640, 480, 1, 1, 0, 0},     {720, 480, 10, 11, 40, 33}, {352, 576, 24, 11, 32, 11},
    {480, 576, 18, 11, 24, 11},  {528, 576, 16, 11, 64, 33}, {720, 576, 12, 11, 16, 11}, {1280, 720, 0, 0, 1, 1},
    {960, 1080, 0, 0, 2, 1},     {1280, 1080, 0, 0, 3, 2},   {1440, 1080, 0, 0, 4, 3},   {1920, 1080, 0, 0, 1, 1},
    {3840, 2160, 0, 0, 1, 1},    {7680, 4320, 0, 0, 1, 1},
};

void Reduce(UINT first, UINT second, mfxU16* ratioW, mfxU16* ratioH) {
  // No ratio is defined without a first product; 0:1 tells the encoder so.
  if (first == 0 || second == 0) {
    *ratioW = 0;
    *ratioH = 1;
    return;
  }
  const UINT divisor = GreatestCommonDivisor(first, second);
  *ratioW = static_cast<mfxU16>(first / divisor);
  *ratioH = static_cast<mfxU16>(second / divisor);
}

}  // namespace

void QsvTableAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) {
  const bool fourThree = displayX == 4 && displayY == 3;
  const bool wide = displayX == 16 && displayY == 9;
  for (const AspectRow& row : kRows) {
    if (row.width != width || row.height != height) continue;
    if (fourThree && row.fourThreeW) {
      *ratioW = row.fourThreeW;
      *ratioH = row.fourThreeH;
      return;
    }
    if (wide && row.wideW) {
      *ratioW = row.wideW;
      *ratioH = row.wideH;
      return;
    }
  }
  // Also reached by a listed size whose column is 0: 1920x1080 at 4:3 gives 4320:5760, thus 3:4.
  Reduce(UINT{height} * static_cast<UINT>(displayX), UINT{width} * static_cast<UINT>(displayY), ratioW, ratioH);
}

void QsvReducedAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW, mfxU16* ratioH) {
  // Products taken modulo 65536 would turn 7680x4320 at 16:9 into nonsense.
  std::uint64_t first = std::uint64_t{height} * static_cast<std::uint32_t>(std::max(displayX, 0));
  std::uint64_t second = std::uint64_t{width} * static_cast<std::uint32_t>(std::max(displayY, 0));
  // Negative display values were clamped to 0 above and end here too.
  if (first == 0 || second == 0) {
    *ratioW = 1;
    *ratioH = 1;
    return;
  }
  const std::uint64_t divisor = std::gcd(first, second);
  first /= divisor;
  second /= divisor;
  const std::uint64_t larger = std::max(first, second);
  if (larger > 0xFFFF) {
    // Scales the larger term to exactly 65535 and rounds the other, keeping it at least 1:
    // 100000:3 becomes 65535:2.
    first = std::max<std::uint64_t>(1, (first * 0xFFFF + larger / 2) / larger);
    second = std::max<std::uint64_t>(1, (second * 0xFFFF + larger / 2) / larger);
  }
  *ratioW = static_cast<mfxU16>(first);
  *ratioH = static_cast<mfxU16>(second);
}

const wchar_t* QsvFieldOrderName(INT fieldOrder) {
  switch (fieldOrder) {
    case 0:
      return L"TFF";
    case 1:
      return L"BFF";
    case 2:
      return L"Progressive";
    default:
      return L"unknown";
  }
}
