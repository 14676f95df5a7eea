// The re-multiplexing preset queries against the test server: audio copied
// or removed, NULLs after rows with values, channel maps that do not
// parse, extensions, old schemas.

#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/presetlist/PresetQueries.h"

namespace {

using platform::WideToUtf8;

class RemuxPresets : public PresetTablesTest {
 protected:
  // Starts with every switch set, so the queries read the real columns. A test for an old schema
  // passes its own zeroed copy.
  _TeskDBSchemaInfo schema_ = [] {
    _TeskDBSchemaInfo schema{};
    // Walks the struct as a row of INTs to set each switch without naming it. This needs
    // mp4RemuxAudioLevelDbX10 to stay the first member and the struct to hold nothing but INTs.
    INT* const flags = &schema.mp4RemuxAudioLevelDbX10;
    for (std::size_t i = 0; i < sizeof schema / sizeof(INT); ++i) flags[i] = 1;
    return schema;
  }();
  PostActionList all_;
};

// "audio code|channels|rate|bits|level|map count:masks|fade in|mode"
std::string Audio(ITeskDBEncoderSetting* preset) {
  INT code = 0;
  void* record = nullptr;
  const HRESULT answer = preset->GetAudioEncodeParam(&code, &record);
  EXPECT_EQ(answer, record ? S_OK : S_FALSE) << "a database preset without an audio record";
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(code));
  std::string line = text;
  _TeskEncodeAudioFormatInfo* format = nullptr;
  if (preset->GetAudioFormat(&format) == S_OK)
    line += "|" + std::to_string(format->audio_channels) + "|" + std::to_string(format->audio_samples_per_sec) + "|" +
            std::to_string(format->audio_bits_per_sample);
  INT* level = nullptr;
  if (const auto two = platform::QueryAs<ITeskDBEncoderSetting2>(preset); two && two->GetAudioLevel(&level) == S_OK)
    line += "|" + std::to_string(*level);
  _TeskEncodeAudioChannelMappingInfo* map = nullptr;
  if (const auto four = platform::QueryAs<ITeskDBEncoderSetting4>(preset);
      four && four->GetAudioChannelMapping(&map) == S_OK) {
    line += "|" + std::to_string(map->use_audio_channel_mapping) + ":" + std::to_string(map->channel_count) + ":";
    for (BYTE mask : map->source_channels) line += std::to_string(mask) + ",";
  }
  _TeskEncodeAudioFadeInfo* fade = nullptr;
  if (const auto six = platform::QueryAs<ITeskDBEncoderSetting6>(preset); six && six->GetAudioFade(&fade) == S_OK)
    line += "|" + std::to_string(fade->audio_fade_in_msec);
  _TeskEncodeAudioLevelControlInfo* control = nullptr;
  if (const auto t = platform::QueryAs<ITeskDBEncoderSetting13>(preset); t && t->GetAudioLevelControl(&control) == S_OK)
    line += "|" + std::to_string(control->audio_level_control_mode) + "," +
            std::to_string(control->audio_target_loudness_lufs_x10);
  return line + "\n";
}

