#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/presetquery/AudioChannelMapping.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"
#include "TeskDBJobRegister/schema/SchemaProbe.h"
#include "TeskEncodeParam.h"

namespace {

constexpr INT kNoVideoCode = 0x10000100;
constexpr INT kAacAudioCode = 0x20000002;
constexpr INT kPcmAudioCode = 0x20000004;
constexpr INT kMp4ContainerCode = 0x40000003;
constexpr INT kWaveContainerCode = 0x40001001;
constexpr std::size_t kLongestText = 2048;

std::wstring Optional(INT present, const wchar_t* columns, const wchar_t* literals) {
  return std::wstring(L", ") + (present ? columns : literals);
}

// Columns 5 to 15, alike in both tables.
std::wstring AudioColumns(const _TeskDBSchemaInfo& schema) {
  return L", audio_channels, audio_samples_per_sec, audio_bits_per_sample, audio_level_db_x10" +
         Optional(schema.avcAacUseAudioChannelMapping, L"use_audio_channel_mapping, audio_channel_mapping", L"0, ''") +
         Optional(schema.avcAacAudioFadeInMsec, L"audio_fade_in_msec, audio_fade_out_msec", L"100, 100") +
         Optional(schema.avcAacAudioLevelControlMode,
                  L"audio_level_control_mode, audio_target_loudness_lufs_x10, audio_normalize_peak_dbfs_x10",
                  L"2, -240, -10");
}

// The file columns after the container's own: split size and duration,
// destination, extension, post-action switch, file name template.
std::wstring FileColumns(const _TeskDBSchemaInfo& schema) {
  return L", file_split_size_mb" + Optional(schema.avcAacFileSplitDurationSec, L"file_split_duration_sec", L"0") +
         L", file_dest_folder, file_dest_net_connection_id, file_ext" +
         Optional(schema.postActionApplicationTable, L"use_encoder_preset_post_action", L"0") +
         Optional(schema.avcAacFileNameTemplate, L"file_name_template", L"''");
}

// The audio records of one row; fresh for every row, so a NULL never takes
// the previous row's value.
struct PresetAudio {
  INT level = 0;
  _TeskEncodeAudioFormatInfo format;
  _TeskEncodeAudioChannelMappingInfo mapping;
  _TeskEncodeAudioFadeInfo fade;
  _TeskEncodeAudioLevelControlInfo levelControl;
  bool mappingParsed = true;

  void Read(OdbcRow& row) {
    format.audio_channels = row.Integer(5, format.audio_channels);
    format.audio_samples_per_sec = row.Integer(6, format.audio_samples_per_sec);
    format.audio_bits_per_sample = row.Integer(7, format.audio_bits_per_sample);
    level = row.Integer(8, level);
    mapping.use_audio_channel_mapping = row.Byte(9, mapping.use_audio_channel_mapping);
    if (const auto text = row.OptionalText(10, kLongestText))
      mappingParsed = ParseAudioChannelMapping(mapping, *text) == S_OK;
    fade.audio_fade_in_msec = row.Integer(11, fade.audio_fade_in_msec);
    fade.audio_fade_out_msec = row.Integer(12, fade.audio_fade_out_msec);
    levelControl.audio_level_control_mode = row.Byte(13, levelControl.audio_level_control_mode);
    levelControl.audio_target_loudness_lufs_x10 = row.Integer(14, levelControl.audio_target_loudness_lufs_x10);
    levelControl.audio_normalize_peak_dbfs_x10 = row.Integer(15, levelControl.audio_normalize_peak_dbfs_x10);
  }

