// The H.264 with AAC in MP4 preset query against the test server: records
// as psql reads the row, fresh values for NULLs instead of the previous
// row's, one-byte columns above 127, removed audio, burn-in only when
// asked, and an old schema's literals.

#include "EncodePresetTestSupport.h"
#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskEncodeParam.h"

namespace {

using platform::WideToUtf8;

// A row of 63 values: id, name, priority, then the given values of columns
// 5 to 63 (enable first).
std::string Row(int id, const std::string& name, int priority, const std::string& rest) {
  // The comment column is always empty, so four values come before rest, which has to supply the
  // other 59. The name goes into the SQL as it is and must not contain a single quote.
  return "(" + std::to_string(id) + ", '" + name + "', '', " + std::to_string(priority) + ", " + rest + ")";
}

// The first character is the enable value, which lets a test disable the row by replacing that one
// character. The values differ from those that stand in for NULL, such as 23 against 25 for the
// constant QP, so a mix-up shows.
constexpr const char* kFull =
    "1, 1920, 1080, 16, 9, 1, 0, 30000, 1001, 200, 8000000, 12000000, 23, 10, 4, 100, 41, 1, 2, 7, 1, 1, 60,"
    " 1, 1, 1, 1, 1, 2, 48000, 16, -20, 0, '', 150, 250, 1, -230, -15, 0, 256000, 2, 1, -1, -1, 1, '/work',"
    " 2000, 600, '//srv/out', 5, '.MP4', 0, 1, 3, 1, 123456789012, 0, '%d_%n'";

// Row 1 is complete, row 2 is enabled with 58 NULLs after it, and row 3 is row 1 with enable set
// to 0. Row 3 also has the lowest priority number, so it would be the first preset if it were not
// filtered out.
TEST_F(PresetTablesTest, AvcPresetsCarryTheirRowAndNullsTakeFreshValues) {
  Run("INSERT INTO t_encoder_avc_aac_mp4 VALUES " + Row(1, "H.264 山田", 1, kFull) + ", " +
      Row(
          2, "nulls", 2,
          "1" +
              [] {
                std::string nulls;
                for (int i = 0; i < 58; ++i) nulls += ", NULL";
                return nulls;
              }()) +
      ", " + Row(3, "off", 0, std::string("0") + std::string(kFull).substr(1)));
  PresetList presets;
  const _TeskDBSchemaInfo schema = NewSchema();
  PostActionList all;
  EXPECT_EQ(QueryEncoderSetting_AvcAacMp4(log_.Get(), *handle_, schema, presets, all), S_OK);
  // Has to be an ASSERT, since both presets are indexed below.
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(Errors(), "");

  INT code = 0;
  void* record = nullptr;
  ASSERT_EQ(presets[0]->GetVideoEncodeParam(&code, &record), S_OK);
  EXPECT_EQ(code, 0x10000002);
  // The getter hands out an untyped pointer, so the compiler cannot check this cast; the code
  // asserted above is the only sign of what the record is.
  const auto* video = static_cast<const TeskAvcEncodeParam*>(record);
  ASSERT_NE(video, nullptr);
  // Read as a signed byte, 200 would come out as -56.
  EXPECT_EQ(video->RateControlMode, 200);  // one byte above 127, read unsigned
  EXPECT_EQ(video->Bitrate, 8000000);
  EXPECT_EQ(video->MaxBitrate, 12000000);
  EXPECT_EQ(video->ConstantQP, 23);
  EXPECT_EQ(video->BitDepth, 10);
  EXPECT_EQ(video->SliceNum, 4);
  EXPECT_EQ(video->Profile, 100);
  EXPECT_EQ(video->Level, 41);
  EXPECT_EQ(video->EncodeDevice, 2);
  EXPECT_EQ(video->EncodeQuality, 7);
  EXPECT_EQ(video->bUseCavlc, 1);
  EXPECT_EQ(video->VideoRangeFull, 1);
  EXPECT_EQ(video->GopNum, 60);
  EXPECT_EQ(video->MatrixCoefficients, 1);
  _TeskEncodeVideoFormatInfo* format = nullptr;
  ASSERT_EQ(presets[0]->GetVideoFormat(&format), S_OK);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->width, 1920);
  // Together with the numerator of 30000 this gives about 29.97 frames a second.
  EXPECT_EQ(format->frame_rate_denominator, 1001);
  ASSERT_EQ(presets[0]->GetAudioEncodeParam(&code, &record), S_OK);
  EXPECT_EQ(code, 0x20000002);
  EXPECT_EQ(static_cast<const TeskAacEncodeParam*>(record)->Bitrate, 256000);
  LPCWSTR ext = nullptr;
  ASSERT_EQ(presets[0]->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(code, 0x40000003);
  // The extension keeps the capitals of the row; only a NULL is replaced by the lower-case .mp4.
  EXPECT_EQ(WideToUtf8(ext), ".MP4");
  EXPECT_EQ(static_cast<const TeskMp4ContainerParam*>(record)->FileSplitDurationSec, 600);
  const auto burnIn = platform::QueryAs<ITeskDBEncoderSetting12>(presets[0].Get());
  ASSERT_EQ(burnIn->HasBurnInTimecodes(), 1);
  _TeskEncodeBurnInTimecodesInfo timecodes;
  ASSERT_EQ(burnIn->GetBurnInTimecodes(&timecodes), S_OK);
  EXPECT_EQ(timecodes.timecode_pos, 3);
  // The offset does not fit in 32 bits, whose largest unsigned value is 4294967295, so it shows
  // that the column is read at its full width. At 27 MHz it is about 4572 seconds.
  EXPECT_EQ(timecodes.timecode_regen_offset_27MHz, 123456789012);
  EXPECT_EQ(timecodes.timecode_drop_frame, 0);

  // The NULL row: fresh and literal values, never the first row's.
  ASSERT_EQ(presets[1]->GetVideoEncodeParam(&code, &record), S_OK);
  // From here video points to the second preset's record.
  video = static_cast<const TeskAvcEncodeParam*>(record);
  // NULLs are replaced in two ways: the bitrate keeps the default of a new record, while the
  // constant QP, bit depth and colour primaries get fixed values. The first row has 23 and 10
  // where 25 and 8 are expected, so a value carried over would be noticed.
  EXPECT_EQ(video->Bitrate, TeskAvcEncodeParam{}.Bitrate);
  EXPECT_EQ(video->ConstantQP, 25);
  EXPECT_EQ(video->BitDepth, 8);
  EXPECT_EQ(video->ColorPrimaries, 2);
  ASSERT_EQ(presets[1]->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(WideToUtf8(ext), ".mp4");
  // A NULL in the burn-in column counts as not asked for.
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting12>(presets[1].Get())->HasBurnInTimecodes(), 0);
  EXPECT_EQ(Query("SELECT count(*) FROM t_encoder_avc_aac_mp4 WHERE enable <> 0"), "2\n");
}

TEST_F(PresetTablesTest, AvcRemovedAudioAndAnOldSchemasLiterals) {
  std::string removed = kFull;
  // The search text occurs once in kFull. Its first five characters are "-15, ", so the position
  // plus 5 is the 0 after them, and that one character becomes 1. A change to kFull near this
  // place has to keep the text findable.
  removed.replace(removed.find("-15, 0,") + 5, 1, "1");  // remove_audio_stream
  Run("INSERT INTO t_encoder_avc_aac_mp4 VALUES " + Row(1, "no audio", 0, removed));
  _TeskDBSchemaInfo schema = NewSchema();
  PresetList presets;
  PostActionList all;
  ASSERT_EQ(QueryEncoderSetting_AvcAacMp4(log_.Get(), *handle_, schema, presets, all), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  INT code = 0;
  // Starts as a pointer that is not null, to prove that the call clears it.
  void* record = reinterpret_cast<void*>(0x1);
  // Removed audio is a valid state with a code of its own, 0x20001000, where a preset with audio
  // has 0x20000002. A caller has to tell S_FALSE from S_OK before it uses the record, because both
  // count as success.
  EXPECT_EQ(presets[0]->GetAudioEncodeParam(&code, &record), S_FALSE);
  EXPECT_EQ(code, 0x20001000);
  EXPECT_EQ(record, nullptr);

  // The columns and their flags go together: a flag left at 1 would make the query select a column
  // that no longer exists.
  Run("ALTER TABLE t_encoder_avc_aac_mp4 DROP COLUMN video_cqp, DROP COLUMN burn_in_timecodes");
  schema.avcAacVideoCqp = 0;
  schema.avcAacBurnInTimecodes = 0;
  // The queries add to the list they are given, so the preset of the first run has to be removed
  // before the count is checked.
  presets.clear();
  ASSERT_EQ(QueryEncoderSetting_AvcAacMp4(log_.Get(), *handle_, schema, presets, all), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  ASSERT_EQ(presets[0]->GetVideoEncodeParam(&code, &record), S_OK);
  // The row was stored with 23, so 25 can only be the value used in place of the missing column.
  // Burn-in was 1 in the row and is now off for the same reason.
  EXPECT_EQ(static_cast<const TeskAvcEncodeParam*>(record)->ConstantQP, 25);
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting12>(presets[0].Get())->HasBurnInTimecodes(), 0);
  EXPECT_EQ(Errors(), "");
}

TEST_F(PresetTablesTest, AvcTransportStreamPresetsCarryTheirContainer) {
  // Only the columns under test are named. The extension is given as NULL to show that this
  // container has its own default, .m2ts, where the MP4 query uses .mp4.
  Run("INSERT INTO t_encoder_avc_aac_mpts (encoder_id, encoder_name, display_priority, enable, video_bitrate,"
      " container_use_vbr, file_split_size_mb, file_ext, burn_in_timecodes, timecode_pos)"
      " VALUES (4, 'TS Müller', 0, 1, 6000000, 1, 700, NULL, 1, 5)");
  const _TeskDBSchemaInfo schema = NewSchema();
  PresetList presets;
  PostActionList all;
  ASSERT_EQ(QueryEncoderSetting_AvcAacMpts(log_.Get(), *handle_, schema, presets, all), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  INT table = -1, id = -1, code = 0;
  ASSERT_EQ(presets[0]->GetEncoderTable(&table, &id), S_OK);
  EXPECT_EQ(table, 1);
  void* record = nullptr;
  ASSERT_EQ(presets[0]->GetVideoEncodeParam(&code, &record), S_OK);
  EXPECT_EQ(static_cast<const TeskAvcEncodeParam*>(record)->Bitrate, 6000000);
  LPCWSTR ext = nullptr;
  ASSERT_EQ(presets[0]->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(code, 0x40000002);
  EXPECT_EQ(WideToUtf8(ext), ".m2ts");
  const auto* mpts = static_cast<const TeskMptsContainerParam*>(record);
  EXPECT_EQ(mpts->bUseVBR, 1);
  EXPECT_EQ(mpts->FileSplitSizeMB, 700);
  _TeskEncodeBurnInTimecodesInfo timecodes;
  // Succeeds because the row asks for burn-in; the position of 5 shows that the values come from
  // this table's columns.
  ASSERT_EQ(platform::QueryAs<ITeskDBEncoderSetting12>(presets[0].Get())->GetBurnInTimecodes(&timecodes), S_OK);
  EXPECT_EQ(timecodes.timecode_pos, 5);
  EXPECT_EQ(Errors(), "");
}

TEST_F(PresetTablesTest, HevcAndMpeg2PresetsTakeTheRangePairAndNoCavlc) {
  // Each row sets only what its checks read. The group of pictures is 30 for HEVC and 15 for
  // MPEG-2, so the two records cannot be taken for each other.
  Run("INSERT INTO t_encoder_hevc_aac_mp4 (encoder_id, encoder_name, display_priority, enable, video_range_full,"
      " convert_video_range_full, video_gop_num, video_bitdepth) VALUES (1, 'HEVC', 0, 1, 1, 1, 30, 10);"
      " INSERT INTO t_encoder_m2v_aac_mpts (encoder_id, encoder_name, display_priority, enable, video_gop_num,"
      " container_use_vbr) VALUES (2, 'MPEG-2', 0, 1, 15, 1)");
  _TeskDBSchemaInfo schema = NewSchema();
  PresetList presets;
  PostActionList all;
  ASSERT_EQ(QueryEncoderSetting_HevcAacMp4(log_.Get(), *handle_, schema, presets, all), S_OK);
  // Adds to the same list after the HEVC query, which makes the HEVC preset index 0 and the MPEG-2
  // preset index 1.
  ASSERT_EQ(QueryEncoderSetting_M2vAacMpts(log_.Get(), *handle_, schema, presets, all), S_OK);
  ASSERT_EQ(presets.size(), 2u);
  INT code = 0;
  void* record = nullptr;
  ASSERT_EQ(presets[0]->GetVideoEncodeParam(&code, &record), S_OK);
  EXPECT_EQ(code, 0x10000015);
  // HEVC, MPEG-2 and AV1 records are read as TeskVideoEncodeParam, not as the H.264 tests'
  // TeskAvcEncodeParam. A wrong cast would still compile, so the type has to be chosen by the kind
  // of preset.
  const auto* hevc = static_cast<const TeskVideoEncodeParam*>(record);
  EXPECT_EQ(hevc->VideoRangeFull, 1);
  EXPECT_EQ(hevc->bConvertVideoRange, 1);
  EXPECT_EQ(hevc->GopNum, 30);
  EXPECT_EQ(hevc->BitDepth, 10);
  ASSERT_EQ(presets[1]->GetVideoEncodeParam(&code, &record), S_OK);
  EXPECT_EQ(code, 0x10000001);
  EXPECT_EQ(static_cast<const TeskVideoEncodeParam*>(record)->GopNum, 15);
  LPCWSTR ext = nullptr;
  ASSERT_EQ(presets[1]->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(code, 0x40000002);
  EXPECT_EQ(WideToUtf8(ext), ".m2ts");

  // Without the range pair the literals hold; the gop still comes from its column.
  Run("ALTER TABLE t_encoder_hevc_aac_mp4 DROP COLUMN video_range_full, DROP COLUMN convert_video_range_full");
  // One flag covers both dropped columns, and the HEVC query obeys it in spite of the avcAac in
  // its name.
  schema.avcAacConvertVideoRangeFull = 0;
  presets.clear();
  ASSERT_EQ(QueryEncoderSetting_HevcAacMp4(log_.Get(), *handle_, schema, presets, all), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  ASSERT_EQ(presets[0]->GetVideoEncodeParam(&code, &record), S_OK);
  hevc = static_cast<const TeskVideoEncodeParam*>(record);
  // The row had 1 here before the column was dropped, so 0 is the fixed value. The 30 below is
  // still the stored one.
  EXPECT_EQ(hevc->VideoRangeFull, 0);
  EXPECT_EQ(hevc->GopNum, 30);
  EXPECT_EQ(Errors(), "");
}

TEST_F(PresetTablesTest, Av1SelectsItsColumnsWhateverTheProbeSaysAndMayBeMissing) {
  Run("INSERT INTO t_encoder_av1_aac_mp4 (encoder_id, encoder_name, display_priority, enable, video_cqp,"
      " watermark_id, remove_audio_stream) VALUES (1, 'AV1', 0, 1, 40, -1, 1)");
  _TeskDBSchemaInfo schema{};  // an old probe: every optional group absent
  // The flag for the constant QP stays 0, which in the H.264 query means the fixed value 25. Here
  // the stored 40 is expected, so this query reads its columns without asking that flag. The
  // removed audio stream is read in the same way.
  schema.hevcAacVideoBitdepth = 1;
  PresetList presets;
  PostActionList all;
  ASSERT_EQ(QueryEncoderSetting_Av1AacMp4(log_.Get(), *handle_, schema, presets, all), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  INT code = 0;
  void* record = nullptr;
  ASSERT_EQ(presets[0]->GetVideoEncodeParam(&code, &record), S_OK);
  EXPECT_EQ(code, 0x10000018);
  EXPECT_EQ(static_cast<const TeskVideoEncodeParam*>(record)->ConstantQP, 40);
  EXPECT_EQ(presets[0]->GetAudioEncodeParam(&code, &record), S_FALSE);
  EXPECT_EQ(code, 0x20001000);
  EXPECT_EQ(Errors(), "");

  Run("DROP TABLE t_encoder_av1_aac_mp4");
  // The list is not cleared before this call, so the count of 1 below shows that a missing table
  // neither adds to it nor empties it.
  EXPECT_EQ(QueryEncoderSetting_Av1AacMp4(log_.Get(), *handle_, schema, presets, all), S_FALSE);
  EXPECT_EQ(presets.size(), 1u);
  bool said = false;
  for (const RecordingTeskLogger::Line& line : log_->Lines())
    said = said || WideToUtf8(line.text) == "t_encoder_av1_aac_mp4 is not exited";
  EXPECT_TRUE(said);
  // The missing table must be reported without an error line, as an older database may simply not
  // have it.
  EXPECT_EQ(Errors(), "");
}

}  // namespace
