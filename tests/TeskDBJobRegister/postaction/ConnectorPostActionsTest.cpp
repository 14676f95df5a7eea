// The connection's list of post actions: read from the database when first
// asked for, then kept.

#include "JobTablesTest.h"
#include "PresetTablesTest.h"

namespace {

// Asks one connection twice for its post actions and changes the tables in between. The second
// answer must be the same enumerator object, still without the new row. The preset tables are
// loaded on top of the job tables before each test.
class ConnectorPostActions : public JobTablesTest {
 protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it is checked here before
    // the script runs.
    if (HasFatalFailure()) return;
    RunFile("preset_tables.sql");
  }
};

TEST_F(ConnectorPostActions, ReadsTheListOnceWhenFirstAskedFor) {
  Run("INSERT INTO t_post_action_filecopy VALUES (4, 'Copy to 山田', 'Müller', 1, 2, 1), (5, 'off', '', 1, 1, 0);"
      " INSERT INTO t_post_action_generic VALUES (9, 'Open', '', 0, 7, 1)");
  const ComPtr<ITeskDBConnector> connector = Connected();
  const auto accessor = ::Query<ITeskDBAccessor2>(connector);
  ComPtr<ITeskDBPostActionSettingEnumerator> actions;
  ASSERT_EQ(accessor->GetPostActionSettingEnumerator(actions.ReleaseAndGetAddressOf()), S_OK);
  Run("INSERT INTO t_post_action_ftp VALUES (1, 'later', '', 0, 1, 1)");
  ComPtr<ITeskDBPostActionSettingEnumerator> again;
  ASSERT_EQ(accessor->GetPostActionSettingEnumerator(again.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(again.Get(), actions.Get());

  std::string lines;
  for (INT i = 0; i < actions->GetCount(); ++i) {
    ComPtr<ITeskDBPostActionSetting> action;
    ASSERT_EQ(actions->Get(i, action.ReleaseAndGetAddressOf()), S_OK);
    lines += PostActionLine(action.Get());
  }
  // Action 5 is disabled and left out. Kind 0 comes before kind 2 although its row was inserted
  // later.
  EXPECT_EQ(lines, "0|9|0|Open|\n2|4|1|Copy to 山田|Müller\n");
}

}  // namespace
