// The Windows Media and AVI preset queries against the test server: their
// own records as psql reads the rows, the codec type map with its warning,
// fresh values for NULLs, PCM without an audio record, and removed audio.

#include "EncodePresetTestSupport.h"
#include "PresetTablesTest.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskEncodeParam.h"

namespace {

using platform::WideToUtf8;

// Joins the warning lines in the order they were logged, each ended by a newline. Comparing the
// result with one string therefore checks the number of warnings as well as their words; with no
// warning it is empty.
std::string Warnings(const RecordingTeskLogger& log) {
  std::string lines;
  for (const RecordingTeskLogger::Line& line : log.Lines())
    if (line.level == RecordingTeskLogger::Level::Warn) lines += WideToUtf8(line.text) + "\n";
  return lines;
}

// Preset 3 has a value in every column named by the insert except file_ext. Preset 4 is the
// reverse: after its name and switches, file_ext is its only value.
TEST_F(PresetTablesTest, WindowsMediaPresetsCarryTheirRecords) {
  Run("INSERT INTO t_encoder_wmv (encoder_id, encoder_name, display_priority, enable, width, video_use_wvc1,"
      " video_bitrate, video_encode_quality, video_use_quality_based_vbr, video_vbr_quality, video_key_frame,"
      " convert_video_range_full, video_range_full, convert_color_description, color_primaries,"
      " transfer_characteristics, matrix_coefficients, audio_channels, audio_bitrate, file_split_size_mb,"
      " file_split_duration_sec, file_dest_folder, file_ext, burn_in_timecodes, timecode_pos)"
      " VALUES (3, 'WMV Müller', 0, 1, 1280, 1, 5000000, 200, 1, 90, 4000, 1, 1, 1, 9, 16, 9, 2, 128000, 650, 300,"
      " '//srv/山田', NULL, 1, 4),"
      " (4, 'nulls', 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
      " NULL, NULL, NULL, '.asf', NULL, NULL)");
  PresetList presets;
  PostActionList all;
  ASSERT_EQ(QueryEncoderSetting_Wmv(log_.Get(), *handle_, NewSchema(), presets, all), S_OK);
  ASSERT_EQ(presets.size(), 2u);
  // Priorities 0 and 1 put preset 3 first. Its NULL file_ext gives the default ".wmv", while
  // preset 4's ".asf" replaces it. The codes are equal because they don't depend on the NULL
  // columns.
  EXPECT_EQ(FormatLine(presets[0].Get()) + FormatLine(presets[1].Get()),
            "3|3|10000004|20000005|40000005|.wmv\n"
            "3|4|10000004|20000005|40000005|.asf\n");
  const auto* video = VideoRecord<TeskWmvEncodeParam>(presets[0].Get());
  // The helper returns null for a preset without a video record, so the test stops here before
  // reading through it.
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->bUseWVC1, 1);
  EXPECT_EQ(video->Bitrate, 5000000);
  EXPECT_EQ(video->EncodeQuality, 200);  // one byte above 127, read unsigned
  EXPECT_EQ(video->bUseQualityBasedVBR, 1);
  EXPECT_EQ(video->VBRQuality, 90);
  EXPECT_EQ(video->KeyFrame, 4000);
  // The insert names no deinterlace column, so this is the value a row gets without one.
  EXPECT_EQ(video->bDeinterlace, 0);
  EXPECT_EQ(video->bConvertVideoRange, 1);
  EXPECT_EQ(video->VideoRangeFull, 1);
  EXPECT_EQ(video->ColorPrimaries, 9);
  EXPECT_EQ(video->TransferCharacteristics, 16);
  EXPECT_EQ(video->MatrixCoefficients, 9);
  EXPECT_EQ(AudioRecord<TeskWmaEncodeParam>(presets[0].Get())->Bitrate, 128000);
  const auto* container = ContainerRecord<TeskWmvContainerParam>(presets[0].Get());
  EXPECT_EQ(container->FileSplitSizeMB, 650);
  EXPECT_EQ(container->FileSplitDurationSec, 300);
  _TeskEncodeVideoFormatInfo* format = nullptr;
  // The getter hands back a pointer to a record, unlike GetBurnInTimecodes below, which fills a
  // struct the caller provides.
  ASSERT_EQ(presets[0]->GetVideoFormat(&format), S_OK);
  EXPECT_EQ(format->width, 1280);
  _TeskEncodeFileDestInfo* dest = nullptr;
  ASSERT_EQ(platform::QueryAs<ITeskDBEncoderSetting3>(presets[0].Get())->GetFileDestination(&dest), S_OK);
  EXPECT_EQ(WideToUtf8(dest->file_dest_folder), "//srv/山田");
  _TeskEncodeBurnInTimecodesInfo timecodes;
  ASSERT_EQ(platform::QueryAs<ITeskDBEncoderSetting12>(presets[0].Get())->GetBurnInTimecodes(&timecodes), S_OK);
  EXPECT_EQ(timecodes.timecode_pos, 4);

