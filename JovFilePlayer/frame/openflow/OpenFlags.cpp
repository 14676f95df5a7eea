#include "JovFilePlayer/frame/openflow/OpenFlags.h"

namespace {

constexpr INT kFeatureReaderFlag80 = 2;

UINT ReaderTypeFlags(IJovPlayerSetting* settings) {
  const UINT trackSelection = static_cast<UINT>(settings->GetFileReaderHWDecodeTrackSel()) & 0xF;
  switch (settings->GetRovaFileReaderType()) {
    case 0:
      return 0x1000;
    case 2:
      return trackSelection << 4;
    case 3:
      return trackSelection << 8;
    case 4:
      return 0x2000;
    case 5:
      return trackSelection << 20;
    default:
      return 0;
  }
}

}  // namespace

UINT MakeOpenFlags(const CJovLog& log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                   bool usesContentParser) {
  UINT flags = product && product->IsPlayerFeatureEnabled(kFeatureReaderFlag80) ? 0x10000 : 0;
  if (settings) {
    flags |= ReaderTypeFlags(settings);
    if (settings->GetFileReaderUseTimeBasedSeek()) flags |= 0x80000;
    if (!settings->GetFileReaderUseIndexMode()) flags |= 0x8000;
    if (settings->GetPlayerBufferType() == 1) flags |= 0x1;
    if (settings->GetColorConvertPreview()) flags |= 0x8;
    if (settings->GetVsyncPreview()) flags |= 0x2;
    if (!settings->GetUseHigherFrameRateInMixed()) flags |= 0x1000000;
  }
  if (usesContentParser) flags |= 0x4000;
  if (settings && settings->GetFileReaderUseComputeFrameRateForVyra1()) {
    log.Info(L"ComputeFrameRateForVyra1 enabled.");
    flags |= 0x2000000;
  }
  log.Info(L"player open flag : %08x", flags);
  return flags;
}
