// The list of all presets against the test server: display order with
// equal priorities in table and row order on every read, a list emptied
// before it is filled, and tables missing between two reads.

#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/presetcatalogue/PresetListQuery.h"
#include "encodepreset/EncodePresetTestSupport.h"

namespace {

// "table|id|name|priority", one a line.
std::string Lines(const PresetList& presets) {
  std::string lines;
  for (const auto& preset : presets) {
    // Table and id start at -1, which no row here uses, so a value that was not written shows in
    // the line.
    INT table = -1, id = -1, priority = 0;
    LPCWSTR name = nullptr;
    EXPECT_EQ(preset->GetEncoderTable(&table, &id), S_OK);
    EXPECT_EQ(preset->GetName(&name), S_OK);
    EXPECT_EQ(preset->GetDisplayPriority(&priority), S_OK);
    lines += std::to_string(table) + "|" + std::to_string(id) + "|" + platform::WideToUtf8(name) + "|" +
             std::to_string(priority) + "\n";
  }
  return lines;
}

class PresetListQuery : public PresetTablesTest {
 protected:
  void SetUp() override {
    PresetTablesTest::SetUp();
    if (HasFatalFailure()) return;
    // Dummy 5 is inserted before dummy 2 with the same priority, so the order of insertion differs
    // from the order of ids. The disabled dummy 4 has the lowest priority and would come first if
    // it were read.
    Run("INSERT INTO t_encoder_dummy VALUES"
        " (1, 'd1', '', 3, 1, 0, NULL, NULL, 0), (5, 'd0b', '', 0, 1, 0, NULL, NULL, 0),"
        " (2, 'd2', '', 0, 1, 0, NULL, NULL, 0), (3, 'Müller 山田', '', -5, 1, 0, NULL, NULL, 0),"
        " (4, 'off', '', -9, 0, 0, NULL, NULL, 0);"
        " INSERT INTO t_encoder_dvd_iso VALUES"
        " (1, 'v3', '', 3, 1, 0, 0, 4000000, 6000000, 2, 192000, 2, 'L', '//srv/dvd', 3, '.iso', 0),"
        " (2, 'v0', '', 0, 1, 0, 0, 4000000, 6000000, 2, 192000, 2, 'L', '//srv/dvd', 3, '.iso', 0)");
  }
};

// At priority 0 the DVD preset comes before the dummies because its table is read earlier, and
// dummy 2 comes before dummy 5 by id. At priority 3 the table decides again.
constexpr const char* kAllPresets =
    "200|3|Müller 山田|-5\n"
    "11|2|v0|0\n"
    "200|2|d2|0\n"
    "200|5|d0b|0\n"
    "11|1|v3|3\n"
    "200|1|d1|3\n";

TEST_F(PresetListQuery, OrdersByPriorityAndKeepsTableThenRowOrderForEqualOnes) {
  PresetList presets;
  EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
  EXPECT_EQ(Lines(presets), kAllPresets);
  EXPECT_EQ(Errors(), "");
  // Counts the enabled rows on the server, four dummies and two DVD presets, against the six in
  // the list.
  EXPECT_EQ(Query("SELECT (SELECT count(*) FROM t_encoder_dummy WHERE enable <> 0)"
                  " + (SELECT count(*) FROM t_encoder_dvd_iso WHERE enable <> 0)"),
            std::to_string(presets.size()) + "\n");

  // A list read again into the same vector holds the same presets once.
  for (int run = 0; run < 5; ++run) {
    // The vector is passed in still full. If the query only added to it, the second read would
    // give twelve presets.
    EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
    EXPECT_EQ(Lines(presets), kAllPresets);
  }
}

TEST_F(PresetListQuery, AnEmptyDatabaseEmptiesTheList) {
  PresetList presets;
  ASSERT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
  // The list must hold something first, or finding it empty later would prove nothing.
  ASSERT_FALSE(presets.empty());
  Run("DELETE FROM t_encoder_dummy; DELETE FROM t_encoder_dvd_iso");
  // No presets at all is still S_OK here, while the group query answers S_FALSE when there are no
  // groups.
  EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
  EXPECT_EQ(Lines(presets), "");
}

TEST_F(PresetListQuery, ATableDroppedBetweenTwoReadsLeavesOnlyTheSecondListWithoutIt) {
  PresetList before;
  ASSERT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, before), S_OK);
  // Two tables go at once, and the read must still succeed with what the remaining ones hold.
  Run("DROP TABLE t_encoder_dvd_iso; DROP TABLE t_encoder_still");
  PresetList after;
  EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, after), S_OK);
  EXPECT_EQ(Lines(after), "200|3|Müller 山田|-5\n200|2|d2|0\n200|5|d0b|0\n200|1|d1|3\n");
  EXPECT_NE(Errors().find("t_encoder_dvd_iso"), std::string::npos) << Errors();
  // The first list has presets of its own, so dropping their table does not change it.
  EXPECT_EQ(Lines(before), kAllPresets);
}

