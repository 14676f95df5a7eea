// The connection's preset and group lists: read from the database when
// first asked for, then kept; group members are preset objects of their
// own.

#include <algorithm>
#include <thread>

#include "JobTablesTest.h"
#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"

namespace {

// Adds the preset tables to the job tables, with two dummy presets and one group whose only member
// is preset 1 of table 200.
class ConnectorCatalogue : public JobTablesTest {
 protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    // A fatal assertion in the base set-up returns only from that function, so this one has to
    // stop by itself before it uses the database.
    if (HasFatalFailure()) return;
    RunFile("preset_tables.sql");
    // Preset 1 has priority 3 and preset 2 has priority 0, so display order is the reverse of id
    // order and a list sorted by id would be noticed.
    Run("INSERT INTO t_encoder_dummy VALUES (1, 'd1', '', 3, 1, 0, NULL, NULL, 0),"
        " (2, 'Müller', '', 0, 1, 0, NULL, NULL, 0);"
        " INSERT INTO t_encoder_group VALUES (1, 'g', '', 0, 1);"
        " INSERT INTO t_encoder_group_application VALUES (1, 200, 1)");
  }
};

std::string Name(ITeskDBEncoderSetting* preset) {
  LPCWSTR name = nullptr;
  EXPECT_EQ(preset->GetName(&name), S_OK);
  // The conversion makes a string of its own, so the result can outlive the preset.
  return platform::WideToUtf8(name);
}

