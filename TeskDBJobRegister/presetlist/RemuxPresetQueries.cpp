/*
 * Reads the presets that copy the video stream and either copy or drop the audio, from the MP4
 * remux table and the transport-stream partial copy table. Both selects keep fixed column
 * positions by putting literals where the database lacks a column, so the readers can use plain
 * numbers. RemuxAudio reads the shared columns 5 to 16, then each reader takes its container, file
 * and post action columns. The fields given to AppendPreset point into locals of the reader, so
 * the preset has to be made before the reader returns.
 */
#include "RovaMediaFormat.h"
#include "TeskDBJobRegister/presetlist/PresetQueries.h"
#include "TeskDBJobRegister/presetquery/AudioChannelMapping.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

namespace {

// A copied stream carries the Unknown code; for audio that is distinct from None, which stands for
// a removed stream.
constexpr INT kCopyVideoCode = RovaVideo_Unknown;
constexpr INT kCopyAudioCode = RovaAudio_Unknown;
constexpr INT kNoAudioCode = RovaAudio_None;
constexpr INT kMptsContainerCode = RovaContainer_MpegTs;
constexpr INT kMp4ContainerCode = RovaContainer_Mp4;
constexpr std::size_t kLongestText = 2048;

// The literals must have as many items as the columns they replace, since the readers go by
// position. With one item too few, each later column would be read one place off.
std::wstring Optional(INT present, const wchar_t* columns, const wchar_t* literals) {
  return std::wstring(L", ") + (present ? columns : literals);
}

// Columns 5 to 16, alike in both remux tables.
std::wstring AudioColumns(const _TeskDBSchemaInfo& schema) {
  // Positions: 5 level, 6 to 8 format, 9 and 10 channel map, 11 and 12 fades, 13 to 15 level
  // control, 16 removal. Names ending in x10 hold tenths, so the literals -240 and -10 mean -24.0
  // LUFS and -1.0 dBFS. A change here has to be matched in RemuxAudio::Read and moves the columns
  // both queries read from 17 on.
  return Optional(schema.mp4RemuxAudioLevelDbX10, L"audio_level_db_x10", L"0") +
         Optional(schema.mp4RemuxAudioChannels, L"audio_channels, audio_samples_per_sec, audio_bits_per_sample",
                  L"-1, -1, -1") +
         Optional(schema.avcAacUseAudioChannelMapping, L"use_audio_channel_mapping, audio_channel_mapping", L"0, ''") +
         Optional(schema.avcAacAudioFadeInMsec, L"audio_fade_in_msec, audio_fade_out_msec", L"100, 100") +
         Optional(schema.avcAacAudioLevelControlMode,
                  L"audio_level_control_mode, audio_target_loudness_lufs_x10, audio_normalize_peak_dbfs_x10",
                  L"2, -240, -10") +
         Optional(schema.avcAacRemoveAudioStream, L"remove_audio_stream", L"0");
}

// The audio of a remux preset: copied with its processing records, or
// removed with none.
struct RemuxAudio {
  INT level = 0;
  _TeskEncodeAudioFormatInfo format;
  _TeskEncodeAudioChannelMappingInfo mapping;
  _TeskEncodeAudioFadeInfo fade;
  _TeskEncodeAudioLevelControlInfo levelControl;
  bool removed = false;
  // Stays true for a NULL map. The parser's S_FALSE is a success code, so Read compares with S_OK
  // exactly: "0102" gives two channels with masks 1 and 2, while "010" gives one channel, leaves a
  // digit over and clears this flag.
  bool mappingParsed = true;

  void Read(OdbcRow& row) {
    // Each read passes the record's current value as the fallback, so a NULL column leaves the
    // default of the fresh record in place.
    level = row.Integer(5, level);
    format.audio_channels = row.Integer(6, format.audio_channels);
    format.audio_samples_per_sec = row.Integer(7, format.audio_samples_per_sec);
    format.audio_bits_per_sample = row.Integer(8, format.audio_bits_per_sample);
    mapping.use_audio_channel_mapping = row.Byte(9, mapping.use_audio_channel_mapping);
    // A NULL map keeps the fresh record's.
    if (const auto text = row.OptionalText(10, kLongestText))
      mappingParsed = ParseAudioChannelMapping(mapping, *text) == S_OK;
    fade.audio_fade_in_msec = row.Integer(11, fade.audio_fade_in_msec);
    fade.audio_fade_out_msec = row.Integer(12, fade.audio_fade_out_msec);
    levelControl.audio_level_control_mode = row.Byte(13, levelControl.audio_level_control_mode);
    levelControl.audio_target_loudness_lufs_x10 = row.Integer(14, levelControl.audio_target_loudness_lufs_x10);
    levelControl.audio_normalize_peak_dbfs_x10 = row.Integer(15, levelControl.audio_normalize_peak_dbfs_x10);
    // Any value other than 0 removes the audio; a NULL keeps it.
    removed = row.Byte(16, 0) != 0;
  }