TEST_F(RemuxPresets, Mp4RemuxPresetsCopyOrRemoveTheirAudio) {
  Run("INSERT INTO t_encoder_mp4_remux VALUES"
      " (1, 'mp4 山田', '', 1, 1, -30, 2, 48000, 16, 1, '0102', 200, 300, 1, -230, -20, 0, 1, 1, 1, 1, '/work/Müller',"
      "  4000, 600, '//out', 3, '.mov', 0, '%n'),"
      " (2, 'nulls', '', 2, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
      "  NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      " (3, 'removed', '', 3, 1, 0, 2, 48000, 16, 0, '', 100, 100, 2, -240, -10, 1, 0, 0, 0, 0, '', 0, 0, 'x', 1,"
      "  '', 0, ''),"
      " (4, 'bad map', '', 4, 1, 0, 2, 48000, 16, 1, '0102xx', 100, 100, 2, -240, -10, 0, 0, 0, 0, 0, '', 0, 0,"
      "  'x', 1, '.mp4', 0, '')");
  PresetList presets;
  EXPECT_EQ(QueryEncoderSetting_Mp4Remux(log_.Get(), *handle_, schema_, presets, all_), S_OK);
  ASSERT_EQ(presets.size(), 4u);
  std::string lines;
  for (const auto& preset : presets) lines += Audio(preset.Get());
  EXPECT_EQ(lines,
            "20000000|2|48000|16|-30|1:2:1,2,0,0,0,0,0,0,|200|1,-230\n"
            "20000000|-1|-1|-1|0|0:2:1,2,0,0,0,0,0,0,|100|2,-240\n"  // NULLs: the fresh records
            "20001000\n"
            "20000000|2|48000|16|0|1:3:1,2,0,0,0,0,0,0,|100|2,-240\n");
  EXPECT_EQ(Errors(), "t_encoder_mp4_remux row of encoder_id 4: audio_channel_mapping does not parse\n");

  INT code = 0;
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  ASSERT_EQ(presets[0]->GetContainerParam(&code, &record, &ext), S_OK);
  const auto& mp4 = *static_cast<TeskMp4ContainerParam*>(record);
  EXPECT_EQ(code, 0x40000003);
  EXPECT_EQ(WideToUtf8(ext), ".mov");
  EXPECT_EQ(std::vector<INT>({mp4.MultiplexerType, mp4.bUseTimeStamp, mp4.FileReaderType, mp4.bFastStartMoov,
                              mp4.FileSplitSizeMB, mp4.FileSplitDurationSec}),
            std::vector<INT>({1, 1, 1, 1, 4000, 600}));
  EXPECT_EQ(WideToUtf8(mp4.pWorkFolderPath), "/work/Müller");
  ASSERT_EQ(presets[1]->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(WideToUtf8(ext), ".mp4") << "a NULL extension keeps the fresh one";
  ASSERT_EQ(presets[2]->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(WideToUtf8(ext), "") << "an empty extension replaces the fresh one";
  EXPECT_FALSE(platform::QueryAs<ITeskDBEncoderSetting2>(presets[2].Get()));
  EXPECT_FALSE(platform::QueryAs<ITeskDBEncoderSetting4>(presets[2].Get()));
}

TEST_F(RemuxPresets, OldSchemasGiveTheLiteralsAndPartialCopiesTheirContainer) {
  Run("INSERT INTO t_encoder_mp4_remux (encoder_id, encoder_name, encoder_comment, display_priority, enable,"
      " file_split_size_mb, file_dest_folder, file_dest_net_connection_id, file_ext) VALUES (1, 'old', '', 1, 1, 0,"
      " 'x', 1, '.mp4');"
      " INSERT INTO t_encoder_mpts_partial_copy (encoder_id, encoder_name, encoder_comment, display_priority, enable,"
      " force_remux, container_use_vbr, file_split_size_mb, file_split_duration_sec, file_dest_folder,"
      " file_dest_net_connection_id, file_ext) VALUES (7, 'ts', '', 1, 1, 1, 1, 100, 60, '//山田', 2, NULL)");
  const _TeskDBSchemaInfo old{};
  PresetList presets;
  EXPECT_EQ(QueryEncoderSetting_Mp4Remux(log_.Get(), *handle_, old, presets, all_), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(Audio(presets[0].Get()), "20000000|-1|-1|-1|0|0:0:0,0,0,0,0,0,0,0,|100|2,-240\n");

  EXPECT_EQ(QueryEncoderSetting_MptsPartialCopy(log_.Get(), *handle_, schema_, presets, all_), S_OK);
  ASSERT_EQ(presets.size(), 2u);
  INT code = 0;
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  ASSERT_EQ(presets[1]->GetContainerParam(&code, &record, &ext), S_OK);
  const auto& ts = *static_cast<TeskMptsContainerParam*>(record);
  EXPECT_EQ(code, 0x40000002);
  EXPECT_EQ(WideToUtf8(ext), ".m2ts");
  EXPECT_EQ(std::vector<INT>({ts.bForceRemux, ts.bUseVBR, ts.FileSplitSizeMB, ts.FileSplitDurationSec}),
            std::vector<INT>({1, 1, 100, 60}));
  EXPECT_EQ(Errors(), "");
}

}  // namespace