TEST_F(PresetListQuery, AnOldSchemaWithoutTheDummyTableStillListsTheOthers) {
  // The dummy table may be absent without an error line, whereas a dropped DVD table is reported.
  Run("DROP TABLE t_encoder_dummy");
  PresetList presets;
  EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
  EXPECT_EQ(Lines(presets), "11|2|v0|0\n11|1|v3|3\n");
  EXPECT_EQ(Errors(), "");
}

TEST_F(PresetListQuery, OneRowPerEncodeTableGivesItsFormatsInTableOrderAndItsCountLines) {
  // The fixture's rows go first, so that the list holds just the one enabled row of each table
  // named below.
  Run("DELETE FROM t_encoder_dummy; DELETE FROM t_encoder_dvd_iso");
  // The names stand in the order in which the list reads the tables, which is not the order of the
  // table codes.
  const char* const tables[] = {"t_encoder_avc_aac_mp4", "t_encoder_avc_aac_mpts",  "t_encoder_m2v_aac_mpts",
                                "t_encoder_wmv",         "t_encoder_aac_m4a",       "t_encoder_mjpeg_pcm_avi",
                                "t_encoder_vfw_pcm_avi", "t_encoder_hevc_aac_mp4",  "t_encoder_hevc_aac_mpts",
                                "t_encoder_av1_aac_mp4", "t_encoder_vp9_opus_webm", "t_encoder_m2v_mpa_m2ps",
                                "t_encoder_pcm_wave"};
  std::string inserts;
  for (const char* table : tables)
    inserts += std::string("INSERT INTO ") + table +
               " (encoder_id, encoder_name, display_priority, enable) VALUES (1, 'x', 7, 1), (2, 'off', 7, 0);";
  // The Video for Windows row needs a known codec type to stay quiet.
  Run(inserts + "UPDATE t_encoder_vfw_pcm_avi SET video_codec_type = 2");
  // All rows have priority 7, so the sort leaves them in reading order and the result shows that
  // order directly.
  PresetList presets;
  ASSERT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
  std::string lines;
  for (const auto& preset : presets) lines += FormatLine(preset.Get());
  // Codes 17 and 18 come before 12 and 13, which shows that equal priorities follow the reading
  // order and not the table code. The disabled row with id 2 is missing from every table.
  EXPECT_EQ(lines,
            "0|1|10000002|20000002|40000003|.mp4\n"
            "1|1|10000002|20000002|40000002|.m2ts\n"
            "2|1|10000001|20000002|40000002|.m2ts\n"
            "3|1|10000004|20000005|40000005|.wmv\n"
            "4|1|10000100|20000002|40000003|.mp4\n"
            "5|1|10000009|20000004|40000004|.avi\n"
            "6|1|10000012|20000004|40000004|.avi\n"
            "7|1|10000015|20000002|40000003|.mp4\n"
            "8|1|10000015|20000002|40000002|.m2ts\n"
            "17|1|10000018|20000002|40000003|.mp4\n"
            "18|1|10000017|20000008|4000000c|.webm\n"
            "12|1|10000001|20000001|40000001|.mpg\n"
            "13|1|10000100|20000004|40001001|.wav\n");
  std::string counts;
  for (const RecordingTeskLogger::Line& line : log_->Lines()) {
    const std::string text = platform::WideToUtf8(line.text);
    // Keeps the lines of tables with exactly one row; those of the empty tables end in another
    // count and drop out. The ending includes the space and colon, so a count such as 11 would not
    // match.
    if (text.starts_with("QueryEncoderSetting_") && text.ends_with(" : 1")) counts += text + "\n";
  }
  EXPECT_EQ(counts,
            "QueryEncoderSetting_AvcAacMp4() query count : 1\n"
            "QueryEncoderSetting_AvcAacMpts() query count : 1\n"
            "QueryEncoderSetting_M2vAacMpts() query count : 1\n"
            "QueryEncoderSetting_Wmv() query count : 1\n"
            "QueryEncoderSetting_AacM4a() query count : 1\n"
            "QueryEncoderSetting_MJpegPcmAvi() query count : 1\n"
            "QueryEncoderSetting_VfwPcmAvi() query count : 1\n"
            "QueryEncoderSetting_HevcAacMp4() query count : 1\n"
            "QueryEncoderSetting_HevcAacMpts() query count : 1\n"
            "QueryEncoderSetting_Av1AacMp4() query count : 1\n"
            "QueryEncoderSetting_Vp9OpusWebm() query count : 1\n"
            "QueryEncoderSetting_M2vMpaM2ps() query count : 1\n"
            "QueryEncoderSetting_PcmWave() query count : 1\n");
  // Starting from 0 lets every table be added in the same way, with a leading plus. The sum is 13,
  // one for each table.
  std::string total = "SELECT 0";
  for (const char* table : tables) total += std::string(" + (SELECT count(*) FROM ") + table + " WHERE enable <> 0)";
  EXPECT_EQ(Query(total), std::to_string(presets.size()) + "\n");
  EXPECT_EQ(Errors(), "");
}

}  // namespace
