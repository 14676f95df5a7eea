#include "TeskDBJobRegister/encodepreset/VideoPresetQuery.h"

#include "RovaFileReader.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

namespace {

// The shared columns, in select order after the common ones.
std::wstring SharedColumns(const VideoPresetTable& table, const _TeskDBSchemaInfo& schema) {
  return L", width, height, dar_x, dar_y, dar_conversion, field_order, frame_rate_numerator, frame_rate_denominator" +
         (table.rangeFullPlain
              ? OptionalColumns(schema.avcAacConvertVideoRangeFull, L"convert_video_range_full", L"0") +
                    L", video_range_full"
              : OptionalColumns(schema.avcAacConvertVideoRangeFull, L"convert_video_range_full, video_range_full",
                                L"0, 0")) +
         OptionalColumns(schema.avcAacConvertColorDescription,
                         L"convert_color_description, color_primaries, transfer_characteristics, matrix_coefficients",
                         L"0, 2, 2, 2") +
         PresetAudioColumns(schema) + OptionalColumns(schema.avcAacRemoveAudioStream, L"remove_audio_stream", L"0") +
         OptionalColumns(schema.avcAacWatermarkId, L"watermark_id", L"-1") +
         OptionalColumns(schema.avcAacThumbnailId, L"thumbnail_id", L"-1") + PresetFileColumns(schema) +
         OptionalColumns(schema.avcAacBurnInTimecodes,
                         L"burn_in_timecodes, timecode_pos, timecode_generator, timecode_regen_offset_27MHz,"
                         L" timecode_drop_frame",
                         L"0, 7, 0, 0, 1");
}

}  // namespace

HRESULT QueryVideoPreset(const VideoPresetTable& table, const std::wstring& ownColumns,
                         const VideoPresetReader& readOwn, ITeskLogger* logger, OdbcConnectionHandle connection,
                         const _TeskDBSchemaInfo& schema, PresetList& presets, const PostActionList& allActions) {
  if (table.tested && !HasPresetTable(logger, connection, table.name)) return S_FALSE;
  return RunPresetQuery(
      logger, connection, table.number, table.name, table.countName,
      kPresetCommonColumns + SharedColumns(table, schema) + ownColumns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        // Fresh records for every row: a NULL gives the record's own value.
        int column = kFirstPresetColumn;
        _TeskEncodeVideoFormatInfo format;
        format.width = row.Integer(column++, format.width);
        format.height = row.Integer(column++, format.height);
        format.dar_x = row.Integer(column++, format.dar_x);
        format.dar_y = row.Integer(column++, format.dar_y);
        format.dar_conversion = row.Byte(column++, format.dar_conversion);
        format.field_order = row.Integer(column++, format.field_order);
        format.frame_rate_numerator = row.Integer(column++, format.frame_rate_numerator);
        format.frame_rate_denominator = row.Integer(column++, format.frame_rate_denominator);
        VideoPresetRow shared;
        PresetColour& colour = shared.colour;
        colour.convertRange = row.Byte(column++, colour.convertRange);
        colour.rangeFull = row.Byte(column++, colour.rangeFull);
        colour.convertColour = row.Byte(column++, colour.convertColour);
        colour.primaries = row.Byte(column++, colour.primaries);
        colour.transfer = row.Byte(column++, colour.transfer);
        colour.matrix = row.Byte(column++, colour.matrix);
        PresetAudio audio;
        column = audio.Read(row, column);
        const bool removeAudio = row.Byte(column++, 0) != 0;
        const INT watermarkId = row.Integer(column++, -1);
        const INT thumbnailId = row.Integer(column++, -1);
        CopyField(shared.file.fileExt, table.defaultExt);
        _TeskEncodeFileDestInfo fileDest;
        INT usePostActions = 0;
        bool fits = true;
        column = ReadPresetFileColumns(row, column,
                                       {shared.file.splitSizeMB, shared.file.splitDurationSec, shared.file.fileExt},
                                       fileDest, fields, usePostActions, fits);
        const bool burnIn = row.Byte(column++, 0) != 0;
        _TeskEncodeBurnInTimecodesInfo timecodes;
        timecodes.timecode_pos = row.Byte(column++, timecodes.timecode_pos);
        timecodes.timecode_generator = row.Byte(column++, timecodes.timecode_generator);
        timecodes.timecode_regen_offset_27MHz = row.BigInt(column++, timecodes.timecode_regen_offset_27MHz);
        timecodes.timecode_drop_frame = row.Byte(column++, timecodes.timecode_drop_frame);

        return readOwn(row, column, shared, [&](const VideoPresetRecords& records) -> HRESULT {
          if (!fits || !row.Whole()) return S_FALSE;
          if (!audio.mappingParsed) LogUnparsedMapping(logger, table.name, fields.id);
          fields.videoCode = records.videoCode;
          fields.videoParam = records.video;
          fields.videoFormat = &format;
          if (removeAudio)
            fields.audioCode = RovaAudio_None;
          else
            audio.SetFields(fields, records.audioCode, records.audio);
          fields.containerCode = records.containerCode;
          fields.containerParam = records.container;
          fields.fileDest = &fileDest;
          if (burnIn) fields.burnInTimecodes = &timecodes;
          QueryEncodeWatermarkInfo(logger, connection, watermarkId, fields.watermarks);
          QueryEncodeThumbnailInfo(logger, connection, thumbnailId, fields.thumbnails);
          QueryEncodeImageManipulatorInfo(logger, connection, fields.table, fields.id, fields.imageManipulators);
          return AppendPreset(
              fields, PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
              presets);
        });
      });
}

_TeskDBSchemaInfo NewestTableSchema(const _TeskDBSchemaInfo& schema) {
  _TeskDBSchemaInfo newest = schema;
  newest.avcAacVideoCqp = 1;
  newest.avcAacConvertVideoRangeFull = 1;
  newest.avcAacConvertColorDescription = 1;
  newest.avcAacUseAudioChannelMapping = 1;
  newest.avcAacAudioFadeInMsec = 1;
  newest.avcAacRemoveAudioStream = 1;
  newest.avcAacWatermarkId = 1;
  newest.avcAacThumbnailId = 1;
  newest.avcAacFastStartMoov = 1;
  newest.avcAacFileSplitDurationSec = 1;
  newest.postActionApplicationTable = 1;
  return newest;
}
