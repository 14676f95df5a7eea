// The list of all presets against the test server: display order with
// equal priorities in table and row order on every read, a list emptied
// before it is filled, and tables missing between two reads.

#include "PresetTablesTest.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/presetcatalogue/PresetListQuery.h"

namespace {

// "table|id|name|priority", one a line.
std::string Lines(const PresetList& presets) {
  std::string lines;
  for (const auto& preset : presets) {
    INT table = -1, id = -1, priority = 0;
    LPCWSTR name = nullptr;
    preset->GetEncoderTable(&table, &id);
    preset->GetName(&name);
    preset->GetDisplayPriority(&priority);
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
    Run("INSERT INTO t_encoder_dummy VALUES"
        " (1, 'd1', '', 3, 1, 0, NULL, NULL, 0), (5, 'd0b', '', 0, 1, 0, NULL, NULL, 0),"
        " (2, 'd2', '', 0, 1, 0, NULL, NULL, 0), (3, 'Müller 山田', '', -5, 1, 0, NULL, NULL, 0),"
        " (4, 'off', '', -9, 0, 0, NULL, NULL, 0);"
        " INSERT INTO t_encoder_dvd_iso VALUES"
        " (1, 'v3', '', 3, 1, 0, 0, 4000000, 6000000, 2, 192000, 2, 'L', '//srv/dvd', 3, '.iso', 0),"
        " (2, 'v0', '', 0, 1, 0, 0, 4000000, 6000000, 2, 192000, 2, 'L', '//srv/dvd', 3, '.iso', 0)");
  }
};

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
  EXPECT_EQ(Query("SELECT (SELECT count(*) FROM t_encoder_dummy WHERE enable <> 0)"
                  " + (SELECT count(*) FROM t_encoder_dvd_iso WHERE enable <> 0)"),
            std::to_string(presets.size()) + "\n");

  // A list read again into the same vector holds the same presets once.
  for (int run = 0; run < 5; ++run) {
    EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
    EXPECT_EQ(Lines(presets), kAllPresets);
  }
}

TEST_F(PresetListQuery, AnEmptyDatabaseEmptiesTheList) {
  PresetList presets;
  ASSERT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
  ASSERT_FALSE(presets.empty());
  Run("DELETE FROM t_encoder_dummy; DELETE FROM t_encoder_dvd_iso");
  EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
  EXPECT_EQ(Lines(presets), "");
}

TEST_F(PresetListQuery, ATableDroppedBetweenTwoReadsLeavesOnlyTheSecondListWithoutIt) {
  PresetList before;
  ASSERT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, before), S_OK);
  Run("DROP TABLE t_encoder_dvd_iso; DROP TABLE t_encoder_still");
  PresetList after;
  EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, after), S_OK);
  EXPECT_EQ(Lines(after), "200|3|Müller 山田|-5\n200|2|d2|0\n200|5|d0b|0\n200|1|d1|3\n");
  EXPECT_NE(Errors().find("t_encoder_dvd_iso"), std::string::npos) << Errors();
  EXPECT_EQ(Lines(before), kAllPresets);
}

TEST_F(PresetListQuery, AnOldSchemaWithoutTheDummyTableStillListsTheOthers) {
  Run("DROP TABLE t_encoder_dummy");
  PresetList presets;
  EXPECT_EQ(QueryEncoderSettingList(log_.Get(), *handle_, presets), S_OK);
  EXPECT_EQ(Lines(presets), "11|2|v0|0\n11|1|v3|3\n");
  EXPECT_EQ(Errors(), "");
}

}  // namespace
