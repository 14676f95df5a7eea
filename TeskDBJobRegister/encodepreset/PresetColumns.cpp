/*
 * Builds the parts of a select list that the encoded preset tables share and reads them back by
 * position. The column builders swap a missing column group for literals, so a row has the same
 * layout under an older schema. PresetAudio::Read and ReadPresetFileColumns rely on that layout,
 * each counting from the column number it is given. The results go into caller-owned records,
 * which CDBEncoderSetting::Fields then points to.
 */
#include "TeskDBJobRegister/encodepreset/PresetColumns.h"

#include "TeskDBJobRegister/presetquery/AudioChannelMapping.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"
#include "TeskDBJobRegister/schema/SchemaProbe.h"

namespace {

// Length limit for the channel mapping and file name template texts; the folder and the extension
// use the limits of their own fields.
constexpr std::size_t kLongestText = 2048;

}  // namespace

// The literals must match the columns in number and order, because readers use fixed positions.
// Without the fade columns the select gets ", 100, 100", which still fills two places.
std::wstring OptionalColumns(INT present, const wchar_t* columns, const wchar_t* literals) {
  return std::wstring(L", ") + (present ? columns : literals);
}

std::wstring PresetAudioColumns(const _TeskDBSchemaInfo& schema) {
  return L", audio_channels, audio_samples_per_sec, audio_bits_per_sample, audio_level_db_x10" +
         OptionalColumns(schema.avcAacUseAudioChannelMapping, L"use_audio_channel_mapping, audio_channel_mapping",
                         L"0, ''") +
         OptionalColumns(schema.avcAacAudioFadeInMsec, L"audio_fade_in_msec, audio_fade_out_msec", L"100, 100") +
         OptionalColumns(schema.avcAacAudioLevelControlMode,
                         L"audio_level_control_mode, audio_target_loudness_lufs_x10, audio_normalize_peak_dbfs_x10",
                         L"2, -240, -10");
}

std::wstring PresetFileColumns(const _TeskDBSchemaInfo& schema) {
  return L", file_split_size_mb" +
         OptionalColumns(schema.avcAacFileSplitDurationSec, L"file_split_duration_sec", L"0") +
         L", file_dest_folder, file_dest_net_connection_id, file_ext" +
         OptionalColumns(schema.postActionApplicationTable, L"use_encoder_preset_post_action", L"0") +
         OptionalColumns(schema.avcAacFileNameTemplate, L"file_name_template", L"''");
}

// Each field's current value is the fallback for its own column. With first = 19 the level is
// column 22, the mapping text 24 and the last level control value 29, so a change in
// PresetAudioColumns must be repeated in these offsets.
void PresetAudio::Read(OdbcRow& row, int first) {
  format.audio_channels = row.Integer(first, format.audio_channels);
  format.audio_samples_per_sec = row.Integer(first + 1, format.audio_samples_per_sec);
  format.audio_bits_per_sample = row.Integer(first + 2, format.audio_bits_per_sample);
  level = row.Integer(first + 3, level);
  mapping.use_audio_channel_mapping = row.Byte(first + 4, mapping.use_audio_channel_mapping);
  // A NULL text skips the parser and leaves mappingParsed true, so only a text that was read and
  // rejected is reported.
  if (const auto text = row.OptionalText(first + 5, kLongestText))
    mappingParsed = ParseAudioChannelMapping(mapping, *text) == S_OK;
  fade.audio_fade_in_msec = row.Integer(first + 6, fade.audio_fade_in_msec);
  fade.audio_fade_out_msec = row.Integer(first + 7, fade.audio_fade_out_msec);
  levelControl.audio_level_control_mode = row.Byte(first + 8, levelControl.audio_level_control_mode);
  levelControl.audio_target_loudness_lufs_x10 = row.Integer(first + 9, levelControl.audio_target_loudness_lufs_x10);
  levelControl.audio_normalize_peak_dbfs_x10 = row.Integer(first + 10, levelControl.audio_normalize_peak_dbfs_x10);
}

// Stores addresses of this object's members, so the PresetAudio must outlive every use of fields.
// The record may be null, as it is for PCM.
void PresetAudio::SetFields(CDBEncoderSetting::Fields& fields, INT code, const void* record) const {
  fields.audioCode = code;
  fields.audioParam = record;
  fields.audioFormat = &format;
  fields.audioLevel = &level;
  fields.audioChannelMapping = &mapping;
  fields.audioFade = &fade;
  fields.audioLevelControl = &levelControl;
}

// The container is const, but its members are references, so the writes reach the caller's record.
bool ReadPresetFileColumns(OdbcRow& row, int first, const PresetContainerFile& container,
                           _TeskEncodeFileDestInfo& fileDest, CDBEncoderSetting::Fields& fields, INT& usePostActions) {
  container.splitSizeMB = row.Integer(first, container.splitSizeMB);
  container.splitDurationSec = row.Integer(first + 1, container.splitDurationSec);
  bool fits = CopyField(fileDest.file_dest_folder, row.Text(first + 2, TESK_PRESET_FOLDER_LENGTH));
  fileDest.file_dest_net_connection_id = row.Integer(first + 3, fileDest.file_dest_net_connection_id);
  // The copy stands before "&& fits" so that it runs even when the folder did not fit.
  if (const auto text = row.OptionalText(first + 4, TESK_FILE_EXT_LENGTH))
    fits = CopyField(container.fileExt, *text) && fits;
  usePostActions = row.Byte(first + 5, 0);
  fields.fileNameTemplate = row.Text(first + 6, kLongestText);
  fields.containerText = container.fileExt;
  return fits;
}

// The flag starts at 0, so a check that never sets it counts as a missing table.
bool HasPresetTable(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table) {
  INT exists = 0;
  IsTableExist(logger, connection, table, &exists);
  if (!exists && logger) logger->InfoLog(L"%ls is not exited", table);
  return exists != 0;
}

void LogUnparsedMapping(ITeskLogger* logger, const wchar_t* table, INT id) {
  if (logger) logger->ErrorLog(L"%ls row of encoder_id %d: audio_channel_mapping does not parse", table, id);
}
