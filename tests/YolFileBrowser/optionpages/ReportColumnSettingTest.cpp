/*
 * Checks how the state of the report columns is read from an XML file and written back to it,
 * using a file in a temporary folder. Load works on three vectors at once: the column table, which
 * it updates in place, the ids of the shown columns and the header order. What the table holds
 * before the call therefore matters, and entries absent from the file keep it. Save goes the other
 * way, from the table plus the header's items and their order, and its result is read back by
 * XPath or by a second Load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SettingsFiles.h"
#include "YolFileBrowser/optionpages/ReportColumnSetting.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

// Where argument lookup finds it for the record's namespace.
static bool operator==(const REPORT_COLUMN_STATE& a, const REPORT_COLUMN_STATE& b) {
  return a.columnId == b.columnId && a.shown == b.shown && a.width == b.width;
}

namespace {

// A view's defaults: columns 0, 2 and 5 shown, 9 hidden, in table order.
std::vector<REPORT_COLUMN_STATE> Defaults() { return {{0, 1, 100}, {2, 1, 80}, {5, 1, 60}, {9, 0, 120}}; }

// The values are taken as text so that a test can write ones that are not numbers, such as "x" or
// "wide".
std::string Entry(const std::string& id, const std::string& visible, const std::string& width) {
  return "<columnInfo><columnIndex>" + id + "</columnIndex><visible>" + visible + "</visible><width>" + width +
         "</width></columnInfo>";
}

std::string FileWith(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<reportColumnSetting version=\"1.00\">" + entries +
         "</reportColumnSetting>\n";
}

class ReportColumnSettingTest : public testing::Test {
 protected:
  std::wstring Path() const { return platform::WideFromPath(file_); }

  void Load() { LoadReportColumnSetting(log_.Get(), Path(), columns_, shownIds_, headerOrder_); }

  // headerOrder lists positions in headerItemIds from left to right, not column ids. The
  // assertions end only this helper, not the test that calls it.
  void Save(const std::vector<INT>& headerItemIds, const std::vector<INT>& headerOrder) {
    ASSERT_EQ(SaveReportColumnSetting(log_.Get(), Path(), columns_, headerItemIds, headerOrder), S_OK);
    ASSERT_TRUE(XmllintAccepts(file_));
  }

  // XPath counts from 1, so position 1 is the first entry in the file.
  std::string IdAt(int position) const {
    return XPathString(file_, "/reportColumnSetting/columnInfo[" + std::to_string(position) + "]/columnIndex");
  }

  TemporaryFolder folder_;
  std::filesystem::path file_ = folder_.Path() / "ReportColumn.xml";
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  std::vector<REPORT_COLUMN_STATE> columns_ = Defaults();
  // 99 is no column id and no header position here, so a Load that left either vector untouched
  // would show.
  std::vector<INT> shownIds_{99};
  std::vector<INT> headerOrder_{99};
};

TEST_F(ReportColumnSettingTest, WithoutAFileTheDefaultsStayAndTheHeaderKeepsTableOrder) {
  Load();

  EXPECT_EQ(columns_, Defaults());
  EXPECT_EQ(shownIds_, (std::vector<INT>{0, 2, 5}));
  EXPECT_TRUE(headerOrder_.empty());
  EXPECT_TRUE(log_->Mentions(L"column setting file couldn't be found"));
}

TEST_F(ReportColumnSettingTest, TheFileOrderBecomesHeaderPositions) {
  WriteWholeFile(
      file_, FileWith(Entry("5", "1", "61") + Entry("0", "1", "101") + Entry("2", "1", "81") + Entry("9", "0", "121")));

  Load();

  EXPECT_EQ(shownIds_, (std::vector<INT>{0, 2, 5}));
  // The file lists 5, 0, 2. In the shown ids {0, 2, 5} these stand at positions 2, 0 and 1.
  EXPECT_EQ(headerOrder_, (std::vector<INT>{2, 0, 1}));
  EXPECT_EQ(columns_, (std::vector<REPORT_COLUMN_STATE>{{0, 1, 101}, {2, 1, 81}, {5, 1, 61}, {9, 0, 121}}));
}

TEST_F(ReportColumnSettingTest, AHiddenColumnKeepsItsWidthAndIsLeftOutOfTheOrder) {
  WriteWholeFile(file_, FileWith(Entry("5", "1", "60") + Entry("0", "0", "33") + Entry("2", "1", "80")));

  Load();

  EXPECT_EQ(columns_[0], (REPORT_COLUMN_STATE{0, 0, 33}));
  EXPECT_EQ(shownIds_, (std::vector<INT>{2, 5}));
  // Positions count shown columns only: the file order 5, 2 becomes 1, 0 within {2, 5}.
  EXPECT_EQ(headerOrder_, (std::vector<INT>{1, 0}));
}

TEST_F(ReportColumnSettingTest, UnreadableEntriesAreSkippedAndTheRestApplies) {
  WriteWholeFile(file_, FileWith(Entry("x", "0", "1") + Entry("7", "1", "1") + Entry("", "0", "1") +
                                 Entry("9", "1", "wide") + Entry("2", "yes", "44")));

  Load();

  // "x", the empty id and 7 match no column of the table. A bad value spoils only its own field:
  // column 9 becomes shown but keeps its width of 120, and column 2 stays shown while taking the
  // width 44.
  EXPECT_EQ(columns_, (std::vector<REPORT_COLUMN_STATE>{{0, 1, 100}, {2, 1, 44}, {5, 1, 60}, {9, 1, 120}}));
}

// An order that is not exactly the shown columns, each once, is not one the
// header can take: the header keeps table order.
TEST_F(ReportColumnSettingTest, ABadOrderIsIgnored) {
  const struct {
    const char* name;
    std::string entries;
  } cases[] = {
      {"a shown column missing", Entry("5", "1", "60") + Entry("0", "1", "100")},
      {"a column twice",
       Entry("5", "1", "60") + Entry("0", "1", "100") + Entry("2", "1", "80") + Entry("5", "1", "60")},
      {"listed, then hidden",
       Entry("5", "1", "60") + Entry("0", "1", "100") + Entry("2", "1", "80") + Entry("5", "0", "60")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Load changes the table in place, so without this a case would start from the flags and
    // widths of the one before.
    columns_ = Defaults();
    WriteWholeFile(file_, FileWith(c.entries));

    Load();

    EXPECT_TRUE(headerOrder_.empty());
  }
}

TEST_F(ReportColumnSettingTest, AColumnDraggedToTheFrontIsSavedFirstAndHiddenOnesLast) {
  // Header items 0, 1, 2 are columns 0, 2, 5; item 2 was dragged to the front.
  Save({0, 2, 5}, {2, 0, 1});

  EXPECT_EQ(IdAt(1), "5");
  EXPECT_EQ(IdAt(2), "0");
  EXPECT_EQ(IdAt(3), "2");
  EXPECT_EQ(IdAt(4), "9");
  EXPECT_EQ(XPathString(file_, "/reportColumnSetting/@version"), "1.00");
}

TEST_F(ReportColumnSettingTest, AnOrderNamingNoHeaderItemLeavesTableOrder) {
  // Positions 7 and -1 lie outside the three header items and are passed over. Position 1 is still
  // valid and is column 2, so that one is written first. The columns left over follow in table
  // order: 0, 5, then the hidden 9.
  Save({0, 2, 5}, {7, -1, 1});

  EXPECT_EQ(IdAt(1), "2");
  EXPECT_EQ(IdAt(2), "0");
  EXPECT_EQ(IdAt(3), "5");
  EXPECT_EQ(IdAt(4), "9");
}

TEST_F(ReportColumnSettingTest, ARoundTripRestoresFlagsWidthsAndOrder) {
  columns_ = {{0, 1, 11}, {2, 0, 22}, {5, 1, 33}, {9, 1, 44}};
  const std::vector<REPORT_COLUMN_STATE> saved = columns_;
  // Order {1, 2, 0} over the items {0, 5, 9} means 5, 9, 0 from left to right.
  Save({0, 5, 9}, {1, 2, 0});

  // The defaults differ from the saved state in flags and widths, so a match afterwards can only
  // come from the file.
  columns_ = Defaults();
  Load();

  EXPECT_EQ(columns_, saved);
  EXPECT_EQ(shownIds_, (std::vector<INT>{0, 5, 9}));
  EXPECT_EQ(headerOrder_, (std::vector<INT>{1, 2, 0}));
}

}  // namespace
