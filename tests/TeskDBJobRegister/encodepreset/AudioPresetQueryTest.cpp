// The audio-only preset queries against the test server: records as psql
// reads the rows, fresh values for NULLs, texts that do not fit, and the
// WAVE table missing from an older schema.

#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskEncodeParam.h"

namespace {

using platform::WideToUtf8;

// Keeps the schema flags and the post-action list that every query here takes. The flags can be
// changed, so a test can describe an older table before it runs the query.
class AudioPresets : public PresetTablesTest {
 protected:
  // A flag of 1 tells the query that an optional column or table exists; flags not named here stay
  // 0. They have to agree with the real table, because a query told of a column names it in its
  // SELECT.
  _TeskDBSchemaInfo schema_ = [] {
    _TeskDBSchemaInfo schema{};
    schema.avcAacUseAudioChannelMapping = 1;
    schema.avcAacAudioFadeInMsec = 1;
    schema.avcAacAudioLevelControlMode = 1;
    schema.avcAacFastStartMoov = 1;
    schema.avcAacWorkFolderPath = 1;
    schema.avcAacFileSplitDurationSec = 1;
    schema.postActionApplicationTable = 1;
    schema.avcAacFileNameTemplate = 1;
    return schema;
  }();
  PostActionList all_;
};

// "id|name|video|audio|container|ext|channels|rate|level|fade in|mode|folder|net|template"
std::string Line(ITeskDBEncoderSetting* preset) {
  // The ids start at -1, so a getter that wrote nothing would show in the line.
  INT table = -1, id = -1, video = 0, audio = 0, container = 0;
  LPCWSTR name = nullptr, ext = nullptr, nameTemplate = nullptr;
  void* record = nullptr;
  EXPECT_EQ(preset->GetEncoderTable(&table, &id), S_OK);
  EXPECT_EQ(preset->GetName(&name), S_OK);
  // An audio-only preset has no video record and answers E_FAIL, yet it still fills in the code,
  // which the line prints as 10000100.
  EXPECT_EQ(preset->GetVideoEncodeParam(&video, &record), E_FAIL);
  EXPECT_EQ(record, nullptr);
  const HRESULT audioAnswer = preset->GetAudioEncodeParam(&audio, &record);
  // Tells the two answers apart by the record: S_OK comes with one, S_FALSE without. The container
  // getter below uses E_FAIL for the second case.
  EXPECT_EQ(audioAnswer, record ? S_OK : S_FALSE) << "a database preset without an audio record";
  const HRESULT containerAnswer = preset->GetContainerParam(&container, &record, &ext);
  EXPECT_EQ(containerAnswer, record ? S_OK : E_FAIL);
  _TeskEncodeAudioFormatInfo* format = nullptr;
  EXPECT_EQ(preset->GetAudioFormat(&format), S_OK);
  INT* level = nullptr;
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting2>(preset)->GetAudioLevel(&level), S_OK);
  _TeskEncodeFileDestInfo* dest = nullptr;
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting3>(preset)->GetFileDestination(&dest), S_OK);
  _TeskEncodeAudioFadeInfo* fade = nullptr;
  _TeskEncodeAudioLevelControlInfo* levelControl = nullptr;
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting6>(preset)->GetAudioFade(&fade), S_OK);
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting13>(preset)->GetAudioLevelControl(&levelControl), S_OK);
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting14>(preset)->GetFileNameTemplate(&nameTemplate), S_OK);
  // Three codes of at most eight hex digits, two bars and the end mark take 27 characters, so
  // nothing is cut off.
  char codes[64];
  std::snprintf(codes, sizeof codes, "%x|%x|%x", static_cast<unsigned>(video), static_cast<unsigned>(audio),
                static_cast<unsigned>(container));
  return std::to_string(id) + "|" + WideToUtf8(name) + "|" + codes + "|" + WideToUtf8(ext) + "|" +
         std::to_string(format->audio_channels) + "|" + std::to_string(format->audio_samples_per_sec) + "|" +
         std::to_string(*level) + "|" + std::to_string(fade->audio_fade_in_msec) + "|" +
         std::to_string(levelControl->audio_level_control_mode) + "|" + WideToUtf8(dest->file_dest_folder) + "|" +
         std::to_string(dest->file_dest_net_connection_id) + "|" + WideToUtf8(nameTemplate) + "\n";
}

