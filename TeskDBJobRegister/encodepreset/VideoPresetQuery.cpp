/*
 * Runs the query that the encoded video preset tables have in common and makes a preset from each
 * usable row. Static column tables describe the shared columns; VideoPresetSharedColumns turns
 * them into select text and QueryVideoPreset reads them back by position, so both must go through
 * the groups in the same order. For each row the shared values are read first, then the table's
 * own reader fills its codec and container records and calls back with them. That callback drops
 * unusable rows, fills the fields, runs the sub-queries and appends the preset while everything
 * the fields point to is still alive.
 */
#include "TeskDBJobRegister/encodepreset/VideoPresetQuery.h"

#include <span>

#include "RovaFileReader.h"
#include "TeskDBJobRegister/encodepreset/PresetColumnTable.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

namespace {

// What the shared columns of one row fill besides the audio and file
// records; fresh for every row, so a NULL gives the record's own value.
struct VideoSharedRow {
  _TeskEncodeVideoFormatInfo format;
  // The part handed to the table's reader; the other members stay inside QueryVideoPreset.
  VideoPresetRow shared;
  bool removeAudio = false;
  // Both ids start at -1, the same value their columns give for NULL or for a schema without the
  // column.
  INT watermarkId = -1;
  INT thumbnailId = -1;
  bool burnIn = false;
  _TeskEncodeBurnInTimecodesInfo timecodes;
};

using VideoColumn = PresetColumn<VideoSharedRow>;

// No schema flag and no fallback text: these columns are selected from every table, whatever the
// schema says.
constexpr VideoColumn kPictureColumns[] = {
    {L"width", nullptr, nullptr, IntegerColumn<&VideoSharedRow::format, &_TeskEncodeVideoFormatInfo::width>},
    {L"height", nullptr, nullptr, IntegerColumn<&VideoSharedRow::format, &_TeskEncodeVideoFormatInfo::height>},
    {L"dar_x", nullptr, nullptr, IntegerColumn<&VideoSharedRow::format, &_TeskEncodeVideoFormatInfo::dar_x>},
    {L"dar_y", nullptr, nullptr, IntegerColumn<&VideoSharedRow::format, &_TeskEncodeVideoFormatInfo::dar_y>},
    {L"dar_conversion", nullptr, nullptr,
     ByteColumn<&VideoSharedRow::format, &_TeskEncodeVideoFormatInfo::dar_conversion>},
    {L"field_order", nullptr, nullptr,
     IntegerColumn<&VideoSharedRow::format, &_TeskEncodeVideoFormatInfo::field_order>},
    {L"frame_rate_numerator", nullptr, nullptr,
     IntegerColumn<&VideoSharedRow::format, &_TeskEncodeVideoFormatInfo::frame_rate_numerator>},
    {L"frame_rate_denominator", nullptr, nullptr,
     IntegerColumn<&VideoSharedRow::format, &_TeskEncodeVideoFormatInfo::frame_rate_denominator>},
};

// A named function because both range tables below use it. The current value is passed as the one
// for NULL, so such a row keeps the 0 that PresetColour starts with.
void ReadRangeFull(OdbcRow& row, int column, VideoSharedRow& video) {
  video.shared.colour.rangeFull = row.Byte(column, video.shared.colour.rangeFull);
}

// Shared by both range tables. The member pointers lead from the row through shared and colour to
// the field, one step at a time.
constexpr VideoColumn kConvertRangeColumn = {
    L"convert_video_range_full", &_TeskDBSchemaInfo::avcAacConvertVideoRangeFull, L"0",
    ByteColumn<&VideoSharedRow::shared, &VideoPresetRow::colour, &PresetColour::convertRange>};

// The H.264 tables' video_range_full is a plain column; the others' is
// optional with convert_video_range_full.
constexpr VideoColumn kPlainRangeColumns[] = {kConvertRangeColumn,
                                              {L"video_range_full", nullptr, nullptr, ReadRangeFull}};
// Both columns hang on one schema flag, so they are present or replaced by their fallback
// together.
constexpr VideoColumn kGroupedRangeColumns[] = {
    kConvertRangeColumn, {L"video_range_full", &_TeskDBSchemaInfo::avcAacConvertVideoRangeFull, L"0", ReadRangeFull}};

// Called once for the select text and again for each row; both calls must choose the same table.
// Either one has two columns in the same order, so the columns after them keep their positions: an
// H.264 table takes the plain pair, an HEVC table the grouped one.
std::span<const VideoColumn> RangeColumns(const VideoPresetTable& table) {
  if (table.rangeFullPlain) return kPlainRangeColumns;
  return kGroupedRangeColumns;
}

// The fallback texts repeat the defaults of PresetColour, 0 for the switch and 2 for the three
// descriptions, so a schema without the group and a row with NULLs give the same result. Change
// them together.
constexpr VideoColumn kColourDescriptionColumns[] = {
    {L"convert_color_description", &_TeskDBSchemaInfo::avcAacConvertColorDescription, L"0",
     ByteColumn<&VideoSharedRow::shared, &VideoPresetRow::colour, &PresetColour::convertColour>},
    {L"color_primaries", &_TeskDBSchemaInfo::avcAacConvertColorDescription, L"2",
     ByteColumn<&VideoSharedRow::shared, &VideoPresetRow::colour, &PresetColour::primaries>},
    {L"transfer_characteristics", &_TeskDBSchemaInfo::avcAacConvertColorDescription, L"2",
     ByteColumn<&VideoSharedRow::shared, &VideoPresetRow::colour, &PresetColour::transfer>},
    {L"matrix_coefficients", &_TeskDBSchemaInfo::avcAacConvertColorDescription, L"2",
     ByteColumn<&VideoSharedRow::shared, &VideoPresetRow::colour, &PresetColour::matrix>},
};

// A fallback text and the value for NULL are the same in each entry: 0 keeps the audio, -1 is
// passed on as the id. Any nonzero byte in remove_audio_stream counts as set.
constexpr VideoColumn kRemovalAndOverlayColumns[] = {
    {L"remove_audio_stream", &_TeskDBSchemaInfo::avcAacRemoveAudioStream, L"0",
     [](OdbcRow& row, int column, VideoSharedRow& video) { video.removeAudio = row.Byte(column, 0) != 0; }},
    {L"watermark_id", &_TeskDBSchemaInfo::avcAacWatermarkId, L"-1",
     [](OdbcRow& row, int column, VideoSharedRow& video) { video.watermarkId = row.Integer(column, -1); }},
    {L"thumbnail_id", &_TeskDBSchemaInfo::avcAacThumbnailId, L"-1",
     [](OdbcRow& row, int column, VideoSharedRow& video) { video.thumbnailId = row.Integer(column, -1); }},
};

// Read last of the shared columns, so the position after timecode_drop_frame is where the table's
// own columns start. The time code values are read even when burn_in_timecodes is 0; they just
// aren't attached to the preset then.
constexpr VideoColumn kBurnInColumns[] = {
    {L"burn_in_timecodes", &_TeskDBSchemaInfo::avcAacBurnInTimecodes, L"0",
     [](OdbcRow& row, int column, VideoSharedRow& video) { video.burnIn = row.Byte(column, 0) != 0; }},
    {L"timecode_pos", &_TeskDBSchemaInfo::avcAacBurnInTimecodes, L"7",
     ByteColumn<&VideoSharedRow::timecodes, &_TeskEncodeBurnInTimecodesInfo::timecode_pos>},
    {L"timecode_generator", &_TeskDBSchemaInfo::avcAacBurnInTimecodes, L"0",
     ByteColumn<&VideoSharedRow::timecodes, &_TeskEncodeBurnInTimecodesInfo::timecode_generator>},
    {L"timecode_regen_offset_27MHz", &_TeskDBSchemaInfo::avcAacBurnInTimecodes, L"0",
     BigIntColumn<&VideoSharedRow::timecodes, &_TeskEncodeBurnInTimecodesInfo::timecode_regen_offset_27MHz>},
    {L"timecode_drop_frame", &_TeskDBSchemaInfo::avcAacBurnInTimecodes, L"1",
     ByteColumn<&VideoSharedRow::timecodes, &_TeskEncodeBurnInTimecodesInfo::timecode_drop_frame>},
};

}  // namespace

