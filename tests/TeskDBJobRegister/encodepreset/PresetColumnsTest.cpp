// The audio, AAC, MP4 and file columns the encoded formats' preset queries
// select, for a schema that has none of the optional columns and one that
// has all.

#include <gtest/gtest.h>

#include "TeskDBJobRegister/encodepreset/PresetColumns.h"
#include "TeskDBJobRegister/encodepreset/RateControlledVideo.h"
#include "TeskDBJobRegister/encodepreset/VideoPresetQuery.h"

namespace {

// A schema with every optional column of these groups.
_TeskDBSchemaInfo NewSchema() {
  // The braces zero the struct first, so a flag the loop doesn't name reads as an absent group.
  _TeskDBSchemaInfo schema{};
  // Pointers to members let one loop set the flags by name. A new optional group in the tested
  // columns needs its flag added here, or the "current" expectations would still get that group's
  // literals. The bit depth, CQP and slice flags stay 0 because the rate-control test sets them
  // itself.
  for (INT _TeskDBSchemaInfo::*flag :
       {&_TeskDBSchemaInfo::avcAacUseAudioChannelMapping, &_TeskDBSchemaInfo::avcAacAudioFadeInMsec,
        &_TeskDBSchemaInfo::avcAacAudioLevelControlMode, &_TeskDBSchemaInfo::avcAacFastStartMoov,
        &_TeskDBSchemaInfo::avcAacWorkFolderPath, &_TeskDBSchemaInfo::avcAacFileSplitDurationSec,
        &_TeskDBSchemaInfo::postActionApplicationTable, &_TeskDBSchemaInfo::avcAacFileNameTemplate,
        &_TeskDBSchemaInfo::avcAacConvertVideoRangeFull, &_TeskDBSchemaInfo::avcAacConvertColorDescription,
        &_TeskDBSchemaInfo::avcAacRemoveAudioStream, &_TeskDBSchemaInfo::avcAacWatermarkId,
        &_TeskDBSchemaInfo::avcAacThumbnailId, &_TeskDBSchemaInfo::avcAacBurnInTimecodes})
    schema.*flag = 1;
  return schema;
}

// One column group: the function that builds it, the text expected when every flag is 0, and the
// text expected when NewSchema's flags are set.
struct ColumnCase {
  const char* name;
  // A plain function pointer, so a lambda in the table may not capture anything.
  std::wstring (*columns)(const _TeskDBSchemaInfo& schema);
  const wchar_t* old;
  const wchar_t* current;
};

// Each text starts with a comma because it is appended to a select list already begun. Within a
// group, both texts hold the same number of columns in the same order, so a value keeps its
// position whatever the schema. For audio, four plain columns are followed by seven literals or
// seven names: the old list's -240 stands where audio_target_loudness_lufs_x10 is selected, which
// is -24.0 in tenths. The AAC group takes no schema, so its wrapper drops the argument and both
// texts are equal.
const ColumnCase kCases[] = {
    {"audio", PresetAudioColumns,
     L", audio_channels, audio_samples_per_sec, audio_bits_per_sample, audio_level_db_x10, 0, '', 100, 100, 2, -240,"
     L" -10",
     L", audio_channels, audio_samples_per_sec, audio_bits_per_sample, audio_level_db_x10, use_audio_channel_mapping,"
     L" audio_channel_mapping, audio_fade_in_msec, audio_fade_out_msec, audio_level_control_mode,"
     L" audio_target_loudness_lufs_x10, audio_normalize_peak_dbfs_x10"},
    {"aac", [](const _TeskDBSchemaInfo&) { return PresetAacColumns(); },
     L", audio_bitrate, audio_aac_profile, audio_aac_stereo_mode",
     L", audio_bitrate, audio_aac_profile, audio_aac_stereo_mode"},
    {"mp4", PresetMp4Columns, L", 0, ''", L", fast_start_moov, work_folder_path"},
    {"file", PresetFileColumns,
     L", file_split_size_mb, 0, file_dest_folder, file_dest_net_connection_id, file_ext, 0, ''",
     L", file_split_size_mb, file_split_duration_sec, file_dest_folder, file_dest_net_connection_id, file_ext,"
     L" use_encoder_preset_post_action, file_name_template"},
};

TEST(PresetColumns, AnOldSchemaSelectsLiteralsAndANewOneItsColumns) {
  for (const ColumnCase& group : kCases) {
    SCOPED_TRACE(group.name);
    // The comparison is on the whole text, so a changed space or a reordered column fails as well
    // as a wrong name.
    EXPECT_EQ(group.columns(_TeskDBSchemaInfo{}), group.old);
    EXPECT_EQ(group.columns(NewSchema()), group.current);
  }
}

// The H.264 tables hold video_range_full as a plain column, the others in
// the optional range group.
TEST(PresetColumns, TheVideoTablesSharedColumnsFollowTheSchemaAndTheRangeForm) {
  // These eight columns are expected unchanged in all four combinations below.
  const std::wstring picture =
      L", width, height, dar_x, dar_y, dar_conversion, field_order, frame_rate_numerator, frame_rate_denominator";
  // The literals fill the places of the names in newMiddle: "0, 2, 2, 2" for the colour
  // description, "0, -1, -1" for audio removal, watermark and thumbnail, and "0, 7, 0, 0, 1" for
  // the five timecode columns. The audio and file parts come from their own functions, whose text
  // the test above pins.
  const std::wstring oldMiddle =
      L", 0, 2, 2, 2" + PresetAudioColumns({}) + L", 0, -1, -1" + PresetFileColumns({}) + L", 0, 7, 0, 0, 1";
  const std::wstring newMiddle =
      L", convert_color_description, color_primaries, transfer_characteristics, matrix_coefficients" +
      PresetAudioColumns(NewSchema()) + L", remove_audio_stream, watermark_id, thumbnail_id" +
      PresetFileColumns(NewSchema()) +
      L", burn_in_timecodes, timecode_pos, timecode_generator, timecode_regen_offset_27MHz, timecode_drop_frame";
  // Only rangeFullPlain differs between the two tables, so any difference in their lists comes
  // from that flag.
  VideoPresetTable plain{};
  plain.rangeFullPlain = true;
  const VideoPresetTable grouped{};
  // With an old schema, the plain form still selects video_range_full and only the conversion
  // switch becomes 0. The grouped form below turns both into literals.
  EXPECT_EQ(VideoPresetSharedColumns(plain, {}), picture + L", 0, video_range_full" + oldMiddle);
  EXPECT_EQ(VideoPresetSharedColumns(grouped, {}), picture + L", 0, 0" + oldMiddle);
  // Once the range group exists, both forms select the same two columns.
  EXPECT_EQ(VideoPresetSharedColumns(plain, NewSchema()),
            picture + L", convert_video_range_full, video_range_full" + newMiddle);
  EXPECT_EQ(VideoPresetSharedColumns(grouped, NewSchema()),
            picture + L", convert_video_range_full, video_range_full" + newMiddle);
}

// Builds the column list for the record type, then renders it as text for the given schema.
// sliceNum says whether the table has a slice count column at all, which is separate from whether
// the schema has it.
template <typename Record>
std::wstring RateControlledList(bool sliceNum, const _TeskDBSchemaInfo& schema) {
  return PresetSelectList<Record>(RateControlledVideoColumns<Record>(sliceNum), schema);
}

// Only the H.264 record has the CAVLC switch, so only its tables select it;
// the VP9 table has no slice count.
TEST(PresetColumns, TheRateControlledVideoColumnsFollowTheRecordAndTheSchema) {
  // Just the three flags these columns depend on are set; the rest stay 0.
  _TeskDBSchemaInfo current{};
  current.avcAacVideoCqp = current.hevcAacVideoBitdepth = current.hevcAacVideoSliceNum = 1;
  const std::wstring rate = L", video_use_vbr, video_bitrate, video_max_bitrate";
  const std::wstring codec =
      L", video_profile, video_level, video_use_d3d_allocator, video_use_gpu_encode,"
      L" video_encode_quality";
  // The literals 25, 8 and 0 stand for video_cqp, video_bitdepth and video_slice_num.
  EXPECT_EQ(RateControlledList<TeskAvcEncodeParam>(true, {}),
            rate + L", 25, 8, 0" + codec + L", video_use_cavlc, video_gop_num");
  EXPECT_EQ(RateControlledList<TeskAvcEncodeParam>(true, current),
            rate + L", video_cqp, video_bitdepth, video_slice_num" + codec + L", video_use_cavlc, video_gop_num");
  EXPECT_EQ(RateControlledList<TeskHevcEncodeParam>(true, current),
            rate + L", video_cqp, video_bitdepth, video_slice_num" + codec + L", video_gop_num");
  // Without a slice column even its literal is left out: the list goes on after "25, 8", not "25,
  // 8, 0".
  EXPECT_EQ(RateControlledList<TeskVp9EncodeParam>(false, {}), rate + L", 25, 8" + codec + L", video_gop_num");
}

}  // namespace