  // The NULL row: the first row's values never carry over.
  video = VideoRecord<TeskWmvEncodeParam>(presets[1].Get());
  // Preset 3 had 5000000 here, and 4000 for the key frame.
  EXPECT_EQ(video->Bitrate, 0);
  EXPECT_EQ(video->KeyFrame, 0);
  // NULL reads as 2, the number an older schema selects as a literal for this column. Preset 3 had
  // 9.
  EXPECT_EQ(video->ColorPrimaries, 2);
  EXPECT_EQ(AudioRecord<TeskWmaEncodeParam>(presets[1].Get())->Bitrate, 0);
  EXPECT_EQ(ContainerRecord<TeskWmvContainerParam>(presets[1].Get())->FileSplitSizeMB, 0);
  // The pointer is reused and must now refer to the second preset's record, not the 1280 wide one.
  ASSERT_EQ(presets[1]->GetVideoFormat(&format), S_OK);
  // Compared with the struct's own default, so the test holds if that default changes.
  EXPECT_EQ(format->width, _TeskEncodeVideoFormatInfo{}.width);
  // A NULL burn_in_timecodes means no timecode record, rather than a record filled with defaults.
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting12>(presets[1].Get())->HasBurnInTimecodes(), 0);
  // Counts the enabled rows directly in the table, which confirms that the two presets are all of
  // them.
  EXPECT_EQ(Query("SELECT count(*) FROM t_encoder_wmv WHERE enable <> 0"), "2\n");
  EXPECT_EQ(Errors(), "");
}