// The order of these parts is a contract with the reads in QueryVideoPreset: picture, range,
// colour, audio, removal and overlays, file, burn-in. Values are fetched by position, so swapping
// two parts here alone would put them into the wrong fields without an error from the column
// names.
std::wstring VideoPresetSharedColumns(const VideoPresetTable& table, const _TeskDBSchemaInfo& schema) {
  return PresetSelectList<VideoSharedRow>(kPictureColumns, schema) +
         PresetSelectList<VideoSharedRow>(RangeColumns(table), schema) +
         PresetSelectList<VideoSharedRow>(kColourDescriptionColumns, schema) + PresetAudioColumns(schema) +
         PresetSelectList<VideoSharedRow>(kRemovalAndOverlayColumns, schema) + PresetFileColumns(schema) +
         PresetSelectList<VideoSharedRow>(kBurnInColumns, schema);
}

HRESULT QueryVideoPreset(const VideoPresetTable& table, const std::wstring& ownColumns,
                         const VideoPresetReader& readOwn, ITeskLogger* logger, OdbcConnectionHandle connection,
                         const _TeskDBSchemaInfo& schema, PresetList& presets, const PostActionList& allActions) {
  // Only tables marked as tested cost the extra lookup. S_FALSE is a success code, so a missing
  // newer table doesn't look like a failed query.
  if (table.tested && !HasPresetTable(logger, connection, table.name)) return S_FALSE;
  return RunPresetQuery(
      logger, connection, table.number, table.name, table.countName,
      kPresetCommonColumns + VideoPresetSharedColumns(table, schema) + ownColumns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        VideoSharedRow video;
        // Each read returns the position after its group, and the next one starts there. Dropping
        // one of these results would shift everything that follows.
        int column = ReadPresetColumns<VideoSharedRow>(kPictureColumns, row, kFirstPresetColumn, video);
        column = ReadPresetColumns<VideoSharedRow>(RangeColumns(table), row, column, video);
        column = ReadPresetColumns<VideoSharedRow>(kColourDescriptionColumns, row, column, video);
        PresetAudio audio;
        column = audio.Read(row, column);
        column = ReadPresetColumns<VideoSharedRow>(kRemovalAndOverlayColumns, row, column, video);
        // The default extension goes in before the file columns are read into the same buffer;
        // copied afterwards it would overwrite the extension of the row.
        VideoPresetRow& shared = video.shared;
        (void)CopyField(shared.file.fileExt, table.defaultExt);  // fits
        _TeskEncodeFileDestInfo fileDest;
        INT usePostActions = 0;
        // Cleared by the file column reader through the reference, and looked at only in the
        // callback below.
        bool fits = true;
        column = ReadPresetFileColumns(row, column,
                                       {shared.file.splitSizeMB, shared.file.splitDurationSec, shared.file.fileExt},
                                       fileDest, fields, usePostActions, fits);
        column = ReadPresetColumns<VideoSharedRow>(kBurnInColumns, row, column, video);

        // The reader calls this from inside its own scope, so its typed records are still on the
        // stack here. The captured locals of the row are alive as well, which lets the fields hold
        // plain pointers to both.
        return readOwn(row, column, shared, [&](const VideoPresetRecords& records) -> HRESULT {
          // Checked now because the table's own columns have been read too by this point. A row
          // that fails is left out with S_FALSE before any sub-query is run for it.
          if (!fits || !row.Whole()) return S_FALSE;
          if (!audio.mappingParsed) LogUnparsedMapping(logger, table.name, fields.id);
          fields.videoCode = records.videoCode;
          fields.videoParam = records.video;
          fields.videoFormat = &video.format;
          // With the audio removed, SetFields is skipped altogether, so neither the table's audio
          // record nor the audio values read from the row reach the fields.
          if (video.removeAudio)
            fields.audioCode = RovaAudio_None;
          else
            audio.SetFields(fields, records.audioCode, records.audio);
          fields.containerCode = records.containerCode;
          fields.containerParam = records.container;
          fields.fileDest = &fileDest;
          // Without the flag the pointer isn't set, and the preset then has no burn-in record even
          // though the columns held values.
          if (video.burnIn) fields.burnInTimecodes = &video.timecodes;
          // The preset takes what the sub-queries read; their failures are logged.
          (void)QueryEncodeWatermarkInfo(logger, connection, video.watermarkId, fields.watermarks);
          (void)QueryEncodeThumbnailInfo(logger, connection, video.thumbnailId, fields.thumbnails);
          (void)QueryEncodeImageManipulatorInfo(logger, connection, fields.table, fields.id, fields.imageManipulators);
          // Has to happen before this callback returns: the format, file destination and time code
          // pointers in fields refer to locals of this row.
          return AppendPreset(
              fields, PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
              presets);
        });
      });
}

// Works on a copy, so the caller's schema stays as it is. A flag not set below keeps the value of
// the passed schema; a column group added to the shared columns later needs a decision whether it
// belongs in this list.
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
