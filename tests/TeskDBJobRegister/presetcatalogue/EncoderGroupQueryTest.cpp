// The preset groups against the test server: ordered by id, members picked
// from a preset list, groups without members, rows that name no preset or
// hold what does not fit, and the group object's two faces.

#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/presetcatalogue/CDBEncoderGroupSetting.h"
#include "TeskDBJobRegister/presetcatalogue/EncoderGroupQuery.h"
#include "TeskDBJobRegister/presetcatalogue/PresetListQuery.h"

namespace {

using platform::ComPtr;
using platform::WideToUtf8;

// "id|name|comment|priority|member name,member name", members sorted: the
// rows of one group come in no fixed order.
std::string GroupLine(ITeskDBEncoderGroupSetting* group) {
  INT id = -1, priority = -1;
  LPCWSTR name = nullptr, comment = nullptr;
  EXPECT_EQ(group->GetGroupId(&id), S_OK);
  EXPECT_EQ(group->GetName(&name), S_OK);
  EXPECT_EQ(group->GetComment(&comment), S_OK);
  EXPECT_EQ(group->GetDisplayPriority(&priority), S_OK);
  ComPtr<ITeskDBEncoderSettingEnumerator> members;
  EXPECT_EQ(group->GetEncoderSettingEnumerator(members.ReleaseAndGetAddressOf()), S_OK);
  std::vector<std::string> names;
  for (INT i = 0; i < members->GetCount(); ++i) {
    ComPtr<ITeskDBEncoderSetting> member;
    EXPECT_EQ(members->Get(i, member.ReleaseAndGetAddressOf()), S_OK);
    LPCWSTR memberName = nullptr;
    EXPECT_EQ(member->GetName(&memberName), S_OK);
    names.push_back(WideToUtf8(memberName));
  }
  // The sort goes by bytes, so capitals come before small letters: Müller stands before d1.
  std::sort(names.begin(), names.end());
  std::string line =
      std::to_string(id) + "|" + WideToUtf8(name) + "|" + WideToUtf8(comment) + "|" + std::to_string(priority) + "|";
  for (std::size_t i = 0; i < names.size(); ++i) line += (i ? "," : "") + names[i];
  return line + "\n";
}

// Builds the job tables next to the preset tables and reads the presets once, as the list from
// which every test picks its group members.
class EncoderGroups : public PresetTablesTest {
 protected:
  void SetUp() override {
    PresetTablesTest::SetUp();
    if (HasFatalFailure()) return;
    const ProgramResult result = server_->PsqlFile(std::string(JOB_SERVER_DATABASE) + "/job_tables.sql");
    // A script that psql could not run ends the set-up here, with psql's own messages.
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // Preset 3 is disabled, so it never gets into presets_, and a group row that names it finds
    // nothing.
    Run("INSERT INTO t_encoder_dummy VALUES (1, 'd1', '', 3, 1, 0, NULL, NULL, 0),"
        " (2, 'Müller', '', 0, 1, 0, NULL, NULL, 0), (3, 'off', '', 0, 0, 0, NULL, NULL, 0)");
    // This read has to follow the inserts, since the group query is given this list to find
    // members in.
    ASSERT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets_), S_OK);
  }

  std::string Lines(const EncoderGroupList& groups) {
    std::string lines;
    for (const auto& group : groups) lines += GroupLine(group.Get());
    return lines;
  }

  PresetList presets_;
};

TEST_F(EncoderGroups, GroupsComeByIdWithTheirMembersAndNothingForRowsNamingNoPreset) {
  // Group 5 is inserted before group 2 and has the smaller priority, so only sorting by id gives
  // the expected order. Group 4 names a disabled preset, a preset of a table without rows and an
  // id that does not exist; group 7 is disabled itself.
  Run("INSERT INTO t_encoder_group VALUES (5, 'Fünf', 'c5', 1, 1), (2, '山田', 'c2', 9, 1), (7, 'off', '', 0, 0),"
      " (3, 'empty', NULL, NULL, 1), (4, 'dangling', 'x', 2, 1);"
      " INSERT INTO t_encoder_group_application VALUES (5, 200, 1), (5, 200, 2), (2, 200, 2), (7, 200, 1),"
      " (4, 200, 3), (4, 11, 1), (4, 200, 99)");
  EncoderGroupList groups;
  EXPECT_EQ(QueryEncoderGroupSetting(log_.Get(), *handle_, groups, presets_), S_OK);
  // A NULL comment becomes an empty text and a NULL priority becomes 0. Group 4 stays in the list
  // although none of its rows finds a preset.
  EXPECT_EQ(Lines(groups),
            "2|山田|c2|9|Müller\n"
            "3|empty||0|\n"
            "4|dangling|x|2|\n"
            "5|Fünf|c5|1|Müller,d1\n");
  // Rows that name no preset are passed over without an error line.
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Query("SELECT count(*) FROM t_encoder_group WHERE enable <> 0"), std::to_string(groups.size()) + "\n");
}

