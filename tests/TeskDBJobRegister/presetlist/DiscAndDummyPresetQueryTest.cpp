// The DVD-Video and dummy preset queries against the test server: presets
// as psql reads the rows, NULLs and over-long texts, unknown audio codes,
// old schemas without the post-action switch, and missing tables.

#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/postaction/PostActionQuery.h"
#include "TeskDBJobRegister/presetlist/PresetQueries.h"

namespace {

using platform::WideToUtf8;

// Runs the DVD and dummy queries one at a time, each with a schema record that says which optional
// tables it may use.
class DiscAndDummyPresets : public PresetTablesTest {
 protected:
  // The record is set to zero first, so everything but the two named switches is off.
  _TeskDBSchemaInfo schema_ = [] {
    _TeskDBSchemaInfo schema{};
    schema.postActionApplicationTable = 1;
    schema.dummyTable = 1;
    return schema;
  }();
  // Stays empty unless a test reads the post actions into it; the preset queries take it as the
  // list of known actions.
  PostActionList all_;
};

// "id|name|priority|video code|audio code|container code|ext|folder|net id"
std::string Common(ITeskDBEncoderSetting* preset) {
  INT table = -1, id = -1, priority = -1, video = 0, audio = 0, container = 0;
  LPCWSTR name = nullptr, ext = nullptr;
  void* record = nullptr;
  EXPECT_EQ(preset->GetEncoderTable(&table, &id), S_OK);
  EXPECT_EQ(preset->GetName(&name), S_OK);
  EXPECT_EQ(preset->GetDisplayPriority(&priority), S_OK);
  // The codes are written with or without the records; the answers say
  // whether there is one.
  const HRESULT videoAnswer = preset->GetVideoEncodeParam(&video, &record);
  EXPECT_EQ(videoAnswer, record ? S_OK : E_FAIL);
  const HRESULT audioAnswer = preset->GetAudioEncodeParam(&audio, &record);
  // A preset without an audio record answers S_FALSE, still a success, while a missing video or
  // container record is E_FAIL.
  EXPECT_EQ(audioAnswer, record ? S_OK : S_FALSE);
  const HRESULT containerAnswer = preset->GetContainerParam(&container, &record, &ext);
  EXPECT_EQ(containerAnswer, record ? S_OK : E_FAIL);
  // Remains null when a preset has no destination, which the line then shows as two dashes.
  _TeskEncodeFileDestInfo* dest = nullptr;
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting3>(preset)->GetFileDestination(&dest), S_OK);
  // Three numbers of at most eight hex digits, two bars and the closing zero take 27 characters,
  // so the text cannot be cut.
  char codes[64];
  std::snprintf(codes, sizeof codes, "%x|%x|%x", static_cast<unsigned>(video), static_cast<unsigned>(audio),
                static_cast<unsigned>(container));
  return std::to_string(id) + "|" + WideToUtf8(name) + "|" + std::to_string(priority) + "|" + codes + "|" +
         WideToUtf8(ext) + "|" +
         (dest ? WideToUtf8(dest->file_dest_folder) + "|" + std::to_string(dest->file_dest_net_connection_id)
               : std::string("-|-")) +
         "\n";
}