  // Stores pointers to this object's members, so the object must stay alive and in place until
  // AppendPreset has returned.
  void SetFields(CDBEncoderSetting::Fields& fields) const {
    fields.videoCode = kCopyVideoCode;
    // The audio pointers are left untouched here, so the level, map and fades read from the row do
    // not reach a preset without audio.
    if (removed) {
      fields.audioCode = kNoAudioCode;
      return;
    }
    fields.audioCode = kCopyAudioCode;
    fields.audioFormat = &format;
    fields.audioLevel = &level;
    fields.audioChannelMapping = &mapping;
    fields.audioFade = &fade;
    fields.audioLevelControl = &levelControl;
  }
};

// The file columns from first: destination folder, its net connection,
// extension into ext (a NULL keeps the fresh one). False when one does not
// fit.
[[nodiscard]] bool ReadFileColumns(OdbcRow& row, int first, _TeskEncodeFileDestInfo& fileDest,
                                   wchar_t (&ext)[TESK_FILE_EXT_LENGTH]) {
  bool fits = CopyField(fileDest.file_dest_folder, row.Text(first, TESK_PRESET_FOLDER_LENGTH));
  fileDest.file_dest_net_connection_id = row.Integer(first + 1, fileDest.file_dest_net_connection_id);
  // CopyField stands to the left of && so that it runs even when the folder did not fit, while the
  // earlier false is kept. As a NULL leaves ext alone, the caller has to fill in its default
  // extension before this call.
  if (const auto text = row.OptionalText(first + 2, TESK_FILE_EXT_LENGTH)) fits = CopyField(ext, *text) && fits;
  return fits;
}

void LogUnparsedMapping(ITeskLogger* logger, const wchar_t* table, INT id) {
  if (logger) logger->ErrorLog(L"%ls row of encoder_id %d: audio_channel_mapping does not parse", table, id);
}

}  // namespace

HRESULT QueryEncoderSetting_Mp4Remux(ITeskLogger* logger, OdbcConnectionHandle connection,
                                     const _TeskDBSchemaInfo& schema, PresetList& presets,
                                     const PostActionList& allActions) {
  const wchar_t* const table = L"t_encoder_mp4_remux";
  // After the audio: 17 multiplexer, 18 source timestamps, 19 file reader, 20 fast start, 21 work
  // folder, 22 split size, 23 split duration, 24 to 26 file columns, 27 post action switch, 28
  // name template.
  const std::wstring columns = kPresetCommonColumns + AudioColumns(schema) +
                               Optional(schema.mp4RemuxMultiplexerType, L"multiplexer_type", L"0") +
                               Optional(schema.mp4RemuxUseSourceTimestamp, L"use_source_timestamp", L"0") +
                               Optional(schema.mp4RemuxFileReaderType, L"file_reader_type", L"0") +
                               Optional(schema.mp4RemuxFastStartMoov, L"fast_start_moov", L"0") +
                               Optional(schema.mp4RemuxWorkFolderPath, L"work_folder_path", L"''") +
                               L", file_split_size_mb" +
                               Optional(schema.avcAacFileSplitDurationSec, L"file_split_duration_sec", L"0") +
                               L", file_dest_folder, file_dest_net_connection_id, file_ext" +
                               Optional(schema.postActionApplicationTable, L"use_encoder_preset_post_action", L"0") +
                               Optional(schema.avcAacFileNameTemplate, L"file_name_template", L"''");
  // Capturing by reference is sound because RunPresetQuery calls the reader only before it
  // returns.
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_Mp4Remux, table, L"QueryEncoderSetting_Mp4Remux", columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        RemuxAudio audio;
        audio.Read(row);
        TeskMp4ContainerParam container;
        (void)CopyField(container.FileExt, L".mp4");  // fits
        container.MultiplexerType = row.Byte(17, container.MultiplexerType);
        container.bUseTimeStamp = row.Byte(18, container.bUseTimeStamp);
        container.FileReaderType = row.Byte(19, container.FileReaderType);
        container.bFastStartMoov = row.Byte(20, container.bFastStartMoov);
        // Kept in a local because the container record holds only a pointer to the text; the
        // string has to live until the preset is made.
        const std::wstring workFolder = row.Text(21, kLongestText);
        container.FileSplitSizeMB = row.Integer(22, container.FileSplitSizeMB);
        container.FileSplitDurationSec = row.Integer(23, container.FileSplitDurationSec);
        _TeskEncodeFileDestInfo fileDest;
        const bool fits = ReadFileColumns(row, 24, fileDest, container.FileExt);
        const INT usePostActions = row.Byte(27, 0);
        fields.fileNameTemplate = row.Text(28, kLongestText);
        // Tested once all columns are read, as a misfit in any of them rejects the row, and before
        // the post action query, so a skipped row costs no further statement.
        if (!fits || !row.Whole()) return S_FALSE;
        // A bad map does not reject the row: the preset is still made with the masks read so far.
        // Logging after the skip test keeps a skipped row to a single error line.
        if (!audio.mappingParsed) LogUnparsedMapping(logger, table, fields.id);

        audio.SetFields(fields);
        container.pWorkFolderPath = workFolder.c_str();  // the preset keeps its own copy
        fields.containerCode = kMp4ContainerCode;
        fields.containerParam = &container;
        fields.containerText = container.FileExt;
        fields.fileDest = &fileDest;
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
                            presets);
      });
}

