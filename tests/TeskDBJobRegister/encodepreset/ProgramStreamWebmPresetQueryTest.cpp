// The program stream and WebM preset queries against the test server:
// their records, an empty extension that replaces the default, the VP9
// table's columns selected whatever the probe says, and both tables
// missing from an older schema.

#include "EncodePresetTestSupport.h"
#include "PresetTablesTest.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskEncodeParam.h"

namespace {

using platform::WideToUtf8;

// Two rows cover both ends: preset 8 fills its columns, while preset 9 leaves several NULL to show
// the defaults.
TEST_F(PresetTablesTest, ProgramStreamPresetsCarryTheirRecordsAndAnEmptyExtension) {
  // The row with the higher display_priority is inserted first, so the order checked below can't
  // come from insertion order. Both rows switch the preset's own post action off, and the
  // post-action list passed in is empty.
  Run("INSERT INTO t_encoder_m2v_mpa_m2ps (encoder_id, encoder_name, display_priority, enable, video_use_vbr,"
      " video_bitrate, video_max_bitrate, video_cqp, video_slice_num, video_profile, video_level, video_gop_num,"
      " convert_video_range_full, video_range_full, audio_bitrate, file_split_size_mb, file_split_duration_sec,"
      " file_ext, use_encoder_preset_post_action)"
      " VALUES (8, 'DVD 山田', 2, 1, 1, 8000000, 9800000, 20, 2, 4, 8, 15, 1, 1, 384000, 1000, 90, '', 0),"
      " (9, 'default ext', 1, 1, 0, 6000000, 0, NULL, NULL, 4, 8, 12, 0, 0, NULL, 0, 0, NULL, 0)");
  PresetList presets;
  PostActionList all;
  // This NewSchema is the support header's, with every flag at 1, so the optional columns are
  // selected by name.
  ASSERT_EQ(QueryEncoderSetting_M2vMpaM2ps(log_.Get(), *handle_, NewSchema(), presets, all), S_OK);
  // An assertion that stops the test, because the lines below index both presets.
  ASSERT_EQ(presets.size(), 2u);
  // In display order; an empty file_ext replaces ".mpg".
  EXPECT_EQ(FormatLine(presets[0].Get()) + FormatLine(presets[1].Get()),
            "12|9|10000001|20000001|40000001|.mpg\n"
            "12|8|10000001|20000001|40000001|\n");
  // Index 1 is preset 8, since its priority of 2 sorts after preset 9's 1.
  const auto* video = VideoRecord<TeskM2vEncodeParam>(presets[1].Get());
  EXPECT_EQ(video->RateControlMode, 1);
  EXPECT_EQ(video->Bitrate, 8000000);
  EXPECT_EQ(video->MaxBitrate, 9800000);
  EXPECT_EQ(video->ConstantQP, 20);
  EXPECT_EQ(video->SliceNum, 2);
  EXPECT_EQ(video->GopNum, 15);
  EXPECT_EQ(video->bConvertVideoRange, 1);
  EXPECT_EQ(video->VideoRangeFull, 1);
  EXPECT_EQ(AudioRecord<TeskMpaEncodeParam>(presets[1].Get())->Bitrate, 384000);
  const auto* container = ContainerRecord<TeskM2psContainerParam>(presets[1].Get());
  EXPECT_EQ(container->FileSplitSizeMB, 1000);
  EXPECT_EQ(container->FileSplitDurationSec, 90);
  // An empty string in the column is a value of its own and is kept. NULL is what brings the
  // default, as preset 9's ".mpg" shows.
  EXPECT_EQ(WideToUtf8(container->FileExt), "");
  // Preset 9's video_cqp is NULL and reads as 25, the same number an older schema gets as a
  // literal.
  EXPECT_EQ(VideoRecord<TeskM2vEncodeParam>(presets[0].Get())->ConstantQP, 25);
  // A NULL audio_bitrate still gives an audio record, with a bitrate of 0.
  EXPECT_EQ(AudioRecord<TeskMpaEncodeParam>(presets[0].Get())->Bitrate, 0);
  EXPECT_EQ(Errors(), "");
}

// The inserted values differ from the literals used for absent groups, so each check tells a
// selected column from a replaced one.
TEST_F(PresetTablesTest, Vp9SelectsItsColumnsWhateverTheProbeSays) {
  Run("INSERT INTO t_encoder_vp9_opus_webm (encoder_id, encoder_name, display_priority, enable, video_cqp,"
      " video_bitdepth, video_gop_num, color_primaries, audio_channels, audio_channel_mapping,"
      " audio_level_control_mode, audio_bitrate, remove_audio_stream, file_split_duration_sec, watermark_id)"
      " VALUES (1, 'VP9', 0, 1, 33, 10, 240, 1, 2, '', 0, 96000, 0, 120, -1)");
  _TeskDBSchemaInfo schema{};  // an old probe: every optional group absent
  PresetList presets;
  PostActionList all;
  ASSERT_EQ(QueryEncoderSetting_Vp9OpusWebm(log_.Get(), *handle_, schema, presets, all), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  // In FormatLine's order: table 18, preset 1, the video, audio and container codes in hex, then
  // the default extension, as file_ext was not inserted.
  EXPECT_EQ(FormatLine(presets[0].Get()), "18|1|10000017|20000008|4000000c|.webm\n");
  const auto* video = VideoRecord<TeskVp9EncodeParam>(presets[0].Get());
  // With the probe's flags obeyed this would be the literal 25, and the bit depth below 8 instead
  // of 10.
  EXPECT_EQ(video->ConstantQP, 33);
  EXPECT_EQ(video->BitDepth, 10);
  EXPECT_EQ(video->SliceNum, 0);  // the table has no slice column
  EXPECT_EQ(video->GopNum, 240);
  // The literal for an absent colour description would be 2.
  EXPECT_EQ(video->ColorPrimaries, 1);
  EXPECT_EQ(AudioRecord<TeskOpusEncodeParam>(presets[0].Get())->Bitrate, 96000);
  _TeskEncodeAudioLevelControlInfo* levelControl = nullptr;
  // The level control is answered by a later interface of the same preset, so it has to be queried
  // for first.
  ASSERT_EQ(platform::QueryAs<ITeskDBEncoderSetting13>(presets[0].Get())->GetAudioLevelControl(&levelControl), S_OK);
  EXPECT_EQ(levelControl->audio_level_control_mode, 0);  // selected, not the literal 2
  // The duration's literal would be 0, so 120 shows that the column was read.
  EXPECT_EQ(ContainerRecord<TeskWebmContainerParam>(presets[0].Get())->FileSplitDurationSec, 120);
  EXPECT_EQ(Errors(), "");
}

// Each table is queried twice, once present and once dropped, so the second answer can be laid to
// the missing table alone.
TEST_F(PresetTablesTest, MissingNewerTablesSayTheirLineAndAddNothing) {
  // Pairs a table with the function that queries it. Both functions share one signature, which
  // lets a single loop drive them.
  struct Member {
    const char* table;
    HRESULT (*query)(ITeskLogger*, OdbcConnectionHandle, const _TeskDBSchemaInfo&, PresetList&, const PostActionList&);
  };
  const Member members[] = {{"t_encoder_m2v_mpa_m2ps", QueryEncoderSetting_M2vMpaM2ps},
                            {"t_encoder_vp9_opus_webm", QueryEncoderSetting_Vp9OpusWebm}};
  for (const Member& member : members) {
    SCOPED_TRACE(member.table);
    // Only the four named columns are set. One enabled row is enough to prove that the query reads
    // this table before it is dropped.
    Run(std::string("INSERT INTO ") + member.table +
        " (encoder_id, encoder_name, display_priority, enable) VALUES (1, 'x', 0, 1)");
    PresetList presets;
    PostActionList all;
    EXPECT_EQ(member.query(log_.Get(), *handle_, NewSchema(), presets, all), S_OK);
    EXPECT_EQ(presets.size(), 1u);
    Run(std::string("DROP TABLE ") + member.table);
    // A missing table is answered with S_FALSE, which still counts as success under SUCCEEDED, so
    // a caller must compare with S_FALSE to notice it.
    EXPECT_EQ(member.query(log_.Get(), *handle_, NewSchema(), presets, all), S_FALSE);
    // The same list is passed again, so a size of 1 means that nothing was added and the earlier
    // preset was not removed.
    EXPECT_EQ(presets.size(), 1u);
    // The log is shared by both passes. The table's name is part of the expected text, so the
    // first table's line can't satisfy the second pass.
    bool said = false;
    for (const RecordingTeskLogger::Line& line : log_->Lines())
      said = said || (line.level == RecordingTeskLogger::Level::Info &&
                      WideToUtf8(line.text) == std::string(member.table) + " is not exited");
    EXPECT_TRUE(said);
  }
  // The missing tables are reported at Info level and leave the error text empty.
  EXPECT_EQ(Errors(), "");
}

}  // namespace
