// The column table: captions and switches, the column file as the user may
// have edited it, and the file the table writes back.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "ScopedVariable.h"
#include "SettingsFiles.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "YolFileBrowser/viewrules/ColumnDefinition.h"
#include "YolFileBrowser/viewrules/GuidKeyLess.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

// Drives a column table through its whole life: a settings file is written to a temporary folder,
// a table is created over it, its getters are queried, and the file it leaves behind is read back
// with XPath. The table saves when its last reference goes, so a test must drop the table before
// it looks at the saved file. The fixture shares one data folder, one fake product and one
// recording log within a test, so a second table sees what the first one saved. Two plain tests at
// the end cover the digit stripping behind group captions and the GUID ordering.
class ColumnTableTest : public testing::Test {
 protected:
  // Uses EXPECT because ASSERT can't be used in a function that returns a value; on failure the
  // caller still gets the pointer.
  ComPtr<IYolColumnTable> Create() {
    ComPtr<IYolColumnTable> table;
    EXPECT_EQ(CreateColumnTable(log_.Get(), product_.Get(), table.ReleaseAndGetAddressOf()), S_OK);
    return table;
  }
  // Creates a table over the file, hands it to check and releases it.
  template <typename Check>
  void WithFile(const std::string& text, Check check) {
    WriteWholeFile(File(), text);
    // The temporary reference dies at the end of this statement, so the table has already saved by
    // the time WithFile returns and the caller may read the file at once.
    check(*Create());
  }
  fs::path File() const { return data_.File("ColumnTable.xml"); }
  static std::wstring Caption(IYolColumnTable& table, HRESULT (IYolColumnTable::*getter)(INT, std::wstring*), INT id) {
    // The starting text shows that a getter really writes its result: an unknown id has to replace
    // it with an empty string, not leave it alone.
    std::wstring text = L"untouched";
    EXPECT_EQ((table.*getter)(id, &text), S_OK);
    return text;
  }
  static std::string Items(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<columnTable version=\"1.00\">" + items + "</columnTable>";
  }
  // Positions count from zero as in kColumnDefinitions, while XPath counts from one, so position 4
  // reads item[5].
  std::string Stored(int position, const char* child) const {
    return XPathString(File(), "/columnTable/item[" + std::to_string(position + 1) + "]/" + child);
  }

