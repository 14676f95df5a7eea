#include "TeskDBJobRegister/presetcatalogue/PresetListQuery.h"

#include <algorithm>

#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/postaction/PostActionQuery.h"
#include "TeskDBJobRegister/presetlist/PresetQueries.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"

namespace {

INT Priority(const platform::ComPtr<ITeskDBEncoderSetting>& preset) {
  INT priority = 0;
  (void)preset->GetDisplayPriority(&priority);  // refuses only a null pointer
  return priority;
}

}  // namespace

HRESULT QueryEncoderSettingList(ITeskLogger* logger, OdbcConnectionHandle connection, PresetList& presets) {
  PostActionList allActions;
  QueryPostActionSettingList(logger, connection, allActions);
  presets.clear();
  _TeskDBSchemaInfo schema{};
  (void)QueryDBSchemaInfo(logger, connection, &schema);  // a probe that fails leaves its flag 0

  // Each table's failure is in the log; the others still run.
  (void)QueryEncoderSetting_AvcAacMp4(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_AvcAacMpts(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_M2vAacMpts(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_Wmv(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_AacM4a(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_MJpegPcmAvi(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_VfwPcmAvi(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_HevcAacMp4(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_HevcAacMpts(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_Av1AacMp4(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_Vp9OpusWebm(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_Mp4Remux(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_MptsPartialCopy(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_DvdIso(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_M2vMpaM2ps(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_PcmWave(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_Still(logger, connection, presets, allActions);
  (void)QueryEncoderSetting_SequenceStill(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_StillImage(logger, connection, schema, presets, allActions);
  (void)QueryEncoderSetting_DummyEncoder(logger, connection, schema, presets, allActions);

  std::stable_sort(presets.begin(), presets.end(),
                   [](const auto& a, const auto& b) { return Priority(a) < Priority(b); });
  return S_OK;
}
