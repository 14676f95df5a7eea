// The schema probes against the test server: which tables and columns
// count as present, with names bound as data, on new and old preset tables.

#include "JobDatabaseTest.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"
#include "TeskDBJobRegister/schema/SchemaProbe.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"

namespace {

// Creates preset tables in chosen shapes and checks what the schema probes report about them.
// IsColumnExist and IsTableExist are asked about single names, and QueryDBSchemaInfo fills a whole
// record of flags. The preset tables are dropped before each test, and again before each case of
// the flag test, so a probe sees only what that case created.
class SchemaProbe : public JobDatabaseTest {
 protected:
  void SetUp() override {
    JobDatabaseTest::SetUp();
    DropPresetTables();
  }
  // The list must name each table that a test here creates. One left out would make the next
  // CREATE TABLE fail or set flags in a later case. IF EXISTS lets it run when none of them is
  // there.
  void DropPresetTables() const {
    Run("DROP TABLE IF EXISTS t_encoder_mp4_remux, t_encoder_avc_aac_mp4, t_encoder_hevc_aac_mp4,"
        " t_encoder_mpts_partial_copy, t_encoder_post_action_application, t_encoder_dummy");
  }
};

TEST_F(SchemaProbe, FindsColumnsAndTablesByTheirNamesOnly) {
  Run("CREATE TABLE t_encoder_mp4_remux (preset_id serial, audio_channels integer NOT NULL,"
      " work_folder_path varchar(260))");
  // The names match whatever their letter case. The two names with a quote in them would end a
  // string literal and drop the table if they were pasted into the statement. Bound as data, they
  // are just names that do not exist.
  const struct {
    const wchar_t* table;
    const wchar_t* column;  // null: the table
    INT exists;
  } cases[] = {
      {L"t_encoder_mp4_remux", L"audio_channels", 1},  // does not allow NULL
      {L"t_encoder_mp4_remux", L"work_folder_path", 1},
      {L"T_Encoder_MP4_Remux", L"Work_Folder_Path", 1},
      {L"t_encoder_mp4_remux", L"multiplexer_type", 0},
      {L"t_encoder_missing", L"audio_channels", 0},
      {L"t_encoder_mp4_remux', 'x'); DROP TABLE t_encoder_mp4_remux; --", L"audio_channels", 0},
      {L"t_encoder_mp4_remux", nullptr, 1},
      {L"t_encoder_dummy", nullptr, 0},
      {L"t_encoder_mp4_remux'); DROP TABLE t_encoder_mp4_remux; --", nullptr, 0},
  };
  const auto log = RecordingTeskLogger::Create();
  for (const auto& c : cases) {
    // Starting at -1 shows that the probe wrote its answer, as it gives only 0 or 1 here.
    INT exists = -1;
    const HRESULT hr = c.column ? IsColumnExist(log.Get(), *handle_, c.table, c.column, &exists)
                                : IsTableExist(log.Get(), *handle_, c.table, &exists);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(exists, c.exists) << platform::WideToUtf8(c.table) << "."
                                << (c.column ? platform::WideToUtf8(c.column) : "");
  }
  EXPECT_EQ(Query("SELECT count(*) FROM t_encoder_mp4_remux"), "0\n") << "the table is still there";
  // A name that is not found is an answer and not an error, so nothing is logged.
  EXPECT_TRUE(log->Lines().empty());

  // Without a connection the call fails but still sets the answer to 0, so the -1 does not
  // survive.
  INT exists = -1;
  EXPECT_EQ(IsTableExist(log.Get(), nullptr, L"t_encoder_mp4_remux", &exists), E_FAIL) << "no connection";
  EXPECT_EQ(exists, 0);
}

TEST_F(SchemaProbe, RecordsEachSchemaStepOfNewAndOldPresetTables) {
  // The 27 flags are 25 columns and 2 tables: 7 columns of the mp4 remux table, 14 of avc, 2 of
  // hevc, 2 of the partial copy, and the post action and dummy tables. The old tables have three
  // of those columns, so three flags are set. The column type does not matter: remove_audio_stream
  // counts as smallint and as integer.
  const struct {
    const char* name;
    const char* tables;
    std::vector<INT> flags;
  } cases[] = {
      {"no preset tables", "", std::vector<INT>(27, 0)},
      {"old",
       "CREATE TABLE t_encoder_mp4_remux (audio_channels integer);"
       " CREATE TABLE t_encoder_avc_aac_mp4 (remove_audio_stream smallint, watermark_id integer);",
       {0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"new",
       "CREATE TABLE t_encoder_mp4_remux (audio_level_db_x10 integer, audio_channels integer,"
       " multiplexer_type integer, use_source_timestamp integer, file_reader_type integer, fast_start_moov integer,"
       " work_folder_path text);"
       " CREATE TABLE t_encoder_avc_aac_mp4 (remove_audio_stream integer, use_audio_channel_mapping integer,"
       " audio_fade_in_msec integer, audio_level_control_mode integer, watermark_id integer, thumbnail_id integer,"
       " fast_start_moov integer, work_folder_path text, convert_video_range_full integer,"
       " convert_color_description integer, file_split_duration_sec integer, video_cqp integer,"
       " burn_in_timecodes integer, file_name_template text);"
       " CREATE TABLE t_encoder_hevc_aac_mp4 (video_bitdepth integer, video_slice_num integer);"
       " CREATE TABLE t_encoder_mpts_partial_copy (force_remux integer, container_use_vbr integer);"
       " CREATE TABLE t_encoder_post_action_application (id integer);"
       " CREATE TABLE t_encoder_dummy (id integer);",
       std::vector<INT>(27, 1)},
  };
  for (const auto& c : cases) {
    DropPresetTables();
    if (*c.tables) Run(c.tables);
    _TeskDBSchemaInfo info{};
    // The logger is null here, which the probe must accept.
    EXPECT_EQ(QueryDBSchemaInfo(nullptr, *handle_, &info), S_OK);
    // Reads the record as a row of 27 INTs from its first flag on. This needs
    // mp4RemuxAudioLevelDbX10 to stay first and the flags to stay side by side. A new flag changes
    // the count here and the vectors above.
    const INT* const flags = &info.mp4RemuxAudioLevelDbX10;
    EXPECT_EQ(std::vector<INT>(flags, flags + 27), c.flags) << c.name;
  }
}

}  // namespace