// Types 0 to 3 are the known ones and 7 is unknown. Row 6 has the unknown type 9 but is disabled,
// so it may produce neither a preset nor a warning.
TEST_F(PresetTablesTest, VideoForWindowsCodecTypesMapToTheirCodesAndAnUnknownOneWarns) {
  Run("INSERT INTO t_encoder_vfw_pcm_avi (encoder_id, encoder_name, display_priority, enable, video_codec_type,"
      " matrix_coefficients, audio_channels) VALUES"
      " (1, 'DV', 0, 1, 0, 1, 2), (2, 'HQ', 1, 1, 1, 1, 2), (3, 'HQX', 2, 1, 2, 1, 2),"
      " (4, 'Lossless', 3, 1, 3, 1, 2), (5, 'seven', 4, 1, 7, 1, 2), (6, 'off', 5, 0, 9, 1, 2)");
  PresetList presets;
  PostActionList all;
  ASSERT_EQ(QueryEncoderSetting_VfwPcmAvi(log_.Get(), *handle_, NewSchema(), presets, all), S_OK);
  // Both texts are collected over all presets and compared once after the loop, which checks the
  // number of presets along with their contents.
  std::string lines;
  std::string codecs;
  for (const auto& preset : presets) {
    lines += FormatLine(preset.Get());
    const auto* video = VideoRecord<TeskVfwEncodeParam>(preset.Get());
    // Adds two digits for each preset: the codec, then the matrix coefficients.
    codecs += std::to_string(video->Codec) + std::to_string(video->MatrixCoefficients);
    // With void as the record type the helper only returns the pointer. It also expects the getter
    // to answer S_FALSE, the answer for a code without a record.
    EXPECT_EQ(AudioRecord<void>(preset.Get()), nullptr);  // PCM: the code alone
  }
  EXPECT_EQ(lines,
            "6|1|10000005|20000004|40000004|.avi\n"
            "6|2|10000006|20000004|40000004|.avi\n"
            "6|3|10000012|20000004|40000004|.avi\n"
            "6|4|10000007|20000004|40000004|.avi\n"
            "6|5|10000006|20000004|40000004|.avi\n");
  // Read in pairs: 01, 11, 21, 31, 11. The last pair is type 7, which falls back to codec 1; its
  // line above likewise carries the same video code as type 1, 10000006.
  EXPECT_EQ(codecs, "0111213111");
  // Exactly one line: the known types log no warning, and neither does the disabled row.
  EXPECT_EQ(Warnings(*log_), "unknown vfw codec : 7\n");
  EXPECT_EQ(Errors(), "");
}

// The first row sets its values. The second leaves the quality NULL and removes the audio, though
// its audio_channels is still 2.
TEST_F(PresetTablesTest, MotionJpegPresetsKeepTheirQualityDefaultAndMayRemoveAudio) {
  Run("INSERT INTO t_encoder_mjpeg_pcm_avi (encoder_id, encoder_name, display_priority, enable,"
      " video_use_d3d_allocator, video_use_gpu_encode, video_encode_quality, audio_channels, remove_audio_stream,"
      " file_ext) VALUES (1, 'MJPEG', 0, 1, 1, 2, 80, 2, 0, '.AVI'), (2, 'no quality', 1, 1, 0, 0, NULL, 2, 1, NULL)");
  PresetList presets;
  PostActionList all;
  ASSERT_EQ(QueryEncoderSetting_MJpegPcmAvi(log_.Get(), *handle_, NewSchema(), presets, all), S_OK);
  ASSERT_EQ(presets.size(), 2u);
  // Removed audio has its own code, 20001000, in place of PCM's 20000004. The first extension
  // keeps its capitals as stored, and the NULL one becomes ".avi".
  EXPECT_EQ(FormatLine(presets[0].Get()) + FormatLine(presets[1].Get()),
            "5|1|10000009|20000004|40000004|.AVI\n"
            "5|2|10000009|20001000|40000004|.avi\n");
  const auto* video = VideoRecord<TeskMJpegEncodeParam>(presets[0].Get());
  EXPECT_EQ(video->bUseD3dAllocator, 1);
  // The column video_use_gpu_encode arrives as a number, not a yes or no: the 2 is kept.
  EXPECT_EQ(video->EncodeDevice, 2);
  EXPECT_EQ(video->EncodeQuality, 80);
  // A NULL quality reads as 95 here, whereas a NULL bitrate in the other formats reads as 0.
  EXPECT_EQ(VideoRecord<TeskMJpegEncodeParam>(presets[1].Get())->EncodeQuality, 95);
  _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
  ASSERT_EQ(presets[0]->GetAudioFormat(&audioFormat), S_OK);
  ASSERT_NE(audioFormat, nullptr);
  EXPECT_EQ(audioFormat->audio_channels, 2);
  // Removed audio: no audio records at all, whatever the columns say.
  EXPECT_EQ(presets[1]->GetAudioFormat(&audioFormat), E_FAIL);
  // The pointer still held the first preset's record, so null here shows that the failing call
  // cleared it.
  EXPECT_EQ(audioFormat, nullptr);
  EXPECT_EQ(Errors(), "");
}

}  // namespace
