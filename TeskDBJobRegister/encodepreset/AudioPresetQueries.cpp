/*
 * Builds the audio-only presets, AAC in MP4 and PCM in WAVE, from one database table each. Both
 * functions join column groups into a SELECT list and give RunPresetQuery a callback that reads a
 * row into fresh local records. The column number is handed on from read to read, so the reads
 * must follow the order in which the groups were joined. The callback then points fields at those
 * local records and calls AppendPreset while they still exist.
 */
#include "RovaMediaFormat.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/encodepreset/PresetColumns.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"
#include "TeskEncodeParam.h"

namespace {

constexpr INT kNoVideoCode = RovaVideo_None;
constexpr INT kAacAudioCode = RovaAudio_Aac;
constexpr INT kPcmAudioCode = RovaAudio_Pcm;
constexpr INT kMp4ContainerCode = RovaContainer_Mp4;
constexpr INT kWaveContainerCode = RovaContainer_Wave;

}  // namespace

HRESULT QueryEncoderSetting_AacM4a(ITeskLogger* logger, OdbcConnectionHandle connection,
                                   const _TeskDBSchemaInfo& schema, PresetList& presets,
                                   const PostActionList& allActions) {
  const wchar_t* const table = L"t_encoder_aac_m4a";
  // With the first preset column at F, the audio group takes F to F+10, AAC F+11 to F+13, MP4 F+14
  // and F+15, and the file group F+16 to F+22. A group added or moved here needs the same change
  // in the reads below, or values land in the wrong fields.
  const std::wstring columns = kPresetCommonColumns + PresetAudioColumns(schema) + PresetAacColumns() +
                               PresetMp4Columns(schema) + PresetFileColumns(schema);
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_AacM4a, table, L"QueryEncoderSetting_AacM4a", columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        PresetAudio audio;
        int column = audio.Read(row, kFirstPresetColumn);
        TeskAacEncodeParam aac;
        column = ReadPresetAacColumns(row, column, aac);
        // No selected column supplies this value, nor MultiplexerType and bUseTimeStamp below, so
        // they are the same for every preset of this table.
        aac.NsMode = 0;
        TeskMp4ContainerParam container;
        (void)CopyField(container.FileExt, L".mp4");  // fits
        // Lives beside the container because pWorkFolderPath will point into it: it must stay
        // unchanged and in scope until AppendPreset has returned.
        std::wstring workFolder;
        column = ReadPresetMp4Columns(row, column, container, workFolder);
        _TeskEncodeFileDestInfo fileDest;
        INT usePostActions = 0;
        bool fits = true;
        ReadPresetFileColumns(row, column,
                              {container.FileSplitSizeMB, container.FileSplitDurationSec, container.FileExt}, fileDest,
                              fields, usePostActions, fits);
        // Tested before anything is appended, so a row with a text that does not fit leaves no
        // partial preset. A channel mapping that does not parse is milder: it is logged and the
        // preset is still appended.
        if (!fits || !row.Whole()) return S_FALSE;
        if (!audio.mappingParsed) LogUnparsedMapping(logger, table, fields.id);

        fields.videoCode = kNoVideoCode;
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
  // A missing table ends here with S_FALSE, before any SELECT names it; the AAC query makes no
  // such test.
  if (!HasPresetTable(logger, connection, table)) return S_FALSE;
  const std::wstring columns = kPresetCommonColumns + PresetAudioColumns(schema) + PresetFileColumns(schema);
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_PcmWave, table, L"QueryEncoderSetting_PcmWave", columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        PresetAudio audio;
        const int column = audio.Read(row, kFirstPresetColumn);
        TeskWaveContainerParam container;
        (void)CopyField(container.FileExt, L".wav");  // fits
        _TeskEncodeFileDestInfo fileDest;
        INT usePostActions = 0;
        bool fits = true;
        ReadPresetFileColumns(row, column,
                              {container.FileSplitSizeMB, container.FileSplitDurationSec, container.FileExt}, fileDest,
                              fields, usePostActions, fits);
        if (!fits || !row.Whole()) return S_FALSE;
        if (!audio.mappingParsed) LogUnparsedMapping(logger, table, fields.id);

        // The format code alone selects PCM: there is no audio record.
        fields.videoCode = kNoVideoCode;
        audio.SetFields(fields, kPcmAudioCode, nullptr);
        fields.containerCode = kWaveContainerCode;
        fields.containerParam = &container;
        fields.fileDest = &fileDest;
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
                            presets);
      });
}