TEST_F(DiscAndDummyPresets, DvdPresetsCarryTheirRowsAndFreshValuesForNulls) {
  // The 2000 characters are too long for the folder of row 4, and 40 are too long for the label of
  // row 5. Each row has one bad column, so each proves a skip of its own.
  const std::string longFolder(2000, 'f');
  Run("INSERT INTO t_encoder_dvd_iso VALUES"
      " (1, 'DVD 山田', 'c', 2, 1, 0, 0, 4000000, 6000000, 2, 192000, 2, 'MÜLLER', '//srv/dvd', 3, '', 0),"
      " (2, 'nulls', NULL, 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      " (3, 'unknown audio', '', 4, 1, 1, 1, 1, 1, 7, 64000, 1, 'L', 'x', 1, '.iso', 0),"
      " (4, 'long folder', '', 5, 1, 1, 1, 1, 1, 1, 1, 1, 'L', '" +
      longFolder +
      "', 1, '.iso', 0),"
      " (5, 'long label', '', 6, 1, 1, 1, 1, 1, 1, 1, 1, '" +
      std::string(40, 'l') +
      "', 'x', 1, '.iso', 0),"
      " (6, 'off', '', 1, 0, 1, 1, 1, 1, 1, 1, 1, 'L', 'x', 1, '.iso', 0)");
  PresetList presets;
  // Rows that are skipped do not make the query fail.
  EXPECT_EQ(QueryEncoderSetting_DvdIso(log_.Get(), *handle_, schema_, presets, all_), S_OK);
  std::string lines;
  for (const auto& preset : presets) lines += Common(preset.Get());
  // Empty and NULL differ: row 1 keeps its empty extension, while row 2 gets .iso and the
  // connection id -1. Row 3 has the unknown audio type 7 and gets the same audio code as the row
  // of NULLs.
  EXPECT_EQ(lines,
            "1|DVD 山田|2|10000001|20000001|40000008||//srv/dvd|3\n"
            "2|nulls|3|10000001|20000003|40000008|.iso||-1\n"
            "3|unknown audio|4|10000001|20000003|40000008|.iso|x|1\n");
  EXPECT_EQ(Query("SELECT encoder_id, encoder_name, display_priority FROM t_encoder_dvd_iso WHERE enable <> 0"
                  " AND encoder_id < 4 ORDER BY display_priority"),
            "1|DVD 山田|2\n2|nulls|3\n3|unknown audio|4\n");

  const auto records = [&](std::size_t i) {
    INT code = 0;
    void* video = nullptr;
    void* audio = nullptr;
    void* container = nullptr;
    LPCWSTR ext = nullptr;
    EXPECT_EQ(presets[i]->GetVideoEncodeParam(&code, &video), S_OK);
    EXPECT_EQ(presets[i]->GetAudioEncodeParam(&code, &audio), S_OK);
    EXPECT_EQ(presets[i]->GetContainerParam(&code, &container, &ext), S_OK);
    // The records come as untyped pointers, so these casts hold only for presets of the DVD query.
    // The tuple takes copies, which the checks can use without the pointers.
    return std::make_tuple(*static_cast<DvdIsoVideoParam*>(video), *static_cast<DvdIsoAudioParam*>(audio),
                           *static_cast<DvdIsoContainerParam*>(container));
  };
  const auto [video1, audio1, container1] = records(0);
  EXPECT_EQ(std::vector<INT>({video1.RateControlMode, video1.Bitrate, video1.MaxBitrate, video1.VideoStandard,
                              audio1.Bitrate, audio1.AudioCodec, container1.DvdLayer}),
            std::vector<INT>({0, 4000000, 6000000, 0, 192000, 2, 2}));
  EXPECT_EQ(WideToUtf8(container1.VolumeLabel), "MÜLLER");
  const auto [video2, audio2, container2] = records(1);
  // Row 2 is read straight after row 1, so a value left over from that row would show: the bitrate
  // would be 4000000 instead of the fresh 5000000.
  EXPECT_EQ(std::vector<INT>({video2.RateControlMode, video2.Bitrate, video2.MaxBitrate, video2.VideoStandard,
                              audio2.Bitrate, audio2.AudioCodec, container2.DvdLayer}),
            std::vector<INT>({1, 5000000, 8000000, 1, 128000, 1, 1}))
      << "NULLs after a row with values give the fresh record";
  EXPECT_EQ(WideToUtf8(container2.VolumeLabel), "DVDVIDEO");
  const auto [video3, audio3, container3] = records(2);
  // The row's own 64000 is dropped together with its unknown type.
  EXPECT_EQ(audio3.Bitrate, 128000) << "an unknown audio type gives a fresh audio record";

  EXPECT_EQ(Errors(),
            "t_encoder_dvd_iso row of encoder_id 4 skipped: a column does not fit\n"
            "t_encoder_dvd_iso row of encoder_id 5 skipped: a column does not fit\n");
  // The count is of rows the server returned, 1 to 5, and includes the two that were skipped; the
  // disabled row 6 is not selected.
  EXPECT_EQ(log_->Lines().back().text, L"QueryEncoderSetting_DvdIso() query count : 5");
}