// Left open on purpose: these are 16 values, and the test adds the last 12 and the bracket to
// reach the table's 28 columns. Only id, name, priority and enable are set.
constexpr const char* kNullRow =
    "(2, 'nulls', NULL, 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL";

TEST_F(AudioPresets, AacPresetsCarryTheirRowsAndFreshValuesForNulls) {
  // Four rows, each for one rule: complete, all NULL, disabled, and an extension that is too long.
  // The disabled row has the lowest priority number, so it would come first if it were not
  // filtered out. The last extension is a dot and TESK_FILE_EXT_LENGTH letters, one character more
  // than that length.
  Run("INSERT INTO t_encoder_aac_m4a VALUES"
      " (1, 'AAC 山田', 'Müller', 2, 1, 2, 48000, 16, -30, 0, '', 200, 300, 1, -230, -20, 192000, 1, 2, 1,"
      " '/tmp/w', 100, 60, '//srv/aac', 4, '.m4a', 0, '%n'),"
      " " +
      std::string(kNullRow) +
      ", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      " (3, 'off', '', 1, 0, 2, 48000, 16, 0, 0, '', 1, 1, 1, 1, 1, 1, 1, 1, 1, '', 1, 1, '', 1, '.m4a', 0, ''),"
      " (4, 'long ext', '', 4, 1, 2, 48000, 16, 0, 0, '', 1, 1, 1, 1, 1, 1, 1, 1, 1, '', 1, 1, '', 1,"
      " '." +
      std::string(TESK_FILE_EXT_LENGTH, 'e') + "', 0, '')");
  PresetList presets;
  // The result stays S_OK although row 4 cannot be taken: a row that does not fit is skipped and
  // logged, and does not end the query.
  EXPECT_EQ(QueryEncoderSetting_AacM4a(log_.Get(), *handle_, schema_, presets, all_), S_OK);
  std::string lines;
  for (const auto& preset : presets) lines += Line(preset.Get());
  // The expected values for NULLs come from newly made structures, so the test follows their
  // defaults if these change.
  const _TeskEncodeAudioFormatInfo freshFormat;
  const _TeskEncodeAudioLevelControlInfo freshControl;
  const _TeskEncodeAudioFadeInfo freshFade;
  EXPECT_EQ(lines,
            "1|AAC 山田|10000100|20000002|40000003|.m4a|2|48000|-30|200|1|//srv/aac|4|%n\n"
            "2|nulls|10000100|20000002|40000003|.mp4|" +
                std::to_string(freshFormat.audio_channels) + "|" + std::to_string(freshFormat.audio_samples_per_sec) +
                "|0|" + std::to_string(freshFade.audio_fade_in_msec) + "|" +
                std::to_string(freshControl.audio_level_control_mode) + "||" +
                std::to_string(_TeskEncodeFileDestInfo{}.file_dest_net_connection_id) + "|\n");
  // Asks psql for the same rows in the same order. The id limit leaves out row 4, which is enabled
  // in the table but skipped by the query.
  EXPECT_EQ(Query("SELECT encoder_id, encoder_name FROM t_encoder_aac_m4a WHERE enable <> 0 AND encoder_id < 4"
                  " ORDER BY display_priority"),
            "1|AAC 山田\n2|nulls\n");
  EXPECT_NE(Errors().find("t_encoder_aac_m4a row of encoder_id 4 skipped"), std::string::npos) << Errors();

  // Stops the test here if a preset is missing, since the code below indexes both.
  ASSERT_EQ(presets.size(), 2u);
  // Returns the audio record and passes the container record out through the second argument. The
  // casts of the untyped pointers are right only for presets of this AAC query.
  const auto aacOf = [&](std::size_t i, void** container) {
    INT code = 0;
    void* audio = nullptr;
    LPCWSTR ext = nullptr;
    EXPECT_EQ(presets[i]->GetAudioEncodeParam(&code, &audio), S_OK);
    EXPECT_EQ(presets[i]->GetContainerParam(&code, container, &ext), S_OK);
    return static_cast<const TeskAacEncodeParam*>(audio);
  };
  void* container = nullptr;
  const TeskAacEncodeParam* aac = aacOf(0, &container);
  ASSERT_NE(aac, nullptr);
  EXPECT_EQ(aac->Bitrate, 192000);
  EXPECT_EQ(aac->Profile, 1);
  EXPECT_EQ(aac->StereoMode, 2);
  EXPECT_EQ(aac->NsMode, 0);
  const auto* mp4 = static_cast<const TeskMp4ContainerParam*>(container);
  EXPECT_EQ(mp4->bFastStartMoov, 1);
  EXPECT_EQ(mp4->FileSplitSizeMB, 100);
  EXPECT_EQ(mp4->FileSplitDurationSec, 60);
  EXPECT_EQ(WideToUtf8(mp4->pWorkFolderPath), "/tmp/w");
  // The newer interfaces are answered by audio-only presets too, with zero and not with an error.
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting5>(presets[0].Get())->GetWatermarkCount(), 0);
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting12>(presets[0].Get())->HasBurnInTimecodes(), 0);
  // The NULL row does not inherit the first row's values.
  const TeskAacEncodeParam* fresh = aacOf(1, &container);
  EXPECT_EQ(fresh->Bitrate, TeskAacEncodeParam{}.Bitrate);
  EXPECT_EQ(static_cast<const TeskMp4ContainerParam*>(container)->FileSplitSizeMB, 0);
}

