// The connection's preset and group lists: read from the database when
// first asked for, then kept; group members are preset objects of their
// own.

#include <thread>

#include "JobTablesTest.h"
#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"

namespace {

class ConnectorCatalogue : public JobTablesTest {
 protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    if (HasFatalFailure()) return;
    RunFile("preset_tables.sql");
    Run("INSERT INTO t_encoder_dummy VALUES (1, 'd1', '', 3, 1, 0, NULL, NULL, 0),"
        " (2, 'Müller', '', 0, 1, 0, NULL, NULL, 0);"
        " INSERT INTO t_encoder_group VALUES (1, 'g', '', 0, 1);"
        " INSERT INTO t_encoder_group_application VALUES (1, 200, 1)");
  }
};

std::string Name(ITeskDBEncoderSetting* preset) {
  LPCWSTR name = nullptr;
  preset->GetName(&name);
  return platform::WideToUtf8(name);
}

TEST_F(ConnectorCatalogue, ReadsThePresetsOnceInDisplayOrder) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  const auto accessor = ::Query<ITeskDBAccessor>(connector);
  ComPtr<ITeskDBEncoderSettingEnumerator> presets;
  ASSERT_EQ(accessor->GetEncoderSettingEnumerator(presets.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(std::to_string(presets->GetCount()) + "\n",
            Query("SELECT count(*) FROM t_encoder_dummy WHERE enable <> 0"));
  Run("INSERT INTO t_encoder_dummy VALUES (3, 'later', '', -1, 1, 0, NULL, NULL, 0)");
  ComPtr<ITeskDBEncoderSettingEnumerator> again;
  ASSERT_EQ(accessor->GetEncoderSettingEnumerator(again.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(again.Get(), presets.Get());

  std::string names;
  for (INT i = 0; i < presets->GetCount(); ++i) {
    ComPtr<ITeskDBEncoderSetting> preset;
    ASSERT_EQ(presets->Get(i, preset.ReleaseAndGetAddressOf()), S_OK);
    names += Name(preset.Get()) + "\n";
  }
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
    EXPECT_NE(preset.Get(), member.Get());
  }

  // Kept: a group added later does not show.
  Run("INSERT INTO t_encoder_group VALUES (2, 'later', '', 0, 1)");
  ComPtr<ITeskDBEncoderGroupSettingEnumerator> again;
  ASSERT_EQ(::Query<ITeskDBAccessor3>(connector)->GetEncoderGroupSettingEnumerator(again.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(again->GetCount(), 1);
}

TEST_F(ConnectorCatalogue, TwoThreadsAskingAtOnceGetTheOneList) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  const auto accessor = ::Query<ITeskDBAccessor>(connector);
  ComPtr<ITeskDBEncoderSettingEnumerator> first, second;
  std::thread other([&] { accessor->GetEncoderSettingEnumerator(second.ReleaseAndGetAddressOf()); });
  ASSERT_EQ(accessor->GetEncoderSettingEnumerator(first.ReleaseAndGetAddressOf()), S_OK);
  other.join();
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(first->GetCount(), 2);
}

}  // namespace