HRESULT QueryEncoderSetting_MptsPartialCopy(ITeskLogger* logger, OdbcConnectionHandle connection,
                                            const _TeskDBSchemaInfo& schema, PresetList& presets,
                                            const PostActionList& allActions) {
  const wchar_t* const table = L"t_encoder_mpts_partial_copy";
  // Up to column 16 this matches the MP4 select. Then come 17 forced remux, 18 variable bit rate,
  // 19 split size, 20 split duration, 21 to 23 file columns, 24 post action switch, 25 name
  // template.
  const std::wstring columns =
      kPresetCommonColumns + AudioColumns(schema) + Optional(schema.mptsPartialCopyForceRemux, L"force_remux", L"0") +
      Optional(schema.mptsPartialCopyContainerUseVbr, L"container_use_vbr", L"0") + L", file_split_size_mb" +
      Optional(schema.avcAacFileSplitDurationSec, L"file_split_duration_sec", L"0") +
      L", file_dest_folder, file_dest_net_connection_id, file_ext" +
      Optional(schema.postActionApplicationTable, L"use_encoder_preset_post_action", L"0") +
      Optional(schema.avcAacFileNameTemplate, L"file_name_template", L"''");
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_MptsPartialCopy, table, L"QueryEncoderSetting_MptsPartialCopy", columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        RemuxAudio audio;
        audio.Read(row);
        TeskMptsContainerParam container;
        (void)CopyField(container.FileExt, L".m2ts");  // fits
        container.bForceRemux = row.Byte(17, container.bForceRemux);
        container.bUseVBR = row.Byte(18, container.bUseVBR);
        container.FileSplitSizeMB = row.Integer(19, container.FileSplitSizeMB);
        container.FileSplitDurationSec = row.Integer(20, container.FileSplitDurationSec);
        _TeskEncodeFileDestInfo fileDest;
        // Takes columns 21, 22 and 23; a NULL file_ext leaves the .m2ts set above.
        const bool fits = ReadFileColumns(row, 21, fileDest, container.FileExt);
        const INT usePostActions = row.Byte(24, 0);
        fields.fileNameTemplate = row.Text(25, kLongestText);
        if (!fits || !row.Whole()) return S_FALSE;
        if (!audio.mappingParsed) LogUnparsedMapping(logger, table, fields.id);

        audio.SetFields(fields);
        fields.containerCode = kMptsContainerCode;
        fields.containerParam = &container;
        // Points into the container record, so it shows the row's extension or, after a NULL, the
        // default.
        fields.containerText = container.FileExt;
        fields.fileDest = &fileDest;
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
                            presets);
      });
}