TEST_F(AudioPresets, WavePresetsHaveNoAudioRecordAndAMissingTableSaysItsLine) {
  // The extension is NULL in this row, and the line below expects .wav in its place. The
  // connection id of -1 comes through unchanged.
  Run("INSERT INTO t_encoder_pcm_wave VALUES"
      " (7, 'WAVE Müller', '', 0, 1, 2, 44100, 24, 10, 0, '', 100, 100, 2, -240, -10, 0, 0, '/w', -1, NULL, 0,"
      " '')");
  PresetList presets;
  EXPECT_EQ(QueryEncoderSetting_PcmWave(log_.Get(), *handle_, schema_, presets, all_), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(Line(presets[0].Get()), "7|WAVE Müller|10000100|20000004|40001001|.wav|2|44100|10|100|2|/w|-1|\n");
  INT code = 0;
  // Starts from a pointer that is not null, so the check below proves that the call itself sets it
  // to null.
  void* audio = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(presets[0]->GetAudioEncodeParam(&code, &audio), S_FALSE);
  EXPECT_EQ(audio, nullptr);

  Run("DROP TABLE t_encoder_pcm_wave");
  // A missing table is no error: the answer is S_FALSE, the reason goes to the log as an Info
  // line, and the preset already in the list stays.
  EXPECT_EQ(QueryEncoderSetting_PcmWave(log_.Get(), *handle_, schema_, presets, all_), S_FALSE);
  EXPECT_EQ(presets.size(), 1u);
  bool said = false;
  // The text is compared word for word, so it has to match the logged line exactly as it is
  // spelled.
  for (const RecordingTeskLogger::Line& line : log_->Lines())
    said = said || (line.level == RecordingTeskLogger::Level::Info &&
                    WideToUtf8(line.text) == "t_encoder_pcm_wave is not exited");
  EXPECT_TRUE(said);
  EXPECT_EQ(Errors(), "");
}

TEST_F(AudioPresets, AnOldSchemaSelectsTheLiterals) {
  // Makes an older table by dropping the columns; the flags below are turned off to match. One
  // flag stands for both fade columns, so the two have to go together.
  Run("ALTER TABLE t_encoder_aac_m4a DROP COLUMN audio_fade_in_msec, DROP COLUMN audio_fade_out_msec,"
      " DROP COLUMN file_name_template;"
      " INSERT INTO t_encoder_aac_m4a (encoder_id, encoder_name, display_priority, enable, file_ext)"
      " VALUES (1, 'old', 0, 1, '.m4a')");
  schema_.avcAacAudioFadeInMsec = 0;
  schema_.avcAacFileNameTemplate = 0;
  PresetList presets;
  EXPECT_EQ(QueryEncoderSetting_AacM4a(log_.Get(), *handle_, schema_, presets, all_), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  _TeskEncodeAudioFadeInfo* fade = nullptr;
  ASSERT_EQ(platform::QueryAs<ITeskDBEncoderSetting6>(presets[0].Get())->GetAudioFade(&fade), S_OK);
  // With the flag off no column is read, and both fade times are expected to be 100.
  EXPECT_EQ(fade->audio_fade_in_msec, 100);
  EXPECT_EQ(fade->audio_fade_out_msec, 100);
  EXPECT_EQ(Errors(), "");
}

}  // namespace
