// The in/out and mark lists' column files: what a file restores, what it
// leaves at the defaults, and what a save writes, checked with xmllint.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JovFilePlayer/lists/columns/ListColumnSettings.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// The in/out list's table without its feature columns: IN, OUT, Duration.
std::vector<LIST_COLUMN_INFO> Table() { return {{0, 1, 150, 148, 0}, {1, 1, 150, 149, 0}, {2, 1, 120, 150, 0}}; }

// Holds what the tests compare of a column: its id and the two values an entry in the file can
// set. The caption id and the last member of the record are left out, and the defaulted equality
// lets whole vectors be compared at once.
struct Shown {
  INT id;
  INT visible;
  INT width;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> StateOf(const std::vector<LIST_COLUMN_INFO>& table) {
  std::vector<Shown> state;
  for (const LIST_COLUMN_INFO& column : table) state.push_back({column.id, column.visible, column.width});
  return state;
}

// Takes text instead of numbers so that a case can put "abc" or nothing where a number belongs.
// The text goes in unescaped.
std::string Entry(const std::string& id, const std::string& visible, const std::string& width) {
  return "<columnInfo><columnItem>" + id + "</columnItem><visible>" + visible + "</visible><width>" + width +
         "</width></columnInfo>";
}

// Wraps the entries in the root element without touching their sequence, which matters because the
// loader takes the display order from it. The namespace prefix is declared here, but no element
// uses it.
std::string FileWith(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<reportColumnSetting "
         "xmlns:fernhill=\"http://example.invalid/sov5client/InOutListColumnSetting\" version=\"1.00\">" +
         entries + "</reportColumnSetting>\n";
}

// The string() call makes xmllint print plain text for a node, an attribute or a count alike, so a
// count of three compares as "3". An expression that matches nothing gives an empty string, while
// a failed run gives a marker that equals no expected value.
std::string XPath(const std::filesystem::path& file, const std::string& expression) {
  ProgramResult result = RunProgram({"xmllint", "--xpath", "string(" + expression + ")", file.string()});
  if (result.exitCode != 0) return "<xmllint failed>";
  if (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
  return result.output;
}

class ListColumnSettingsTest : public testing::Test {
 protected:
  std::wstring Path() const { return platform::WideFromPath(file_); }
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before a load opens it.
  void Write(const std::string& text) const { std::ofstream(file_, std::ios::binary | std::ios::trunc) << text; }
  HRESULT Load() { return LoadColumnSettings(log_.Get(), Path(), table_, visibleIds_, order_); }

  TemporaryFolder folder_;
  // Built from folder_, so it has to stay declared after it: members are initialised in the order
  // of their declaration.
  std::filesystem::path file_ = folder_.File("InOutListColumn.xml");
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  std::vector<LIST_COLUMN_INFO> table_ = Table();
  // No column has the id 99, so a load that leaves this list or the next one untouched is noticed.
  std::vector<INT> visibleIds_{99};
  std::vector<INT> order_{99};
};

TEST_F(ListColumnSettingsTest, DurationInOutRestoresThatDisplayOrder) {
  // The entries stand in display order: Duration (2), IN (0), OUT (1). The visible ids come back
  // in table order all the same, and the order holds indexes into that list.
  Write(FileWith(Entry("2", "1", "90") + Entry("0", "1", "151") + Entry("1", "1", "152")));

  EXPECT_EQ(Load(), S_OK);

  EXPECT_EQ(visibleIds_, (std::vector<INT>{0, 1, 2}));
  // Display position 0 shows the third visible column (Duration), then IN, then OUT.
  EXPECT_EQ(order_, (std::vector<INT>{2, 0, 1}));
  EXPECT_EQ(StateOf(table_), (std::vector<Shown>{{0, 1, 151}, {1, 1, 152}, {2, 1, 90}}));
}

TEST_F(ListColumnSettingsTest, EntriesThatDoNotApplyLeaveTheDefaults) {
  // An empty order means that the file gave none that can be used. Unknown ids are skipped before
  // the order is made, so 7, 3, 1, 0, 2 leaves {1, 0, 2}. An unreadable width keeps the default of
  // 150, yet its entry still counts for the order. With 1 listed twice the later width, 3, wins,
  // but no order results; nor does one when a visible column has no entry.
  const struct {
    const char* name;
    std::string entries;
    std::vector<Shown> expected;
    std::vector<INT> order;
  } cases[] = {
      {"a column the table does not have (7), or the overlay column without its feature (3)",
       Entry("7", "1", "33") + Entry("3", "1", "44") + Entry("1", "1", "60") + Entry("0", "1", "61") +
           Entry("2", "1", "62"),
       {{0, 1, 61}, {1, 1, 60}, {2, 1, 62}},
       {1, 0, 2}},
      {"a width that is no number",
       Entry("0", "1", "abc") + Entry("1", "1", "150") + Entry("2", "1", "120"),
       {{0, 1, 150}, {1, 1, 150}, {2, 1, 120}},
       {0, 1, 2}},
      {"an id that is no number",
       Entry("x", "0", "1") + Entry("", "0", "1"),
       {{0, 1, 150}, {1, 1, 150}, {2, 1, 120}},
       {}},
      {"a visible column listed twice",
       Entry("1", "1", "1") + Entry("0", "1", "2") + Entry("1", "1", "3"),
       {{0, 1, 2}, {1, 1, 3}, {2, 1, 120}},
       {}},
      {"a visible column without an entry",
       Entry("2", "1", "5") + Entry("0", "1", "6"),
       {{0, 1, 6}, {1, 1, 150}, {2, 1, 5}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The load changes the table in place, so each case starts from the defaults. The order is not
    // reset: the third case must clear the {0, 1, 2} left by the second.
    table_ = Table();
    Write(FileWith(c.entries));

    EXPECT_EQ(Load(), S_OK);

    EXPECT_EQ(StateOf(table_), c.expected);
    EXPECT_EQ(order_, c.order);
  }
}

TEST_F(ListColumnSettingsTest, AFileThatCannotBeReadLeavesTheTableAndGivesNoOrder) {
  // The empty string stands for a file that does not exist, since nothing is written for it; the
  // other is XML that breaks off inside its elements.
  for (const std::string& text : {std::string(), std::string("<reportColumnSetting><columnInfo>")}) {
    SCOPED_TRACE(text);
    std::filesystem::remove(file_);
    if (!text.empty()) Write(text);

    EXPECT_TRUE(FAILED(Load()));

    EXPECT_EQ(StateOf(table_), StateOf(Table()));
    // Even a failed load fills the visible ids, from the defaults in the table, so the list can
    // still build its header.
    EXPECT_EQ(visibleIds_, (std::vector<INT>{0, 1, 2}));
    EXPECT_TRUE(order_.empty());
  }
}

TEST_F(ListColumnSettingsTest, AHiddenOutIsWrittenLastWithItsLastWidth) {
  // OUT was hidden at 170 pixels; the header shows IN and Duration, dragged
  // into the order Duration, IN.
  table_[1] = {1, 0, 170, 149, 0};
  // The order {1, 0} indexes the visible ids {0, 2}: position 0 shows id 2 and position 1 shows id
  // 0. The hidden id 1 is in neither list and follows them in the file.
  ASSERT_EQ(SaveColumnSettings(log_.Get(), Path(), kInOutListColumnNamespace, table_, {0, 2}, {1, 0}), S_OK);

  EXPECT_EQ(RunProgram({"xmllint", "--noout", file_.string()}).exitCode, 0);
  EXPECT_EQ(XPath(file_, "count(/reportColumnSetting/columnInfo)"), "3");
  EXPECT_EQ(XPath(file_, "/reportColumnSetting/columnInfo[1]/columnItem"), "2");
  EXPECT_EQ(XPath(file_, "/reportColumnSetting/columnInfo[2]/columnItem"), "0");
  EXPECT_EQ(XPath(file_, "/reportColumnSetting/columnInfo[3]/columnItem"), "1");
  EXPECT_EQ(XPath(file_, "/reportColumnSetting/columnInfo[3]/visible"), "0");
  EXPECT_EQ(XPath(file_, "/reportColumnSetting/columnInfo[3]/width"), "170");
  EXPECT_EQ(XPath(file_, "/reportColumnSetting/@version"), "1.00");

  // And it reads back as it was.
  std::vector<LIST_COLUMN_INFO> saved = table_;
  // Back to the defaults, where OUT is visible at 150, so that its hidden state and its 170 can
  // come from nowhere but the file.
  table_ = Table();
  EXPECT_EQ(Load(), S_OK);
  EXPECT_EQ(StateOf(table_), StateOf(saved));
  EXPECT_EQ(order_, (std::vector<INT>{1, 0}));
}

TEST_F(ListColumnSettingsTest, EachListWritesItsOwnNamespace) {
  const struct {
    const char* namespaceUri;
    const char* ending;
  } lists[] = {{kInOutListColumnNamespace, "/sov5client/InOutListColumnSetting"},
               {kMarkListColumnNamespace, "/sov5client/MarkListColumnSetting"}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.ending);
    ASSERT_EQ(SaveColumnSettings(log_.Get(), Path(), list.namespaceUri, table_, {0, 1, 2}, {0, 1, 2}), S_OK);
    const std::string text = RunProgram({"xmllint", "--format", file_.string()}).output;
    EXPECT_NE(text.find(std::string("xmlns:fernhill=\"") + list.namespaceUri + "\""), std::string::npos) << text;
    // Checks the constant itself, because the comparison above would also hold if the two
    // namespaces were swapped.
    EXPECT_TRUE(std::string(list.namespaceUri).ends_with(list.ending));
  }
}

}  // namespace