  // Declaration order matters here: data_ must exist before product_ takes its path, and runtime_
  // before runtimeVariable_ does.
  TemporaryFolder data_;
  TemporaryFolder runtime_;
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::Utf8ToWide(data_.Path().string()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(ColumnTableTest, DefaultsWithoutAFile) {
  // Feature 0 must be on for the count below. Without it the four columns it gates would be hidden
  // too, and 68 would be shown instead of 72.
  product_->browserFeatures.insert(0);
  const ComPtr<IYolColumnTable> table = Create();
  int shown = 0;
  for (const ColumnDefinition& column : kColumnDefinitions) shown += table->IsColumnValid(column.id) ? 1 : 0;
  // The table has 73 columns, and the check sum is the one hidden by default.
  EXPECT_EQ(shown, 72);
  EXPECT_FALSE(table->IsColumnValid(kColumnCheckSum));
  EXPECT_EQ(Caption(*table, &IYolColumnTable::GetCaption, kColumnRecDate), L"Recording date");
  EXPECT_EQ(Caption(*table, &IYolColumnTable::GetCaption, 83), L"Special Needs");
}

TEST_F(ColumnTableTest, CaptionsOfEveryKind) {
  // The alias "12" consists of digits alone, so the group caption of that column, which drops
  // trailing digits, comes out empty.
  WithFile(Items("<item><columnKey>RecDate</columnKey><valid>1</valid><aliasName>検査日</aliasName></item>"
                 "<item><columnKey>SurgeonName1</columnKey><aliasName>12</aliasName></item>"),
           [&](IYolColumnTable& table) {
             // Holding the getter as a member pointer lets one loop cover every kind of caption.
             // Date columns sort as "oldest first" and "most recent", the others as "ascending
             // order" and "descending order", and an alias replaces the base text in front of
             // these. A group caption loses its trailing digits but keeps the space before them,
             // while "3D" ends in a letter and stays whole.
             struct Case {
               HRESULT (IYolColumnTable::*getter)(INT, std::wstring*);
               INT id;
               const wchar_t* text;
             } const cases[] = {
                 {&IYolColumnTable::GetCaption, kColumnRecDate, L"検査日"},
                 {&IYolColumnTable::GetAscendingCaption, kColumnRecDate, L"検査日 (oldest first)"},
                 {&IYolColumnTable::GetDescendingCaption, kColumnRecDate, L"検査日 (most recent)"},
                 {&IYolColumnTable::GetAscendingCaption, kColumnRegisterDate, L"Registration date (oldest first)"},
                 {&IYolColumnTable::GetDescendingCaption, kColumnDateOfBirth, L"Date of birth (most recent)"},
                 {&IYolColumnTable::GetAscendingCaption, kColumnTitle, L"Title (ascending order)"},
                 {&IYolColumnTable::GetDescendingCaption, kColumnComment, L"Comments (descending order)"},
                 {&IYolColumnTable::GetGroupCaption, kColumnSurgeonName2, L"Surgeon "},
                 {&IYolColumnTable::GetGroupCaption, kColumnSurgeonName5, L"Surgeon "},
                 {&IYolColumnTable::GetGroupCaption, kColumnAnesthesiologist1, L"Anesthesiologist "},
                 {&IYolColumnTable::GetGroupCaption, kColumnRemark3, L"Note "},
                 {&IYolColumnTable::GetGroupCaption, kColumnOperationRoom, L"Operating room"},
                 {&IYolColumnTable::GetGroupCaption, kColumnSurgeonName1, L""},
                 {&IYolColumnTable::GetGroupCaption, kColumnThreeD, L"3D"},
                 {&IYolColumnTable::GetLabelCaption, kColumnTitle, L"Title :  "},
                 {&IYolColumnTable::GetCaption, 10, L""},
                 {&IYolColumnTable::GetLabelCaption, 10, L""},
                 {&IYolColumnTable::GetAscendingCaption, 10, L""},
                 {&IYolColumnTable::GetDescendingCaption, -1, L""},
             };
             for (const Case& c : cases) EXPECT_EQ(Caption(table, c.getter, c.id), c.text) << "id " << c.id;
             // Id 10 belongs to no column: its captions are empty, yet it counts as valid.
             EXPECT_TRUE(table.IsColumnValid(10));
             EXPECT_EQ(table.GetCaption(0, nullptr), E_POINTER);
           });
}

TEST_F(ColumnTableTest, FeatureZeroGatesFourColumnsWhateverTheFileSays) {
  // Chapter is switched on and TagText off in the file, while the other two gated columns have no
  // item, so the gate is tried against each kind of stored state.
  WithFile(Items("<item><columnKey>Chapter</columnKey><valid>1</valid></item>"
                 "<item><columnKey>TagText</columnKey><valid>0</valid></item>"),
           [&](IYolColumnTable& table) {
             for (const INT id : {kColumnChapter, kColumnMultiChannel, kColumnTagText, kColumnMovieFileCount})
               EXPECT_FALSE(table.IsColumnValid(id)) << id;
             // Duration is not gated, which shows that the missing feature hides particular
             // columns and not the whole table.
             EXPECT_TRUE(table.IsColumnValid(kColumnDuration));
           });
  // The file keeps the stored flags.
  EXPECT_EQ(Stored(4, "valid"), "1");
  // TagText is hidden by the gate and by its own flag, and the save has to keep that flag as it
  // was read. Writing the gated result instead would turn Chapter's 1 into 0 and lose the user's
  // choice once the feature comes back.
  EXPECT_EQ(Stored(47, "valid"), "0");
  product_->browserFeatures.insert(0);
  // This table reads the file the first one saved. With the feature on, the stored flag decides
  // again: Chapter has 1 and shows, TagText has 0 and stays hidden.
  const ComPtr<IYolColumnTable> table = Create();
  EXPECT_TRUE(table->IsColumnValid(kColumnChapter));
  EXPECT_FALSE(table->IsColumnValid(kColumnTagText));
}

TEST_F(ColumnTableTest, ValidTexts) {
  // A column is hidden when its text starts with a number equal to zero, so "000" and "0abc" hide
  // it. Text without a number, such as "no" or "false", leaves it shown, as do an empty or absent
  // element and a nonzero number such as -1.
  struct Case {
    const char* item;
    bool shown;
  } const cases[] = {
      {"<valid>0</valid>", false},
      {"<valid> 0</valid>", false},
      {"<valid>-0</valid>", false},
      {"<valid>000</valid>", false},
      {"<valid>0abc</valid>", false},
      {"<valid>1</valid>", true},
      {"<valid>no</valid>", true},
      {"<valid>false</valid>", true},
      {"<valid></valid>", true},
      {"<valid/>", true},
      {"", true},
      {"<valid>-1</valid>", true},
  };
  for (const Case& c : cases) {
    // Each round overwrites the file the previous table saved, so no flag carries over. The
    // lower-case key also shows that keys match in any case.
    WithFile(
        Items(std::string("<item><columnKey>recdate</columnKey>") + c.item + "</item>"),
        [&](IYolColumnTable& table) { EXPECT_EQ(table.IsColumnValid(kColumnRecDate) != FALSE, c.shown) << c.item; });
  }
}

TEST_F(ColumnTableTest, ItemsInAnyOrderAreWrittenBackInTableOrder) {
  // Mixes what a hand-edited file may hold: keys in another case, an unknown key, an empty key, an
  // element that is not an item, and two items for one column.
  WithFile(Items("<item><columnKey>DICOMSPECIALNEEDS</columnKey><valid>0</valid><aliasName>Needs</aliasName></item>"
                 "<item><columnKey>NoSuchColumn</columnKey><valid>0</valid></item>"
                 "<other><columnKey>Title</columnKey><valid>0</valid></other>"
                 "<item><columnKey></columnKey><valid>0</valid></item>"
                 "<item><columnKey>Comment</columnKey><aliasName>Old</aliasName></item>"
                 "<item><columnKey>comment</columnKey><valid>0</valid></item>"
                 "<item><columnKey>title</columnKey><aliasName>Name</aliasName></item>"),
           [&](IYolColumnTable& table) {
             EXPECT_FALSE(table.IsColumnValid(83));
             // The flag that hides Title sits in an element named "other", which is not read, and
             // the real title item has no flag, so the default stays.
             EXPECT_TRUE(table.IsColumnValid(kColumnTitle));
             // A later item for the same key overrides, and its empty alias clears.
             EXPECT_FALSE(table.IsColumnValid(kColumnComment));
             EXPECT_EQ(Caption(table, &IYolColumnTable::GetCaption, kColumnComment), L"Comments");
             EXPECT_EQ(Caption(table, &IYolColumnTable::GetCaption, kColumnTitle), L"Name");
           });
  // Columns the file did not mention are added with their defaults, so the six items read grow to
  // the full 73.
  EXPECT_EQ(XPathCount(File(), "/columnTable/item"), 73);
  EXPECT_EQ(XPathCount(File(), "//columnKey[.='NoSuchColumn']"), 0);
  // Keys are written in the table's own spelling and order, whatever case the file used: "title"
  // was read last but comes back first, under its defined key.
  for (std::size_t i = 0; i < kColumnCount; ++i)
    EXPECT_EQ(Stored(static_cast<int>(i), "columnKey"), kColumnDefinitions[i].key);
  EXPECT_EQ(Stored(0, "aliasName"), "Name");
  // Position and id are different numbers: the column with id 83 is the last item, at position 72.
  EXPECT_EQ(Stored(72, "aliasName"), "Needs");
  EXPECT_EQ(Stored(72, "valid"), "0");
  EXPECT_EQ(Stored(10, "valid"), "0");
}

TEST_F(ColumnTableTest, ASavedTableMatchesTheGoldenFileAndXmllintReadsIt) {
  // The returned reference is dropped at once, and that drop writes the file.
  Create();
  ASSERT_TRUE(XmllintAccepts(File()));
  std::string saved = ReadWholeFile(File());
  std::string withoutCr;
  // Checks that every line end is a CR LF pair and removes the CRs, so that the golden file can be
  // kept with plain LF ends.
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (saved[i] == '\r') {
      // Reading one past the last character is defined for std::string and gives a null character,
      // so a CR at the very end fails the check instead of reading out of range.
      ASSERT_EQ(saved[i + 1], '\n') << "CR without LF at " << i;
      continue;
    }
    if (saved[i] == '\n') {
      ASSERT_TRUE(i > 0 && saved[i - 1] == '\r') << "LF without CR at " << i;
    }
    withoutCr += saved[i];
  }
  EXPECT_EQ(withoutCr, ReadWholeFile(fs::path(VYRA_TEST_DATA) / "ColumnTable.golden.xml"));
  EXPECT_EQ(XPathString(File(), "/columnTable/@version"), "1.00");
  // The saved file reads back as the defaults.
  const ComPtr<IYolColumnTable> table = Create();
  EXPECT_FALSE(table->IsColumnValid(kColumnCheckSum));
  EXPECT_EQ(Caption(*table, &IYolColumnTable::GetCaption, kColumnTitle), L"Title");
}

TEST_F(ColumnTableTest, ARefusedFileIsKeptBeforeTheSave) {
  // Three ways to be refused: a root that is never closed, well-formed XML with the wrong root
  // name, and an empty file.
  const std::string refused[] = {
      "<columnTable><item><columnKey>Title</columnKey><valid>0</valid></item>",
      "<?xml version=\"1.0\"?><columns><item><columnKey>Title</columnKey><valid>0</valid></item></columns>",
      "",
  };
  for (const std::string& text : refused) {
    // Removes the copy from the previous round, so that the comparison below can't pass on an old
    // file.
    fs::remove(data_.File("ColumnTable.xml.bak"));
    // Both nonempty texts hide Title, so seeing it shown proves that nothing was taken from a
    // refused file and the defaults apply.
    WithFile(text, [&](IYolColumnTable& table) { EXPECT_TRUE(table.IsColumnValid(kColumnTitle)); });
    EXPECT_EQ(ReadWholeFile(data_.File("ColumnTable.xml.bak")), text);
    EXPECT_TRUE(XmllintAccepts(File())) << text;
    EXPECT_EQ(XPathCount(File(), "/columnTable/item"), 73);
  }
  // The log gathers over all rounds, so at least one warning per refused text is expected.
  EXPECT_GE(log_->Count(RecordingLogWriter::Level::Warn, L"kept as"), 3);
}

TEST_F(ColumnTableTest, ARefusedFileThatCannotBeKeptIsNotOverwritten) {
  const std::string text = "<columnTable><item>";
  // A folder in the place of the kept file makes the rename fail.
  fs::create_directories(data_.File("ColumnTable.xml.bak") / "inside");
  // The check does nothing; creating and releasing the table is enough to reach the save, which
  // must then be given up.
  WithFile(text, [](IYolColumnTable&) {});
  EXPECT_EQ(ReadWholeFile(File()), text);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"not saved"), 1);
}

