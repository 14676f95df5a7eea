/*
 * Gathers the presets of all tables into one list: it loads the post actions, reads the schema
 * record that tells the table queries which optional parts exist, runs those queries one after
 * another and sorts the result. The queries append to the same list and resolve post actions
 * against allActions, so both inputs must be ready before the first one runs. Return values are
 * ignored on purpose, since one failing table must not cost the others.
 */
#include "TeskDBJobRegister/presetcatalogue/PresetListQuery.h"

#include <algorithm>

#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/postaction/PostActionQuery.h"
#include "TeskDBJobRegister/presetlist/PresetQueries.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"

namespace {

INT Priority(const platform::ComPtr<ITeskDBEncoderSetting>& preset) {
  // Gives a defined sort key of 0 if the getter fails without writing.
  INT priority = 0;
  preset->GetDisplayPriority(&priority);
  return priority;
}

}  // namespace

HRESULT QueryEncoderSettingList(ITeskLogger* logger, OdbcConnectionHandle connection, PresetList& presets) {
  PostActionList allActions;
  QueryPostActionSettingList(logger, connection, allActions);
  // The table queries only append, so entries left from an earlier read would be listed twice.
  presets.clear();
  // The braces give the flags defined values even if the schema query fails before setting them.
  _TeskDBSchemaInfo schema{};
  QueryDBSchemaInfo(logger, connection, &schema);

  // Each table's failure is in the log; the others still run.
  QueryEncoderSetting_AvcAacMp4(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_AvcAacMpts(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_M2vAacMpts(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_Wmv(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_AacM4a(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_MJpegPcmAvi(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_VfwPcmAvi(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_HevcAacMp4(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_HevcAacMpts(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_Av1AacMp4(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_Vp9OpusWebm(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_Mp4Remux(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_MptsPartialCopy(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_DvdIso(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_M2vMpaM2ps(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_PcmWave(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_Still(logger, connection, presets, allActions);
  QueryEncoderSetting_SequenceStill(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_StillImage(logger, connection, schema, presets, allActions);
  QueryEncoderSetting_DummyEncoder(logger, connection, schema, presets, allActions);

  // Being stable, the sort leaves ties in the order of the calls above: an AvcAacMp4 and a Wmv
  // preset both at priority 5 stay in that order. Moving a call therefore changes the list.
  std::stable_sort(presets.begin(), presets.end(),
                   [](const auto& a, const auto& b) { return Priority(a) < Priority(b); });
  return S_OK;
}
