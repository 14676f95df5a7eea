// A preset's sub-record queries against the test server: records as psql
// reads the same rows, NULLs after rows with values, values that do not
// fit, missing tables, and post actions resolved against the list of all.

#include <limits>
#include <set>

#include "PresetTablesTest.h"
#include "TeskDBJobRegister/postaction/PostActionQuery.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"

namespace {

using platform::WideToUtf8;

// Fills preset tables with a few rows, runs one sub-record query against them and compares the
// records with expected text, in places with what psql prints for the same row. The fixture
// supplies the connection, the recording logger and the Run, Query and Errors helpers. Rows of
// other ids are mixed in to show that the filters work. The result codes differ by query: the
// watermark, thumbnail and manipulator queries end with S_FALSE when they succeed, the pipeline
// and post action queries with S_OK.
class PresetSubQueries : public PresetTablesTest {};

// Joins the fields with bars and ends with a newline, in the column order of the SELECT in the
// watermark test, so that a record can be compared directly with the text Query returns. Fields
// that this SELECT does not read are checked apart.
std::string Line(const _TeskEncodeWatermarkInfo& w) {
  return std::to_string(w.net_connection_id) + "|" + WideToUtf8(w.file_path) + "|" + std::to_string(w.pos_x) + "|" +
         std::to_string(w.pos_y) + "|" + std::to_string(w.width) + "|" + std::to_string(w.height) + "|" +
         std::to_string(w.fit) + "|" + std::to_string(w.opacity) + "\n";
}

// Has the same form as the watermark line, and its field order must stay that of the thumbnail
// SELECT it is compared with.
std::string Line(const _TeskEncodeThumbnailInfo& t) {
  return std::to_string(t.file_dest_type) + "|" + WideToUtf8(t.dest_folder_path) + "|" +
         std::to_string(t.dest_net_connection_id) + "|" + std::to_string(t.width) + "|" + std::to_string(t.height) +
         "|" + std::to_string(t.dar_conversion) + "|" + std::to_string(t.pos_time_27MHz) + "|" +
         std::to_string(t.span_time_27MHz) + "\n";
}

TEST_F(PresetSubQueries, WatermarksAreTheRowsAsPsqlReadsThemAndNullsGiveTheFreshValues) {
  // The longest path that still fits has 1023 characters. Composite 3 gets one more, so its row
  // must be skipped and not cut short.
  const std::string longest(1023, 'p');
  Run("INSERT INTO t_composite VALUES (1, '/srv/Müller/山田.png', 10, 20, 300, 200, 2, 80),"
      " (2, '" +
      longest + "', 0, 0, 1, 1, 0, 255), (3, '" + longest +
      "x', 0, 0, 1, 1, 0, 0),"
      " (4, 'fit', 0, 0, 1, 1, 300, 0);"
      " INSERT INTO t_watermark VALUES (5, 7, 1), (5, NULL, 99), (5, 3, 2), (5, 4, 3), (5, 4, 4), (6, 1, 1)");
  // Watermark 5 has five rows. Composites 1 and 2 load, 99 does not exist and gives fresh values,
  // 3 has a path one character too long, and 4 has 300 in fit. That leaves three records and two
  // skipped rows. The row of watermark 6 must not show up.
  std::vector<std::shared_ptr<_TeskEncodeWatermarkInfo>> watermarks;
  EXPECT_EQ(QueryEncodeWatermarkInfo(log_.Get(), *handle_, 5, watermarks), S_FALSE);
  // The join gives its rows in no set order.
  std::multiset<std::string> lines;
  for (const auto& w : watermarks) {
    lines.insert(Line(*w));
    // These four fields hold the same values in all the records, whether or not a composite was
    // found: the query has no column for them here.
    EXPECT_EQ(w->kind, 0);
    EXPECT_EQ(w->layer_index, 10000);
    EXPECT_EQ(w->in_time_27MHz, 0);
    EXPECT_EQ(w->out_time_27MHz, std::numeric_limits<INT64>::max());
  }
  EXPECT_EQ(lines, std::multiset<std::string>({"7|/srv/Müller/山田.png|10|20|300|200|2|80\n",
                                               "-1||-1|-1|-1|-1|1|100\n",  // no composite: the fresh values
                                               "3|" + longest + "|0|0|1|1|0|255\n"}));
  // The record of composite 1 is looked up as psql prints it. Counting in the multiset keeps the
  // check free of row order.
  EXPECT_EQ(lines.count(Query("SELECT w.net_connection_id, c.file_path, pos_x, pos_y, width, height, fit,"
                              " opacity FROM t_watermark w JOIN t_composite c USING (composite_id)"
                              " WHERE watermark_id = 5 AND composite_id = 1")),
            1u);
  // One line for composite 3 and one for composite 4. The message names only the watermark, so the
  // two lines are equal.
  EXPECT_EQ(Errors(),
            "t_watermark row of watermark_id 5 skipped: a column does not fit\n"
            "t_watermark row of watermark_id 5 skipped: a column does not fit\n");

  // An id without rows is no error: the result is the same S_FALSE as with rows, and the list
  // stays empty.
  watermarks.clear();
  EXPECT_EQ(QueryEncodeWatermarkInfo(log_.Get(), *handle_, 8, watermarks), S_FALSE);
  EXPECT_TRUE(watermarks.empty());
}

TEST_F(PresetSubQueries, ThumbnailsTakeEightColumnsInOrder) {
  // The row of NULLs follows a row with values, so anything carried over from the row before would
  // show in the second record. The long span, 5400000000 ticks or 200 seconds at 27 MHz, does not
  // fit in 32 bits.
  Run("INSERT INTO t_thumbnail (thumbnail_id, file_dest_type, dest_folder_path, dest_net_connection_id, width,"
      " height, dar_conversion, pos_time_27MHz, span_time_27MHz) VALUES"
      " (3, 1, '//山田/thumbs', 4, 320, 180, 1, 270000000, 5400000000),"
      " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), (4, 0, 'x', 0, 0, 0, 0, 0, 0)");
  std::vector<std::shared_ptr<_TeskEncodeThumbnailInfo>> thumbnails;
  EXPECT_EQ(QueryEncodeThumbnailInfo(log_.Get(), *handle_, 3, thumbnails), S_FALSE);
  std::string lines;
  for (const auto& t : thumbnails) lines += Line(*t);
  // A NULL leaves the fresh value of its field, which is not the same for all: 0 for the
  // destination type, -1 for the sizes, and 81000000 for the position, which is 3 seconds at 27
  // MHz.
  EXPECT_EQ(lines,
            "1|//山田/thumbs|4|320|180|1|270000000|5400000000\n"
            "0||-1|-1|-1|0|81000000|-1\n");
  // The condition on width picks the row with values, since a NULL width never equals 320.
  EXPECT_EQ(Line(*thumbnails[0]),
            Query("SELECT file_dest_type, dest_folder_path, dest_net_connection_id, width, height, dar_conversion,"
                  " pos_time_27MHz, span_time_27MHz FROM t_thumbnail WHERE thumbnail_id = 3 AND width = 320"));
}

TEST_F(PresetSubQueries, APipelineStopsAtAnUnknownProcessorTable) {
  // The pipeline rows hold pipeline, position, processor table and processor id. By position,
  // pipeline 1 is row 7 of table 0, then table 3, which is unknown, then row 8 of table 0. They
  // are inserted out of order, so the one stage that comes back shows both the sorting and the
  // stop.
  Run("INSERT INTO t_image_process_pipeline VALUES (1, 2, 3, 9), (1, 1, 0, 7), (1, 3, 0, 8), (2, 1, 0, 8);"
      " INSERT INTO t_image_processor_enhancement VALUES (7, 1, 0, 10, 20, 30, 40, 50, 60, 255, 1.5, 2.25, 0.125),"
      " (8, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL, 1, 1)");
  std::vector<std::shared_ptr<_TeskEncodeImageProcessInfo>> stages;
  // The call fails as a whole, yet the stage read before the unknown table stays in the list. A
  // caller must look at the result and not at the list size.
  EXPECT_EQ(QueryEncodeImageProcessInfo(log_.Get(), *handle_, 1, stages), E_FAIL);
  ASSERT_EQ(stages.size(), 1u);
  const _TeskEncodeEnhancementParam& e = stages[0]->param.enhancement;
  EXPECT_EQ(stages[0]->image_processor_table, 0);
  EXPECT_EQ(std::vector<INT>({e.use_gpu, e.use_band_pass, e.global_contrast, e.local_contrast, e.detail_signal, e.bias,
                              e.saturation_gain, e.alpha_blending, e.alpha_gain}),
            std::vector<INT>({1, 0, 10, 20, 30, 40, 50, 60, 255}));
  // 1.5, 2.25 and 0.125 are exact in binary, so plain equality holds.
  EXPECT_EQ(e.global_sigma, 1.5f);
  EXPECT_EQ(e.local_sigma, 2.25f);
  EXPECT_EQ(e.detail_sigma, 0.125f);
  EXPECT_EQ(Errors(), "Unknown image process type found.\n\n");

  stages.clear();
  // Pipeline 2 has only row 8, whose first float is NULL. The row is kept, and the columns around
  // the NULL still land in their own fields.
  EXPECT_EQ(QueryEncodeImageProcessInfo(log_.Get(), *handle_, 2, stages), S_OK);
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_EQ(stages[0]->param.enhancement.global_sigma, 0.0f) << "a NULL float reads as zero";
  EXPECT_EQ(stages[0]->param.enhancement.alpha_gain, 1);
}

TEST_F(PresetSubQueries, ManipulatorsComeByApplyIndexAndAreOnlyNames) {
  // The application rows hold plugin, the two keys 14 and 5 that the query takes, and the apply
  // index. Plugin 2 has index 1 and so comes before plugin 1. The two rows of plugin 3 each differ
  // in one key and have index 0, so they would come first if that key were ignored.
  Run("INSERT INTO t_image_manipulator_plugin VALUES (1, 'first.so', 'a=1'), (2, '山田.so', 'Müller'),"
      " (3, 'other.so', '');"
      " INSERT INTO t_image_manipulator_plugin_application VALUES (2, 14, 5, 1), (1, 14, 5, 2), (3, 15, 5, 0),"
      " (3, 14, 6, 0)");
  std::vector<std::shared_ptr<_TeskEncodeImageManipulatorInfo>> manipulators;
  EXPECT_EQ(QueryEncodeImageManipulatorInfo(log_.Get(), *handle_, 14, 5, manipulators), S_FALSE);
  std::string lines;
  for (const auto& m : manipulators)
    lines += WideToUtf8(m->plugin_module) + "|" + WideToUtf8(m->plugin_param_text) + "\n";
  EXPECT_EQ(lines, "山田.so|Müller\nfirst.so|a=1\n");
  // The count is the last line logged, and it counts the rows that matched, not the rows in the
  // table.
  ASSERT_FALSE(log_->Lines().empty());
  EXPECT_EQ(log_->Lines().back().text, L"QueryEncodeImageManipulatorInfo() query count : 2");
}

TEST_F(PresetSubQueries, MissingTablesLogTheDriverOnce) {
  Run("DROP TABLE t_watermark, t_thumbnail, t_image_manipulator_plugin_application");
  std::vector<std::shared_ptr<_TeskEncodeWatermarkInfo>> watermarks;
  std::vector<std::shared_ptr<_TeskEncodeThumbnailInfo>> thumbnails;
  std::vector<std::shared_ptr<_TeskEncodeImageManipulatorInfo>> manipulators;
  EXPECT_EQ(QueryEncodeWatermarkInfo(log_.Get(), *handle_, 1, watermarks), E_FAIL);
  EXPECT_EQ(QueryEncodeThumbnailInfo(log_.Get(), *handle_, 1, thumbnails), E_FAIL);
  // Without a logger the query must still fail cleanly with E_FAIL. Its missing table therefore
  // leaves no line in the log.
  EXPECT_EQ(QueryEncodeImageManipulatorInfo(nullptr, *handle_, 1, 1, manipulators), E_FAIL);
  EXPECT_EQ(QueryEncodeWatermarkInfo(log_.Get(), nullptr, 1, watermarks), E_FAIL) << "no connection";
  const std::string errors = Errors();
  EXPECT_NE(errors.find("t_watermark"), std::string::npos) << errors;
  EXPECT_NE(errors.find("t_thumbnail"), std::string::npos) << errors;
  // One line each for the watermark and thumbnail tables. The call without a logger and the one
  // without a connection add none.
  EXPECT_EQ(log_->Lines().size(), 2u);
}

TEST_F(PresetSubQueries, PostActionsAreResolvedAgainstTheEnabledOnesInActionIndexOrder) {
  // The application rows hold action id, action type, the two keys and the action index. Type 1 is
  // the ftp table and type 2 the filecopy table, so id 1 alone does not name an action. Only the
  // rows with index 1 and 2 resolve: index 3 names a disabled action, index 4 has no id, and index
  // 5 has a type and id that match nothing. The row with key 15 belongs elsewhere.
  Run("INSERT INTO t_post_action_ftp VALUES (1, 'upload', '', 0, 1, 1), (2, 'disabled', '', 0, 2, 0);"
      " INSERT INTO t_post_action_filecopy VALUES (1, 'copy 山田', '', 0, 1, 1);"
      " INSERT INTO t_encoder_post_action_application VALUES (2, 1, 14, 5, 3), (1, 1, 14, 5, 1), (1, 2, 14, 5, 2),"
      " (NULL, 1, 14, 5, 4), (1, 1, 15, 5, 0), (0, 9, 14, 5, 5)");
  // The list of all actions has to be loaded first, because the encoder query looks its rows up in
  // it.
  PostActionList all;
  ASSERT_EQ(QueryPostActionSettingList(log_.Get(), *handle_, all), S_OK);

  platform::ComPtr<ITeskDBPostActionSettingEnumerator> actions;
  EXPECT_EQ(QueryEncoderPostActionSetting(actions.ReleaseAndGetAddressOf(), log_.Get(), *handle_, 14, 5, all), S_OK);
  ASSERT_TRUE(actions);
  std::string lines;
  for (INT i = 0; i < actions->GetCount(); ++i) {
    platform::ComPtr<ITeskDBPostActionSetting> action;
    ASSERT_EQ(actions->Get(i, action.ReleaseAndGetAddressOf()), S_OK);
    lines += PostActionLine(action.Get());
  }
  // Rows that do not resolve are left out without failing the call, so the count is 2 and not 5.
  EXPECT_EQ(lines, "1|1|0|upload|\n2|1|0|copy 山田|\n");

  EXPECT_EQ(QueryEncoderPostActionSetting(actions.ReleaseAndGetAddressOf(), log_.Get(), *handle_, 14, 77, all), S_OK);
  ASSERT_TRUE(actions);
  EXPECT_EQ(actions->GetCount(), 0) << "a preset without rows still gets a list";

  // A statement that cannot run differs from a preset without rows: the first gives E_FAIL and no
  // list, the second S_OK and an empty list.
  Run("DROP TABLE t_encoder_post_action_application");
  actions.Reset();
  EXPECT_EQ(QueryEncoderPostActionSetting(actions.ReleaseAndGetAddressOf(), log_.Get(), *handle_, 14, 5, all), E_FAIL);
  EXPECT_FALSE(actions) << "nothing is made when the statement does not run";
  EXPECT_NE(Errors().find("t_encoder_post_action_application"), std::string::npos) << Errors();
}

}  // namespace