TEST_F(ConnectorCatalogue, ReadsThePresetsOnceInDisplayOrder) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  // The leading colons pick the free interface query; inside the fixture, plain Query is the
  // member that runs SQL.
  const auto accessor = ::Query<ITeskDBAccessor>(connector);
  ComPtr<ITeskDBEncoderSettingEnumerator> presets;
  ASSERT_EQ(accessor->GetEncoderSettingEnumerator(presets.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(std::to_string(presets->GetCount()) + "\n",
            Query("SELECT count(*) FROM t_encoder_dummy WHERE enable <> 0"));
  // Priority -1 would put this preset first in a list read anew, so both its presence and the
  // order would give a second read away.
  Run("INSERT INTO t_encoder_dummy VALUES (3, 'later', '', -1, 1, 0, NULL, NULL, 0)");
  ComPtr<ITeskDBEncoderSettingEnumerator> again;
  ASSERT_EQ(accessor->GetEncoderSettingEnumerator(again.ReleaseAndGetAddressOf()), S_OK);
  // The same object comes back, not just an equal list.
  EXPECT_EQ(again.Get(), presets.Get());

  std::string names;
  for (INT i = 0; i < presets->GetCount(); ++i) {
    ComPtr<ITeskDBEncoderSetting> preset;
    ASSERT_EQ(presets->Get(i, preset.ReleaseAndGetAddressOf()), S_OK);
    names += Name(preset.Get()) + "\n";
  }
  // Priority 0 comes before 3, and the preset added after the first read is absent.
  EXPECT_EQ(names, "Müller\nd1\n");
}

TEST_F(ConnectorCatalogue, GroupMembersArePresetsOfTheirOwn) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  ComPtr<ITeskDBEncoderSettingEnumerator> presets;
  ASSERT_EQ(::Query<ITeskDBAccessor>(connector)->GetEncoderSettingEnumerator(presets.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ITeskDBEncoderGroupSettingEnumerator> groups;
  ASSERT_EQ(::Query<ITeskDBAccessor3>(connector)->GetEncoderGroupSettingEnumerator(groups.ReleaseAndGetAddressOf()),
            S_OK);
  ASSERT_EQ(groups->GetCount(), 1);
  ComPtr<ITeskDBEncoderGroupSetting> group;
  ASSERT_EQ(groups->Get(0, group.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ITeskDBEncoderSettingEnumerator> members;
  ASSERT_EQ(group->GetEncoderSettingEnumerator(members.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(members->GetCount(), 1);
  ComPtr<ITeskDBEncoderSetting> member;
  ASSERT_EQ(members->Get(0, member.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(Name(member.Get()), "d1");
  for (INT i = 0; i < presets->GetCount(); ++i) {
    ComPtr<ITeskDBEncoderSetting> preset;
    ASSERT_EQ(presets->Get(i, preset.ReleaseAndGetAddressOf()), S_OK);
    // Both objects are held at this moment, so different addresses do mean different objects and
    // not a reused one.
    EXPECT_NE(preset.Get(), member.Get());
  }

  // Kept: a group added later does not show.
  Run("INSERT INTO t_encoder_group VALUES (2, 'later', '', 0, 1)");
  ComPtr<ITeskDBEncoderGroupSettingEnumerator> again;
  ASSERT_EQ(::Query<ITeskDBAccessor3>(connector)->GetEncoderGroupSettingEnumerator(again.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(again->GetCount(), 1);
}

// "table|id" of every preset of the list, one a line.
std::string Keys(ITeskDBEncoderSettingEnumerator* presets) {
  std::string keys;
  for (INT i = 0; i < presets->GetCount(); ++i) {
    ComPtr<ITeskDBEncoderSetting> preset;
    EXPECT_EQ(presets->Get(i, preset.ReleaseAndGetAddressOf()), S_OK);
    // No preset has -1 as table or id, so a value that was not written would show in the key.
    INT table = -1, id = -1;
    EXPECT_EQ(preset->GetEncoderTable(&table, &id), S_OK);
    keys += std::to_string(table) + "|" + std::to_string(id) + "\n";
  }
  return keys;
}

TEST_F(ConnectorCatalogue, FiftyPresetsComeInPsqlsPriorityOrderOnEveryConnection) {
  // Five priorities over four tables, so that most presets share theirs
  // with presets of their own and of other tables; one disabled row each.
  std::string rows = "DELETE FROM t_encoder_dummy;";
  // Thirteen rows in three tables and eleven in the dummy table make 50. The priority runs from -2
  // to 2: i = 1 gives 7 % 5 - 2 = 0, and i = 5 gives -2. Row 99 has priority -9 and would lead the
  // list if disabled rows were read.
  for (const char* table : {"t_encoder_avc_aac_mp4", "t_encoder_wmv", "t_encoder_pcm_wave", "t_encoder_dummy"})
    rows += std::string(" INSERT INTO ") + table +
            " (encoder_id, encoder_name, display_priority, enable)"
            " SELECT i, 'p' || i, (i * 7) % 5 - 2, 1 FROM generate_series(1, " +
            (std::string(table) == "t_encoder_dummy" ? "11" : "13") + ") AS i;" + " INSERT INTO " + table +
            " (encoder_id, encoder_name, display_priority, enable) VALUES (99, 'off', -9, 0);";
  Run(rows);
  // The list's order as psql sorts the rows: priority, then the order in
  // which the list reads the tables, then the row's id.
  const std::string expected = Query(
      "SELECT t || '|' || encoder_id FROM ("
      " SELECT 0 AS t, 0 AS o, encoder_id, display_priority FROM t_encoder_avc_aac_mp4 WHERE enable <> 0"
      " UNION ALL SELECT 3, 3, encoder_id, display_priority FROM t_encoder_wmv WHERE enable <> 0"
      " UNION ALL SELECT 13, 15, encoder_id, display_priority FROM t_encoder_pcm_wave WHERE enable <> 0"
      " UNION ALL SELECT 200, 19, encoder_id, display_priority FROM t_encoder_dummy WHERE enable <> 0) AS p"
      " ORDER BY display_priority, o, encoder_id");
  // Makes sure the query itself found the 50 rows, so that two empty lists cannot pass as equal.
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 50);

  for (int run = 0; run < 3; ++run) {
    // A connection keeps its list, so each run needs a new one to read again. Three reads check
    // that presets of equal priority do not change places.
    const ComPtr<ITeskDBConnector> connector = Connected();
    ComPtr<ITeskDBEncoderSettingEnumerator> presets;
    ASSERT_EQ(::Query<ITeskDBAccessor>(connector)->GetEncoderSettingEnumerator(presets.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Keys(presets.Get()), expected) << "connection " << run;
  }
}

TEST_F(ConnectorCatalogue, ATableDroppedAfterTheListWasMadeIsMissingOnlyFromLaterLists) {
  // The new preset has priority 1, between the two dummies, and becomes the group's second member
  // as table 3, id 1.
  Run("INSERT INTO t_encoder_wmv (encoder_id, encoder_name, display_priority, enable) VALUES (1, 'w', 1, 1);"
      " INSERT INTO t_encoder_group_application VALUES (1, 3, 1)");
  const ComPtr<ITeskDBConnector> connector = Connected();
  ComPtr<ITeskDBEncoderSettingEnumerator> presets;
  ASSERT_EQ(::Query<ITeskDBAccessor>(connector)->GetEncoderSettingEnumerator(presets.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(Keys(presets.Get()), "200|2\n3|1\n200|1\n");

  Run("DROP TABLE t_encoder_wmv");
  // The groups read a list of their own, after the drop.
  ComPtr<ITeskDBEncoderGroupSettingEnumerator> groups;
  // The answer is still S_OK: a missing preset table costs its own presets, not the whole read.
  ASSERT_EQ(::Query<ITeskDBAccessor3>(connector)->GetEncoderGroupSettingEnumerator(groups.ReleaseAndGetAddressOf()),
            S_OK);
  ASSERT_EQ(groups->GetCount(), 1);
  ComPtr<ITeskDBEncoderGroupSetting> group;
  ASSERT_EQ(groups->Get(0, group.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ITeskDBEncoderSettingEnumerator> members;
  ASSERT_EQ(group->GetEncoderSettingEnumerator(members.ReleaseAndGetAddressOf()), S_OK);
  // The group's row for table 3 is still in the database, but it names no preset in the new list
  // and so adds no member.
  EXPECT_EQ(Keys(members.Get()), "200|1\n");
  // The connection's lists log into the job server's log table.
  EXPECT_NE(Query("SELECT count(*) FROM t_log WHERE log_msg LIKE '%t_encoder_wmv%'"), "0\n");

  // The list made before still answers its own presets.
  EXPECT_EQ(Keys(presets.Get()), "200|2\n3|1\n200|1\n");
  ComPtr<ITeskDBEncoderSetting> dropped;
  // Index 1 is the preset from the dropped table. It holds its values itself and can answer
  // without the database.
  ASSERT_EQ(presets->Get(1, dropped.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(Name(dropped.Get()), "w");
}

TEST_F(ConnectorCatalogue, TwoThreadsAskingAtOnceGetTheOneList) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  const auto accessor = ::Query<ITeskDBAccessor>(connector);
  ComPtr<ITeskDBEncoderSettingEnumerator> first, second;
  // Either thread may be the first to make the list. Each writes its own pointer, and second is
  // read only after the join.
  std::thread other([&] { ASSERT_EQ(accessor->GetEncoderSettingEnumerator(second.ReleaseAndGetAddressOf()), S_OK); });
  ASSERT_EQ(accessor->GetEncoderSettingEnumerator(first.ReleaseAndGetAddressOf()), S_OK);
  other.join();
  EXPECT_EQ(first.Get(), second.Get());
  // Two presets, not four: the list was not filled twice by the two callers.
  EXPECT_EQ(first->GetCount(), 2);
}

}  // namespace
