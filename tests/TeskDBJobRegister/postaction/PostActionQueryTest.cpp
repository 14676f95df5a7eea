// The post-action query against the test server: enabled rows by kind and
// priority as psql reads them, odd rows another client could write, and
// missing tables.

#include "PresetTablesTest.h"
#include "TeskDBJobRegister/postaction/CDBPostActionSetting.h"
#include "TeskDBJobRegister/postaction/CEncoderSettingPostActionEnumerator.h"
#include "TeskDBJobRegister/postaction/PostActionQuery.h"

namespace {

// Fills the post-action tables with plain and odd rows, reads them through the query functions,
// and compares the result as text. QueryPostActionSettingList goes through all four tables and
// replaces the caller's list, while QueryPostActionSetting reads one table, chosen by its kind
// from 0 to 3, and appends to it. Skipped rows and driver errors are checked through the log. The
// last test covers the enumerator that hands such a list out by index.
class PostActionQuery : public PresetTablesTest {
 protected:
  // Gives one line per action in list order, as kind|id|type|name|comment. These are the columns
  // of the psql query below, so the two texts can be compared directly.
  static std::string Lines(const PostActionList& actions) {
    std::string lines;
    for (const auto& action : actions) lines += PostActionLine(action.Get());
    return lines;
  }
};

// What psql reads of the enabled rows, in the list's order.
constexpr const char* kPeerRead =
    "SELECT kind, action_id, action_type, action_name, action_comment FROM ("
    " SELECT 0 AS kind, * FROM t_post_action_generic UNION ALL SELECT 1, * FROM t_post_action_ftp"
    " UNION ALL SELECT 2, * FROM t_post_action_filecopy UNION ALL SELECT 3, * FROM t_post_action_sorvand) a"
    " WHERE enable <> 0 ORDER BY kind, display_priority";

TEST_F(PostActionQuery, ListsEnabledActionsByKindThenPriorityAsPsqlReadsThem) {
  // The ftp rows go in against their priority: action 8 with 10 has to be listed before action 7
  // with 20. Action 9 has the lowest priority of the three but is disabled.
  Run("INSERT INTO t_post_action_ftp VALUES (7, '山田 upload', 'to the archive', 1, 20, 1),"
      " (8, 'Müller', '', 0, 10, 1), (9, 'disabled', 'never listed', 0, 5, 0);"
      " INSERT INTO t_post_action_generic VALUES (3, 'Open folder', 'after the encode', 255, 50, 1);"
      " INSERT INTO t_post_action_sorvand VALUES (1, 'Register', 'content server', 2, 1, 1)");
  PostActionList actions;
  ASSERT_EQ(QueryPostActionSettingList(log_.Get(), *handle_, actions), S_OK);
  EXPECT_EQ(Lines(actions),
            "0|3|255|Open folder|after the encode\n"
            "1|8|0|Müller|\n"
            "1|7|1|山田 upload|to the archive\n"
            "3|1|2|Register|content server\n");
  EXPECT_EQ(Lines(actions), Query(kPeerRead));
  EXPECT_EQ(Errors(), "");

  // A second read replaces the list rather than adding to it.
  ASSERT_EQ(QueryPostActionSettingList(log_.Get(), *handle_, actions), S_OK);
  EXPECT_EQ(actions.size(), 4u);
}

TEST_F(PostActionQuery, SkipsRowsThatDoNotFitNamingOnlyTableAndIdAndReadsTheRest) {
  // The longest text that still fits; the other is 2048 + 6 = 2054 characters, with its marker
  // past the limit. Finding the marker in the log would mean that a refused value had been written
  // there.
  const std::string fits(2048, 'n');
  const std::string tooLong = std::string(2048, 'x') + "SECRET";
  Run("INSERT INTO t_post_action_ftp VALUES"
      " (1, 'before', 'c', 1, 1, 1),"
      " (2, NULL, NULL, NULL, 2, 1),"  // NULLs after a row with values
      " (3, '" +
      tooLong +
      "', 'c', 1, 3, 1),"  // a name over 2048 characters
      " (4, 'n', '" +
      tooLong +
      "', 1, 4, 1),"                   // a comment over 2048 characters
      " (5, 'code', 'c', 300, 5, 1),"  // a type outside one byte
      " (6, '" +
      fits + "', '" + fits +
      "', 0, 6, 1);"
      " INSERT INTO t_post_action_generic VALUES (NULL, 'no id', 'c', 0, 1, 1), (10, 'after', 'c', 0, 2, 1)");
  PostActionList actions;
  ASSERT_EQ(QueryPostActionSettingList(log_.Get(), *handle_, actions), S_OK);
  // Row 2 reads as type 255 with empty texts, not as the values of row 1, so nothing may be
  // carried over from the row before when a column is NULL. Row 6 is kept because 2048 characters
  // is still within the limit.
  EXPECT_EQ(Lines(actions),
            "0|10|0|after|c\n"
            "1|1|1|before|c\n"
            "1|2|255||\n"
            "1|6|0|" +
                fits + "|" + fits + "\n");
  // The generic message comes first because the tables are read by kind, not in the order of
  // insertion.
  EXPECT_EQ(Errors(),
            "t_post_action_generic row without action_id skipped\n"
            "t_post_action_ftp row of action_id 3 skipped: a column does not fit\n"
            "t_post_action_ftp row of action_id 4 skipped: a column does not fit\n"
            "t_post_action_ftp row of action_id 5 skipped: a column does not fit\n");
  EXPECT_EQ(Errors().find("SECRET"), std::string::npos);
}

TEST_F(PostActionQuery, MissingTablesLogTheDriverAndLeaveTheListAsItWas) {
  Run("INSERT INTO t_post_action_sorvand VALUES (1, 'Register', '', 0, 1, 1);"
      " DROP TABLE t_post_action_generic, t_post_action_ftp, t_post_action_filecopy");
  PostActionList actions;
  // Three of the four tables are gone, and the call still succeeds with what the remaining one
  // holds.
  ASSERT_EQ(QueryPostActionSettingList(log_.Get(), *handle_, actions), S_OK);
  EXPECT_EQ(Lines(actions), "3|1|0|Register|\n");
  const std::string errors = Errors();
  EXPECT_NE(errors.find("t_post_action_generic"), std::string::npos) << errors;
  EXPECT_NE(errors.find("t_post_action_filecopy"), std::string::npos) << errors;

  EXPECT_EQ(QueryPostActionSetting(log_.Get(), *handle_, 0, actions), E_FAIL);
  EXPECT_EQ(QueryPostActionSetting(nullptr, *handle_, 1, actions), E_FAIL) << "no logger";
  // Valid kinds run from 0 to 3, so 4 and -1 are the nearest values outside on either side.
  EXPECT_EQ(QueryPostActionSetting(log_.Get(), *handle_, 4, actions), E_FAIL);
  EXPECT_EQ(QueryPostActionSetting(log_.Get(), *handle_, -1, actions), E_FAIL);
  EXPECT_NE(Errors().find("post action table [4] couldn't be found\npost action table [-1] couldn't be found\n"),
            std::string::npos);
  // None of the failed calls above added to the list or emptied it; it still holds the one action
  // read before them.
  EXPECT_EQ(actions.size(), 1u);
  // Reading a single table appends, so the same row is now in the list twice and the size goes
  // from 1 to 2.
  EXPECT_EQ(QueryPostActionSetting(log_.Get(), *handle_, 3, actions), S_OK);
  EXPECT_EQ(QueryPostActionSetting(log_.Get(), nullptr, 3, actions), E_FAIL) << "no connection";
  EXPECT_EQ(actions.size(), 2u);
}

TEST_F(PostActionQuery, AnEmptyTableAnswersFalse) {
  PostActionList actions;
  // S_FALSE passes SUCCEEDED, so a caller that needs to know whether rows were found has to
  // compare with S_OK.
  EXPECT_EQ(QueryPostActionSetting(log_.Get(), *handle_, 2, actions), S_FALSE);
  EXPECT_TRUE(actions.empty());
}

TEST_F(PostActionQuery, TheEnumeratorHandsOutItsItemsByIndexOnly) {
  platform::ComPtr<ITeskDBPostActionSettingEnumerator> empty;
  ASSERT_EQ(CEncoderSettingPostActionEnumerator::Create(empty.ReleaseAndGetAddressOf(), {}), S_OK);
  // A marker that is never dereferenced; it shows that a refused index leaves the caller's pointer
  // unwritten.
  ITeskDBPostActionSetting* untouched = reinterpret_cast<ITeskDBPostActionSetting*>(0x1);
  EXPECT_EQ(empty->GetCount(), 0);
  EXPECT_EQ(empty->Get(0, &untouched), E_INVALIDARG);
  EXPECT_EQ(untouched, reinterpret_cast<ITeskDBPostActionSetting*>(0x1));

  // One entry holding a null pointer: Create refuses such a list, so Get need not expect an empty
  // item.
  PostActionList actions(1);
  EXPECT_EQ(CEncoderSettingPostActionEnumerator::Create(empty.ReleaseAndGetAddressOf(), actions), E_INVALIDARG);

  ASSERT_EQ(CDBPostActionSetting::Create(1, 7, 2, L"山田", L"Müller", 3, actions[0].ReleaseAndGetAddressOf()), S_OK);
  platform::ComPtr<ITeskDBPostActionSettingEnumerator> one;
  ASSERT_EQ(CEncoderSettingPostActionEnumerator::Create(one.ReleaseAndGetAddressOf(), actions), S_OK);
  actions.clear();  // the list holds its own reference
  EXPECT_EQ(one->GetCount(), 1);
  // With one item, index 1 equals the count and is the first one out of range.
  EXPECT_EQ(one->Get(1, &untouched), E_INVALIDARG);
  EXPECT_EQ(one->Get(-1, &untouched), E_INVALIDARG);
  platform::ComPtr<ITeskDBPostActionSetting> item;
  ASSERT_EQ(one->Get(0, item.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(PostActionLine(item.Get()), "1|7|2|山田|Müller\n");
  EXPECT_EQ(platform::QueryAs<ITeskDBPostActionSetting2>(one.Get()), nullptr);
}

}  // namespace
