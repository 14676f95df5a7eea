/*
 * Runs the select for one encoded video table and turns each row into a preset. The select list is
 * the common columns, then the shared ones, then the table's own, so shared values sit at fixed
 * numbers and own ones start at kFirstOwnColumn. For each row the shared records are filled first,
 * then the table's reader fills its codec and container records and calls back. That callback
 * checks the row, joins all records in the fields, runs the sub-queries and appends the preset
 * while the records are still alive.
 */
#include "TeskDBJobRegister/encodepreset/VideoPresetQuery.h"

#include "RovaFileReader.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

namespace {

// The shared columns, in select order after the common ones.
std::wstring SharedColumns(const VideoPresetTable& table, const _TeskDBSchemaInfo& schema) {
  // Both range variants give two columns in the same order, so convert_video_range_full is 13 and
  // video_range_full is 14 for every table.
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

// Width is column 5, after the common ones. From there come 8 picture, 2 range, 4 colour, 11
// audio, 3 single, 7 file and 5 time code columns: 5 + 40 = 45. A new shared column moves this
// number and every position after it.
constexpr int kFirstOwnColumn = 45;

}  // namespace

HRESULT QueryVideoPreset(const VideoPresetTable& table, const std::wstring& ownColumns,
                         const VideoPresetReader& readOwn, ITeskLogger* logger, OdbcConnectionHandle connection,
                         const _TeskDBSchemaInfo& schema, PresetList& presets, const PostActionList& allActions) {
  // A missing table ends here with S_FALSE, before a select that names it could fail.
  if (table.tested && !HasPresetTable(logger, connection, table.name)) return S_FALSE;
  return RunPresetQuery(
      logger, connection, table.number, table.name, table.countName,
      kPresetCommonColumns + SharedColumns(table, schema) + ownColumns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        // Fresh records for every row: a NULL gives the record's own value.
        _TeskEncodeVideoFormatInfo format;
        format.width = row.Integer(5, format.width);
        format.height = row.Integer(6, format.height);
        format.dar_x = row.Integer(7, format.dar_x);
        format.dar_y = row.Integer(8, format.dar_y);
        format.dar_conversion = row.Byte(9, format.dar_conversion);
        format.field_order = row.Integer(10, format.field_order);
        format.frame_rate_numerator = row.Integer(11, format.frame_rate_numerator);
        format.frame_rate_denominator = row.Integer(12, format.frame_rate_denominator);
        VideoPresetRow shared;
        PresetColour& colour = shared.colour;
        colour.convertRange = row.Byte(13, colour.convertRange);
        colour.rangeFull = row.Byte(14, colour.rangeFull);
        colour.convertColour = row.Byte(15, colour.convertColour);
        colour.primaries = row.Byte(16, colour.primaries);
        colour.transfer = row.Byte(17, colour.transfer);
        colour.matrix = row.Byte(18, colour.matrix);
        PresetAudio audio;
        audio.Read(row, 19);
        const bool removeAudio = row.Byte(30, 0) != 0;
        // A NULL and a schema without the column both give -1; the same holds for the thumbnail.
        const INT watermarkId = row.Integer(31, -1);
        const INT thumbnailId = row.Integer(32, -1);
        // Must come before the file columns are read, since a NULL extension leaves this text in
        // place.
        CopyField(shared.file.fileExt, table.defaultExt);
        _TeskEncodeFileDestInfo fileDest;
        INT usePostActions = 0;
        const bool fits =
            ReadPresetFileColumns(row, 33, {shared.file.splitSizeMB, shared.file.splitDurationSec, shared.file.fileExt},
                                  fileDest, fields, usePostActions);
        const bool burnIn = row.Byte(40, 0) != 0;
        _TeskEncodeBurnInTimecodesInfo timecodes;
        timecodes.timecode_pos = row.Byte(41, timecodes.timecode_pos);
        timecodes.timecode_generator = row.Byte(42, timecodes.timecode_generator);
        timecodes.timecode_regen_offset_27MHz = row.BigInt(43, timecodes.timecode_regen_offset_27MHz);
        timecodes.timecode_drop_frame = row.Byte(44, timecodes.timecode_drop_frame);

        // The callback captures the row's locals by reference and stores their addresses in
        // fields, so the reader must call it directly and not keep it for later.
        return readOwn(row, kFirstOwnColumn, shared, [&](const VideoPresetRecords& records) -> HRESULT {
          // Checked only now, when the own columns have been read as well. A row that fails runs
          // no sub-queries and adds no preset.
          if (!fits || !row.Whole()) return S_FALSE;
          // A mapping that does not parse is only logged; the preset is still made.
          if (!audio.mappingParsed) LogUnparsedMapping(logger, table.name, fields.id);
          fields.videoCode = records.videoCode;
          fields.videoParam = records.video;
          fields.videoFormat = &format;
          // SetFields is skipped, so the audio records that were read are not attached to the
          // preset.
          if (removeAudio)
            fields.audioCode = RovaAudio_None;
          else
            audio.SetFields(fields, records.audioCode, records.audio);
          fields.containerCode = records.containerCode;
          fields.containerParam = records.container;
          fields.fileDest = &fileDest;
          // The time code columns are read in any case, but attached only when the switch is set.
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

// Works on a copy, so the caller's schema keeps its flags. A flag set to 1 makes OptionalColumns
// name the real columns instead of the literals.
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