TEST_F(EncoderGroups, RowsThatDoNotFitAreSkippedWithTheirGroupId) {
  // The name of group 1 has 2049 characters and is refused, while that of group 3 has 6 + 2042 =
  // 2048 and is the longest shown to fit. Group 2 has one member row that does not fit, with table
  // 300, and one that does.
  Run("INSERT INTO t_encoder_group VALUES (1, '" + std::string(2049, 'n') +
      "', '', 0, 1), (2, 'ok', '', 0, 1),"
      " (NULL, 'no id', '', 0, 1), (3, 'exact " +
      std::string(2042, 'x') +
      "', '', 0, 1);"
      " INSERT INTO t_encoder_group_application VALUES (2, 300, 1), (2, 200, 1)");
  EncoderGroupList groups;
  EXPECT_EQ(QueryEncoderGroupSetting(log_.Get(), *handle_, groups, presets_), S_OK);
  // The refused member row costs group 2 nothing else: the group stays and keeps d1.
  EXPECT_EQ(Lines(groups), "2|ok||0|d1\n3|exact " + std::string(2042, 'x') + "||0|\n");
  const std::string errors = Errors();
  EXPECT_NE(errors.find("encoder_group_id 1 skipped"), std::string::npos) << errors;
  EXPECT_NE(errors.find("encoder_group_id 2 skipped"), std::string::npos) << errors;
  EXPECT_NE(errors.find("without encoder_group_id"), std::string::npos) << errors;
}

TEST_F(EncoderGroups, NoGroupsGiveFalseAndAMissingTableTheDriversMessage) {
  EncoderGroupList groups;
  // S_FALSE is a success code, so a caller that tests only for failure treats a database without
  // groups as read.
  EXPECT_EQ(QueryEncoderGroupSetting(log_.Get(), *handle_, groups, presets_), S_FALSE);
  EXPECT_TRUE(groups.empty());
  // The table of groups is still there; losing the member table alone is enough to fail the query.
  Run("DROP TABLE t_encoder_group_application");
  EXPECT_EQ(QueryEncoderGroupSetting(log_.Get(), *handle_, groups, presets_), E_FAIL);
  EXPECT_NE(Errors().find("t_encoder_group_application"), std::string::npos) << Errors();
}

TEST(EncoderGroupSetting, TheMemberListIsTheGroupsOwnFaceAndIndexesAreChecked) {
  CDBEncoderGroupSetting::Fields fields;
  fields.id = 4;
  fields.name = L"山田";
  ComPtr<ITeskDBEncoderGroupSetting> group;
  ASSERT_EQ(CDBEncoderGroupSetting::Create(fields, group.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ITeskDBEncoderSettingEnumerator> members;
  ASSERT_EQ(group->GetEncoderSettingEnumerator(members.ReleaseAndGetAddressOf()), S_OK);
  // In COM two interfaces belong to one object exactly when their IUnknown pointers are equal, so
  // the member list is the group itself.
  EXPECT_EQ(platform::QueryAs<IUnknown>(members.Get()).Get(), platform::QueryAs<IUnknown>(group.Get()).Get());
  EXPECT_EQ(members->GetCount(), 0);
  // The value is a marker and is never followed. A refused index must leave it alone, unlike the
  // refused QueryInterface below, which sets its result to null.
  ITeskDBEncoderSetting* untouched = reinterpret_cast<ITeskDBEncoderSetting*>(0x1);
  EXPECT_EQ(members->Get(-1, &untouched), E_INVALIDARG);
  // With no members, index 0 is already one past the end.
  EXPECT_EQ(members->Get(0, &untouched), E_INVALIDARG);
  EXPECT_EQ(untouched, reinterpret_cast<ITeskDBEncoderSetting*>(0x1));
  LPCWSTR name = nullptr;
  ASSERT_EQ(group->GetName(&name), S_OK);
  EXPECT_EQ(WideToUtf8(name), "山田");
  void* other = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(group->QueryInterface(platform::IidOf<ITeskDBEncoderGroupSettingEnumerator>(), &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
