// The audio and file columns every encoded format's preset query selects,
// for a schema that has none of the optional columns and one that has all.

#include <gtest/gtest.h>

#include "TeskDBJobRegister/encodepreset/PresetColumns.h"

namespace {

// A schema with every optional audio and file column.
_TeskDBSchemaInfo NewSchema() {
  _TeskDBSchemaInfo schema{};
  for (INT _TeskDBSchemaInfo::*flag :
       {&_TeskDBSchemaInfo::avcAacUseAudioChannelMapping, &_TeskDBSchemaInfo::avcAacAudioFadeInMsec,
        &_TeskDBSchemaInfo::avcAacAudioLevelControlMode, &_TeskDBSchemaInfo::avcAacFileSplitDurationSec,
        &_TeskDBSchemaInfo::postActionApplicationTable, &_TeskDBSchemaInfo::avcAacFileNameTemplate})
    schema.*flag = 1;
  return schema;
}

TEST(PresetColumns, AnOldSchemaSelectsLiteralsAndANewOneItsColumns) {
  const _TeskDBSchemaInfo old{};
  EXPECT_EQ(PresetAudioColumns(old),
            L", audio_channels, audio_samples_per_sec, audio_bits_per_sample, audio_level_db_x10, 0, '', 100, 100, 2,"
            L" -240, -10");
  EXPECT_EQ(PresetFileColumns(old),
            L", file_split_size_mb, 0, file_dest_folder, file_dest_net_connection_id, file_ext,"
            L" 0, ''");
  EXPECT_EQ(PresetAudioColumns(NewSchema()),
            L", audio_channels, audio_samples_per_sec, audio_bits_per_sample, audio_level_db_x10,"
            L" use_audio_channel_mapping, audio_channel_mapping, audio_fade_in_msec, audio_fade_out_msec,"
            L" audio_level_control_mode, audio_target_loudness_lufs_x10, audio_normalize_peak_dbfs_x10");
  EXPECT_EQ(PresetFileColumns(NewSchema()),
            L", file_split_size_mb, file_split_duration_sec, file_dest_folder, file_dest_net_connection_id, file_ext,"
            L" use_encoder_preset_post_action, file_name_template");
}

}  // namespace
