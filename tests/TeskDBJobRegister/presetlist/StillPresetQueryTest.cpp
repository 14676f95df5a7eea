// The still preset queries against the test server: codes by table and
// codec, the sequence's settings and burn-in, lists of sub-records, old
// schemas and missing tables.

#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/presetlist/PresetQueries.h"

namespace {

using platform::WideToUtf8;

class StillPresets : public PresetTablesTest {
 protected:
  // The switches carry avcAac in their names, yet they also decide whether the sequence query
  // reads its timecode columns and file name template.
  _TeskDBSchemaInfo schema_ = [] {
    _TeskDBSchemaInfo schema{};
    schema.avcAacBurnInTimecodes = 1;
    schema.avcAacFileNameTemplate = 1;
    return schema;
  }();
  PostActionList all_;
};

INT VideoCode(ITeskDBEncoderSetting* preset) {
  INT code = 0;
  void* record = nullptr;
  EXPECT_EQ(preset->GetVideoEncodeParam(&code, &record), S_OK);
  return code;
}

TEST_F(StillPresets, CodesFollowTheTableAndTheCodec) {
  const int codecs[] = {0, 1, 2, 3, 4, 5, 255, 9};
  for (int i = 0; i < 8; ++i) {
    const std::string values =
        std::to_string(i + 1) + ", 'c" + std::to_string(codecs[i]) + "', '', " + std::to_string(i) + ", 1, 640, 480, ";
    Run("INSERT INTO t_encoder_still VALUES (" + values + std::to_string(codecs[i]) +
        ", 0, 0, 0, 'x', -1, '.png');"
        " INSERT INTO t_encoder_sequence_still (encoder_id, encoder_name, encoder_comment, display_priority, enable,"
        " width, height, still_image_codec) VALUES (" +
        values + std::to_string(codecs[i]) +
        ");"
        " INSERT INTO t_encoder_still_image (encoder_id, encoder_name, encoder_comment, display_priority, enable,"
        " width, height, still_image_codec) VALUES (" +
        values + std::to_string(codecs[i]) + ")");
  }
  PresetList still, sequence, image;
  EXPECT_EQ(QueryEncoderSetting_Still(log_.Get(), *handle_, still, all_), S_OK);
  EXPECT_EQ(QueryEncoderSetting_SequenceStill(log_.Get(), *handle_, schema_, sequence, all_), S_OK);
  EXPECT_EQ(QueryEncoderSetting_StillImage(log_.Get(), *handle_, schema_, image, all_), S_OK);
  ASSERT_EQ(still.size(), 8u);
  ASSERT_EQ(sequence.size(), 8u);
  ASSERT_EQ(image.size(), 8u);
  const INT expected[][3] = {{0x10001001, 0x10001001, 0x10001001}, {0x10001002, 0x10001002, 0x10001002},
                             {0x10001003, 0x10001003, 0x10001003}, {0x10001003, 0x10001000, 0x10001004},
                             {0x10001005, 0x10001005, 0x10001005}, {0x10001006, 0x10001006, 0x10001006},
                             {0x10001003, 0x10001101, 0x10001101}, {0x10001003, 0x10001000, 0x10001000}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(VideoCode(still[i].Get()), expected[i][0]) << "codec " << codecs[i];
    EXPECT_EQ(VideoCode(sequence[i].Get()), expected[i][1]) << "codec " << codecs[i];
    EXPECT_EQ(VideoCode(image[i].Get()), expected[i][2]) << "codec " << codecs[i];
  }
  INT code = 0;
  void* record = nullptr;
  ASSERT_EQ(still[3]->GetVideoEncodeParam(&code, &record), S_OK);
  EXPECT_EQ(static_cast<TeskStillEncodeParam*>(record)->StillCodec, 2) << "a fresh PNG record";
  LPCWSTR ext = nullptr;
  ASSERT_EQ(still[0]->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(code, 0x4000000a);
  EXPECT_EQ(WideToUtf8(ext), ".png");
  ASSERT_EQ(sequence[0]->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(WideToUtf8(ext), ".png") << "a NULL extension keeps the fresh one";
  EXPECT_EQ(Errors(), "");
}

TEST_F(StillPresets, SequenceStillsCarryTheirSettingsBurnInAndSubRecords) {
  Run("INSERT INTO t_composite VALUES (1, '/w/山田.png', 1, 2, 3, 4, 1, 50);"
      " INSERT INTO t_watermark VALUES (9, 2, 1);"
      " INSERT INTO t_image_manipulator_plugin VALUES (1, 'm.so', 'p');"
      " INSERT INTO t_image_manipulator_plugin_application VALUES (1, 15, 1, 0);"
      " INSERT INTO t_encoder_sequence_still VALUES"
      " (1, 'seq Müller', '', 1, 1, 1920, 1080, 2, 1, 90, 1, 1, 16, 0, 9, -1, '//out/山田', 4, '.jpg', 0,"
      "  1, 1, 1, 9, 16, 9, 1, 3, 1, 27000000, 0, '%n-%d'),"
      " (2, 'nulls', '', 2, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
      "  NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      " (3, 'long ext', '', 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 'x', 1, '.0123456789abcdef', 0,"
      "  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '')");
  PresetList presets;
  EXPECT_EQ(QueryEncoderSetting_SequenceStill(log_.Get(), *handle_, schema_, presets, all_), S_OK);
  ASSERT_EQ(presets.size(), 2u);
  INT code = 0;
  void* record = nullptr;
  ASSERT_EQ(presets[0]->GetVideoEncodeParam(&code, &record), S_OK);
  const auto& still = *static_cast<TeskStillEncodeParam*>(record);
  EXPECT_EQ(std::vector<INT>({still.StillCodec, still.JpegQuality, still.JpegSubSampling, still.PngUseAlpha,
                              still.PngBitDepthPerColor, still.bConvertVideoRange, still.VideoRangeFull,
                              still.bConvertColorDescription, still.ColorPrimaries, still.TransferCharacteristics,
                              still.MatrixCoefficients}),
            std::vector<INT>({1, 90, 1, 1, 16, 1, 1, 1, 9, 16, 9}));
  ASSERT_EQ(presets[1]->GetVideoEncodeParam(&code, &record), S_OK);
  const auto& fresh = *static_cast<TeskStillEncodeParam*>(record);
  EXPECT_EQ(fresh.JpegQuality, TeskStillEncodeParam{}.JpegQuality) << "a NULL after a row with values";
  EXPECT_EQ(fresh.ColorPrimaries, TeskStillEncodeParam{}.ColorPrimaries);

  _TeskEncodeVideoFormatInfo* format = nullptr;
  ASSERT_EQ(presets[0]->GetVideoFormat(&format), S_OK);
  EXPECT_EQ(std::vector<INT>({format->width, format->height, format->field_order, format->dar_x}),
            std::vector<INT>({1920, 1080, 2, -1}));
  const auto twelve = platform::QueryAs<ITeskDBEncoderSetting12>(presets[0].Get());
  ASSERT_EQ(twelve->HasBurnInTimecodes(), 1);
  _TeskEncodeBurnInTimecodesInfo burnIn;
  ASSERT_EQ(twelve->GetBurnInTimecodes(&burnIn), S_OK);
  EXPECT_EQ(burnIn.timecode_pos, 3);
  EXPECT_EQ(burnIn.timecode_regen_offset_27MHz, 27000000);
  EXPECT_EQ(burnIn.timecode_drop_frame, 0);
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting12>(presets[1].Get())->HasBurnInTimecodes(), 0);
  LPCWSTR text = nullptr;
  ASSERT_EQ(platform::QueryAs<ITeskDBEncoderSetting14>(presets[0].Get())->GetFileNameTemplate(&text), S_OK);
  EXPECT_EQ(WideToUtf8(text), "%n-%d");

  const auto five = platform::QueryAs<ITeskDBEncoderSetting5>(presets[0].Get());
  ASSERT_EQ(five->GetWatermarkCount(), 1);
  _TeskEncodeWatermarkInfo* watermark = nullptr;
  ASSERT_EQ(five->GetWatermark(0, &watermark), S_OK);
  EXPECT_EQ(WideToUtf8(watermark->file_path), "/w/山田.png");
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting11>(presets[0].Get())->GetImageManipulatorCount(), 1);
  EXPECT_EQ(Errors(), "t_encoder_sequence_still row of encoder_id 3 skipped: a column does not fit\n");
}

TEST_F(StillPresets, OldSchemasSelectLiteralsAndMissingTablesSayTheirLine) {
  // Drops exactly the columns that the two switches of the fixture stand for. If one of them were
  // still selected, the sequence query would fail at the server.
  Run("ALTER TABLE t_encoder_sequence_still DROP COLUMN burn_in_timecodes, DROP COLUMN timecode_pos,"
      " DROP COLUMN timecode_generator, DROP COLUMN timecode_regen_offset_27MHz, DROP COLUMN timecode_drop_frame,"
      " DROP COLUMN file_name_template;"
      " INSERT INTO t_encoder_sequence_still (encoder_id, encoder_name, encoder_comment, display_priority, enable)"
      " VALUES (1, 'old', '', 1, 1);"
      " DROP TABLE t_encoder_still, t_encoder_still_image");
  const _TeskDBSchemaInfo old{};
  PresetList presets;
  EXPECT_EQ(QueryEncoderSetting_SequenceStill(log_.Get(), *handle_, old, presets, all_), S_OK);
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting12>(presets[0].Get())->HasBurnInTimecodes(), 0);

  // Missing still tables give S_FALSE and an information line, not E_FAIL as the DVD table does,
  // and the preset already in the list stays there.
  EXPECT_EQ(QueryEncoderSetting_Still(log_.Get(), *handle_, presets, all_), S_FALSE);
  EXPECT_EQ(QueryEncoderSetting_StillImage(log_.Get(), *handle_, old, presets, all_), S_FALSE);
  EXPECT_EQ(presets.size(), 1u);
  std::string info;
  for (const auto& line : log_->Lines()) info += WideToUtf8(line.text) + "\n";
  // The whole log is compared, so an extra line from any of the three queries would fail the test.
  // The sequence query reads the image plugins before it writes its own count, and a missing table
  // gets its line in place of a count.
  EXPECT_EQ(info,
            "QueryEncodeImageManipulatorInfo() query count : 0\n"
            "QueryEncoderSetting_SequenceStill() query count : 1\n"
            "t_encoder_still is not exited\n"
            "t_encoder_still_image is not exited\n");
}

}  // namespace