TEST_F(DiscAndDummyPresets, ADummyPresetWithoutFileCopyNeedsNoFolderAndMakesNoFile) {
  // Preset 1 has file copy off but a folder and a connection id, to show that both are ignored.
  // Preset 2 has copy and the post-action switch on, and action 4 is tied to it by table 200 and
  // id 2.
  Run("INSERT INTO t_post_action_ftp VALUES (4, 'upload', '', 0, 1, 1);"
      " INSERT INTO t_encoder_post_action_application VALUES (1, 4, 200, 2, 0);"
      " INSERT INTO t_encoder_dummy VALUES (1, 'no copy', '', 1, 1, 0, '/ignored', 5, 0),"
      " (2, 'copy to 山田', '', 2, 1, 1, '//山田/out', 6, 1), (3, 'nulls', NULL, 3, 1, NULL, NULL, NULL, NULL),"
      " (NULL, 'no id', '', 4, 1, 1, 'x', 1, 0)");
  // The actions must be read before the presets, because the preset query is handed this list and
  // connects presets to it.
  ASSERT_EQ(QueryPostActionSettingList(log_.Get(), *handle_, all_), S_OK);
  PresetList presets;
  EXPECT_EQ(QueryEncoderSetting_DummyEncoder(log_.Get(), *handle_, schema_, presets, all_), S_OK);
  std::string lines;
  for (const auto& preset : presets) lines += Common(preset.Get());
  // Without file copy the folder is empty and the connection id is -1, even though row 1 holds
  // /ignored and 5. NULLs give the same result.
  EXPECT_EQ(lines,
            "1|no copy|1|10000000|20000000|40000000|||-1\n"
            "2|copy to 山田|2|10000000|20000000|40000000||//山田/out|6\n"
            "3|nulls|3|10000000|20000000|40000000|||-1\n");
  ASSERT_EQ(presets.size(), 3u);
  const auto seven = platform::QueryAs<ITeskDBEncoderSetting7>(presets[0].Get());
  EXPECT_EQ(seven->IsOutputFileProduced(), 0);
  EXPECT_EQ(seven->IsDestinationFolderRequired(), 0);
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting7>(presets[1].Get())->IsOutputFileProduced(), 1);
  // The preset's own switch is 0.
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting8>(presets[0].Get())->HasPostActions(), 0);
  const auto eight = platform::QueryAs<ITeskDBEncoderSetting8>(presets[1].Get());
  ASSERT_EQ(eight->HasPostActions(), 1);
  platform::ComPtr<ITeskDBPostActionSettingEnumerator> actions;
  ASSERT_EQ(eight->GetPostActionEnumerator(actions.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(actions->GetCount(), 1);
  EXPECT_EQ(Errors(), "t_encoder_dummy row without encoder_id skipped\n");

  // An old schema: the switch is not selected, so no preset has post
  // actions; a database without the table gives no presets and no line.
  _TeskDBSchemaInfo old = schema_;
  old.postActionApplicationTable = 0;
  // With the column gone, a query that still named it would fail, so the S_OK below shows that the
  // schema record keeps it out.
  Run("ALTER TABLE t_encoder_dummy DROP COLUMN use_encoder_preset_post_action");
  // Emptied first, so that the three presets counted below come from this read alone.
  presets.clear();
  EXPECT_EQ(QueryEncoderSetting_DummyEncoder(log_.Get(), *handle_, old, presets, all_), S_OK);
  ASSERT_EQ(presets.size(), 3u);
  // The row that ties action 4 to this preset is still there, but without the switch it is not
  // used.
  EXPECT_EQ(platform::QueryAs<ITeskDBEncoderSetting8>(presets[1].Get())->HasPostActions(), 0);
  old.dummyTable = 0;
  // Taken just before the call, so that even one new line of any level would be noticed.
  const std::size_t lineCount = log_->Lines().size();
  // The table does exist here; the schema record alone makes the query answer S_FALSE without
  // reading it.
  EXPECT_EQ(QueryEncoderSetting_DummyEncoder(log_.Get(), *handle_, old, presets, all_), S_FALSE);
  EXPECT_EQ(log_->Lines().size(), lineCount);
}

TEST_F(DiscAndDummyPresets, AMissingTableLogsTheDriverAndLeavesTheListAsItWas) {
  Run("DROP TABLE t_encoder_dvd_iso");
  PresetList presets;
  EXPECT_EQ(QueryEncoderSetting_DvdIso(log_.Get(), *handle_, schema_, presets, all_), E_FAIL);
  EXPECT_TRUE(presets.empty());
  EXPECT_NE(Errors().find("t_encoder_dvd_iso"), std::string::npos) << Errors();
  // A null connection gives the same failure code as a missing table.
  EXPECT_EQ(QueryEncoderSetting_DvdIso(log_.Get(), nullptr, schema_, presets, all_), E_FAIL) << "no connection";
}

}  // namespace