  void SetFields(CDBEncoderSetting::Fields& fields, INT code, const void* record) const {
    fields.videoCode = kNoVideoCode;
    fields.audioCode = code;
    fields.audioParam = record;
    fields.audioFormat = &format;
    fields.audioLevel = &level;
    fields.audioChannelMapping = &mapping;
    fields.audioFade = &fade;
    fields.audioLevelControl = &levelControl;
  }
};

// The file columns from first as FileColumns lists them; the split values
// into the container record, the extension into ext (a NULL keeps the
// default). False when a text does not fit.
template <typename Container>
bool ReadFileColumns(OdbcRow& row, int first, Container& container, _TeskEncodeFileDestInfo& fileDest,
                     CDBEncoderSetting::Fields& fields, INT& usePostActions) {
  container.FileSplitSizeMB = row.Integer(first, container.FileSplitSizeMB);
  container.FileSplitDurationSec = row.Integer(first + 1, container.FileSplitDurationSec);
  bool fits = CopyField(fileDest.file_dest_folder, row.Text(first + 2, TESK_PRESET_FOLDER_LENGTH));
  fileDest.file_dest_net_connection_id = row.Integer(first + 3, fileDest.file_dest_net_connection_id);
  if (const auto text = row.OptionalText(first + 4, TESK_FILE_EXT_LENGTH))
    fits = CopyField(container.FileExt, *text) && fits;
  usePostActions = row.Byte(first + 5, 0);
  fields.fileNameTemplate = row.Text(first + 6, kLongestText);
  fields.containerText = container.FileExt;
  return fits;
}

bool HasTable(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table) {
  INT exists = 0;
  IsTableExist(logger, connection, table, &exists);
  if (!exists && logger) logger->InfoLog(L"%ls is not exited", table);
  return exists != 0;
}

void LogUnparsedMapping(ITeskLogger* logger, const wchar_t* table, INT id) {
  if (logger) logger->ErrorLog(L"%ls row of encoder_id %d: audio_channel_mapping does not parse", table, id);
}

}  // namespace

HRESULT QueryEncoderSetting_AacM4a(ITeskLogger* logger, OdbcConnectionHandle connection,
                                   const _TeskDBSchemaInfo& schema, PresetList& presets,
                                   const PostActionList& allActions) {
  const wchar_t* const table = L"t_encoder_aac_m4a";
  const std::wstring columns = kPresetCommonColumns + AudioColumns(schema) +
                               L", audio_bitrate, audio_aac_profile, audio_aac_stereo_mode" +
                               Optional(schema.avcAacFastStartMoov, L"fast_start_moov", L"0") +
                               Optional(schema.avcAacWorkFolderPath, L"work_folder_path", L"''") + FileColumns(schema);
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_AacM4a, table, L"QueryEncoderSetting_AacM4a", columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        PresetAudio audio;
        audio.Read(row);
        TeskAacEncodeParam aac;
        aac.Bitrate = row.Integer(16, aac.Bitrate);
        aac.Profile = row.Byte(17, aac.Profile);
        aac.StereoMode = row.Byte(18, aac.StereoMode);
        aac.NsMode = 0;
        TeskMp4ContainerParam container;
        CopyField(container.FileExt, L".mp4");
        container.bFastStartMoov = row.Byte(19, container.bFastStartMoov);
        const std::wstring workFolder = row.Text(20, kLongestText);
        _TeskEncodeFileDestInfo fileDest;
        INT usePostActions = 0;
        const bool fits = ReadFileColumns(row, 21, container, fileDest, fields, usePostActions);
        if (!fits || !row.Whole()) return S_FALSE;
        if (!audio.mappingParsed) LogUnparsedMapping(logger, table, fields.id);

        audio.SetFields(fields, kAacAudioCode, &aac);
        container.MultiplexerType = 0;
        container.bUseTimeStamp = 0;
        container.pWorkFolderPath = workFolder.c_str();  // the preset keeps its own copy
        fields.containerCode = kMp4ContainerCode;
        fields.containerParam = &container;
        fields.fileDest = &fileDest;
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
                            presets);
      });
}

HRESULT QueryEncoderSetting_PcmWave(ITeskLogger* logger, OdbcConnectionHandle connection,
                                    const _TeskDBSchemaInfo& schema, PresetList& presets,
                                    const PostActionList& allActions) {
  const wchar_t* const table = L"t_encoder_pcm_wave";
  if (!HasTable(logger, connection, table)) return S_FALSE;
  const std::wstring columns = kPresetCommonColumns + AudioColumns(schema) + FileColumns(schema);
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_PcmWave, table, L"QueryEncoderSetting_PcmWave", columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        PresetAudio audio;
        audio.Read(row);
        TeskWaveContainerParam container;
        CopyField(container.FileExt, L".wav");
        _TeskEncodeFileDestInfo fileDest;
        INT usePostActions = 0;
        const bool fits = ReadFileColumns(row, 16, container, fileDest, fields, usePostActions);
        if (!fits || !row.Whole()) return S_FALSE;
        if (!audio.mappingParsed) LogUnparsedMapping(logger, table, fields.id);

        // The format code alone selects PCM: there is no audio record.
        audio.SetFields(fields, kPcmAudioCode, nullptr);
        fields.containerCode = kWaveContainerCode;
        fields.containerParam = &container;
        fields.fileDest = &fileDest;
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
                            presets);
      });
}