TEST_F(ColumnTableTest, AMissingFileIsWrittenWithoutAKeptCopy) {
  // A missing file differs from an empty one: there is nothing to keep, so the table saves its
  // defaults and makes no copy.
  Create();
  EXPECT_TRUE(fs::exists(File()));
  EXPECT_FALSE(fs::exists(data_.File("ColumnTable.xml.bak")));
}

TEST_F(ColumnTableTest, CreationAndInterfaces) {
  // The marker address is never dereferenced. It shows that a failed creation leaves the caller's
  // pointer alone and does not set it to null.
  IYolColumnTable* untouched = reinterpret_cast<IYolColumnTable*>(0x1);
  EXPECT_EQ(CreateColumnTable(log_.Get(), nullptr, &untouched), E_POINTER);
  EXPECT_EQ(untouched, reinterpret_cast<IYolColumnTable*>(0x1));
  EXPECT_EQ(CreateColumnTable(log_.Get(), product_.Get(), nullptr), E_POINTER);
  EXPECT_FALSE(fs::exists(File()));

  ComPtr<IYolColumnTable> table;
  // The log writer is optional, while the product and the output pointer are required.
  ASSERT_EQ(CreateColumnTable(nullptr, product_.Get(), table.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(platform::QueryAs<IUnknown>(table.Get()), nullptr);
  EXPECT_EQ(platform::QueryAs<IJovLogWriter>(table.Get()), nullptr);
  // The file is written when the last reference goes, not before.
  EXPECT_FALSE(fs::exists(File()));
  // This must be the last reference for the save to happen, so the queries above may not leave one
  // behind.
  table.Reset();
  EXPECT_TRUE(fs::exists(File()));
}

TEST(StripTrailingDigitsTest, Cases) {
  // Only the final run of digits goes: "A1b2" loses the 2 but keeps the 1.
  struct Case {
    const wchar_t* text;
    const wchar_t* stripped;
  } const cases[] = {{L"Surgeon 1", L"Surgeon "}, {L"Note 12", L"Note "}, {L"12", L""}, {L"", L""},
                     {L"Room", L"Room"},          {L"A1b2", L"A1b"}};
  for (const Case& c : cases) EXPECT_EQ(StripTrailingDigits(c.text), c.stripped);
}

TEST(GuidKeyLessTest, OrdersDescendingByTheTextForm) {
  // A fixed seed makes a failing pair come up again on the next run.
  std::mt19937 random(42);
  auto randomGuid = [&] {
    GUID guid{};
    guid.Data1 = static_cast<std::uint32_t>(random());
    // Data2 takes three values, the bytes of Data4 are 0, 0x7F or 0xFE, and about half the GUIDs
    // share Data1. Pairs therefore often tie in the leading fields, and the later ones have to
    // decide.
    guid.Data2 = static_cast<std::uint16_t>(random() % 3);
    guid.Data3 = static_cast<std::uint16_t>(random());
    for (auto& byte : guid.Data4) byte = static_cast<std::uint8_t>(random() % 3 * 0x7F);
    if (random() % 2) guid.Data1 = 0xABCDEF01;
    return guid;
  };
  for (int i = 0; i < 2000; ++i) {
    const GUID a = randomGuid();
    const GUID b = randomGuid();
    // Upper case on one side: case is ignored.
    const std::string textA = platform::GuidToUtf8(a);
    std::string textB = platform::GuidToUtf8(b);
    for (char& c : textB) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int order = strcasecmp(textA.c_str(), textB.c_str());
    // "Less" here means the greater text, so a container sorted with it runs in descending order.
    // Equal texts must give false.
    EXPECT_EQ(GuidKeyLess(a, b), order > 0) << textA << " " << textB;
  }
  // A strict ordering may not put a value before itself; the standard sorted containers rely on
  // this.
  EXPECT_FALSE(GuidKeyLess(GUID_NULL, GUID_NULL));
}

}  // namespace
