// The audio, AAC, MP4 and file columns the encoded formats' preset queries
// select, for a schema that has none of the optional columns and one that
// has all.

#include <gtest/gtest.h>

#include "TeskDBJobRegister/encodepreset/PresetColumns.h"

namespace {

// A schema with every optional audio, MP4 and file column.
_TeskDBSchemaInfo NewSchema() {
  _TeskDBSchemaInfo schema{};
  for (INT _TeskDBSchemaInfo::*flag :
       {&_TeskDBSchemaInfo::avcAacUseAudioChannelMapping, &_TeskDBSchemaInfo::avcAacAudioFadeInMsec,
        &_TeskDBSchemaInfo::avcAacAudioLevelControlMode, &_TeskDBSchemaInfo::avcAacFastStartMoov,
        &_TeskDBSchemaInfo::avcAacWorkFolderPath, &_TeskDBSchemaInfo::avcAacFileSplitDurationSec,
        &_TeskDBSchemaInfo::postActionApplicationTable, &_TeskDBSchemaInfo::avcAacFileNameTemplate})
    schema.*flag = 1;
  return schema;
}

struct ColumnCase {
  const char* name;
  std::wstring (*columns)(const _TeskDBSchemaInfo& schema);
  const wchar_t* old;
  const wchar_t* current;
};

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
    EXPECT_EQ(group.columns(_TeskDBSchemaInfo{}), group.old);
    EXPECT_EQ(group.columns(NewSchema()), group.current);
  }
}

}  // namespace
