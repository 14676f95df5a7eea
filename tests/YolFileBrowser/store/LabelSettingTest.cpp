// The label store over a database of the test's own; what it wrote is read
// back with the sqlite3 tool, and rows are planted with it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "RefusedCommits.h"
#include "YolFileBrowser/store/CLabelSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// Checks a label store from two sides: through a CBrowserSetting that is saved from or loaded
// into, and through the sqlite3 tool, which sees the file as another process would. The fixture
// gives each test a new temporary root, and OpenStore makes the store on a folder below it. Label
// and LabelsOf turn a settings object into plain values, so that whole sets can be compared before
// and after a load. The tests then go through damage, deletion, file modes and refused writes,
// where the state of the file matters as much as the returned HRESULT.
struct Label {
  COLORREF color;
  std::wstring title;
  friend bool operator==(const Label&, const Label&) = default;
};
using Labels = std::array<Label, CBrowserSetting::kLabelCount>;

class LabelSettingTest : public testing::Test {
 protected:
  // Two objects from here start with the same defaults, so a second one shows what a load really
  // brought back.
  static std::unique_ptr<CBrowserSetting> NewSettings() {
    return std::make_unique<CBrowserSetting>(nullptr, nullptr, nullptr, [] { return MonitorList{}; });
  }

  // Indexes run from 0 to kLabelCount - 1, while the LabelId column counts from 1.
  static Labels LabelsOf(const CBrowserSetting& settings) {
    Labels labels;
    for (INT i = 0; i < CBrowserSetting::kLabelCount; ++i)
      labels[static_cast<std::size_t>(i)] = {settings.GetLabelColor(i), settings.GetLabelTitle(i)};
    return labels;
  }

  // Opens a store on the data folder, which does not exist yet.
  std::unique_ptr<CLabelSetting> OpenStore() {
    // The store logs into log_, where a test can look for a message. The check after it is an
    // EXPECT because ASSERT macros cannot be used in a function that returns a value.
    auto store = std::make_unique<CLabelSetting>(log_.Get());
    EXPECT_EQ(store->Open(platform::Utf8ToWide(folder_.string()).c_str()), S_OK);
    return store;
  }

  // Runs in a process of its own, so it sees only what the store has committed. The tool ends each
  // row with a newline, which is why the expected texts end in one.
  std::string Query(const std::string& sql) const {
    const ProgramResult result = RunProgram({"sqlite3", file_.string(), sql});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
  }

  // The order of these members matters: folder_ is built from root_ and file_ from folder_, and
  // members are initialised as declared.
  TemporaryFolder root_;
  std::filesystem::path folder_ = root_.Path() / "Zarvo" / "Vyra Browser";
  std::filesystem::path file_ = folder_ / "Label.sqlite3";
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  std::unique_ptr<CBrowserSetting> settings_ = NewSettings();
};

TEST_F(LabelSettingTest, ANewFileLoadsNothingAndIsUtf16) {
  // Taken before the load, which writes into the same object. An empty table must leave every
  // label as it was.
  const Labels defaults = LabelsOf(*settings_);
  auto store = OpenStore();
  EXPECT_EQ(store->LoadLabelInfo(*settings_), S_OK);
  EXPECT_EQ(LabelsOf(*settings_), defaults);
  // SQLite fixes the encoding of a database when its first content is written, so the store has to
  // choose it before it makes the table.
  EXPECT_EQ(Query("PRAGMA encoding;"), "UTF-16le\n");
  EXPECT_EQ(Query("SELECT count(*) FROM t_label;"), "0\n");
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(LabelSettingTest, SavedLabelsLoadIntoOtherSettingsAndTwoSavesKeepFiveRows) {
  auto store = OpenStore();
  // The samples hold edge cases: colour 0, a colour with all 32 bits set that a signed 32-bit
  // integer cannot hold, an empty title that must not come back as a default, and characters
  // outside ASCII.
  const Labels saved{{{0x000001, L"Eins"},
                      {0x00FF00, L"Zwei \u30E9\u30D9\u30EB"},
                      {0xFFFFFFFF, L""},
                      {0x123456, L"Vier"},
                      {0x0, L"F\u00FCnf"}}};
  for (INT i = 0; i < CBrowserSetting::kLabelCount; ++i) {
    settings_->SetLabelColor(i, saved[static_cast<std::size_t>(i)].color);
    settings_->SetLabelTitle(i, saved[static_cast<std::size_t>(i)].title.c_str());
  }
  EXPECT_EQ(store->SaveLabelInfo(*settings_), S_OK);
  // The second save meets the rows of the first and must replace them, or the list of ids below
  // would not stay at five.
  EXPECT_EQ(store->SaveLabelInfo(*settings_), S_OK);
  EXPECT_EQ(Query("SELECT group_concat(LabelId) FROM t_label;"), "1,2,3,4,5\n");

  const auto other = NewSettings();
  EXPECT_EQ(store->LoadLabelInfo(*other), S_OK);
  EXPECT_EQ(LabelsOf(*other), saved);
}

TEST_F(LabelSettingTest, EachRowFillsTheLabelOfItsIdAndOtherIdsAreIgnored) {
  // The returned store is a temporary that closes at the end of this statement. It is opened only
  // to have the table made for the rows planted next.
  OpenStore();
  // Ids 0 and 6 lie just outside 1 to 5. 4294967299 is 2^32 + 3: cut to 32 bits it would become 3
  // and put 'wide' into the third label.
  Query(
      "INSERT INTO t_label VALUES (0, 10, 'zero'), (1, 11, 'one'), (2, 12, 'two'), (4, 14, 'four'), (6, 16, 'six'), "
      "(-1, 9, 'minus'), (4294967299, 13, 'wide');");
  const Labels defaults = LabelsOf(*settings_);
  auto store = OpenStore();
  EXPECT_EQ(store->LoadLabelInfo(*settings_), S_OK);
  Labels expected = defaults;
  // Id 1 goes to index 0 and id 4 to index 3. Indexes 2 and 4 had no usable row and keep their
  // defaults.
  expected[0] = {11, L"one"};
  expected[1] = {12, L"two"};
  expected[3] = {14, L"four"};
  EXPECT_EQ(LabelsOf(*settings_), expected);
}

// A file written over (a torn write, a tool that wrote into it) is kept
// aside as it was, and the labels are saved into a new one.
TEST_F(LabelSettingTest, ADamagedFileIsKeptAsideAndLabelsAreSavedIntoANewOne) {
  std::filesystem::create_directories(folder_);
  const std::string damaged(4096, 'x');
  // The temporary stream is flushed and closed at the end of the statement, so all 4096 bytes are
  // on disk before the store opens. They lack the SQLite header and cannot pass for a database.
  std::ofstream(file_, std::ios::binary) << damaged;
  auto store = OpenStore();
  const std::filesystem::path aside = platform::PathFromWide(store->FileSetAside());
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(aside.parent_path(), folder_);
  std::ifstream kept(aside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);

  settings_->SetLabelTitle(2, L"M\u00FCller \u5C71\u7530");
  EXPECT_EQ(store->SaveLabelInfo(*settings_), S_OK);
  EXPECT_EQ(Query("PRAGMA quick_check;"), "ok\n");
  const auto other = NewSettings();
  // A second store on the same file while the first is still open, so the labels are read from
  // disk and not from the first store's memory.
  EXPECT_EQ(OpenStore()->LoadLabelInfo(*other), S_OK);
  EXPECT_EQ(std::wstring(other->GetLabelTitle(2)), L"M\u00FCller \u5C71\u7530");
  EXPECT_TRUE(OpenStore()->FileSetAside().empty()) << "a sound file is opened as it is";
}

TEST_F(LabelSettingTest, AFileDeletedWhileOpenClosesTheStoreForGood) {
  auto store = OpenStore();
  // POSIX lets an open file lose its name. Writes would then go to a file nobody can open again,
  // so save and load must both fail.
  ASSERT_TRUE(std::filesystem::remove(file_));
  EXPECT_EQ(store->SaveLabelInfo(*settings_), E_FAIL);
  EXPECT_EQ(store->LoadLabelInfo(*settings_), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(file_));
  // Closing must not bring the file back either.
  store.reset();
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(LabelSettingTest, TheOpenFileIsTheOwnersAloneAndALinkKeepsItsTargetsMode) {
  // With 022 a newly made file would normally get 0644, so the 0600 below shows that the store
  // narrows the mode itself. The umask belongs to the whole process and is put back afterwards.
  const mode_t umaskBefore = umask(022);
  {
    auto store = OpenStore();
    struct stat status {};
    ASSERT_EQ(stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "private before any close";
  }
  umask(umaskBefore);

  const std::filesystem::path target = folder_ / "shared.sqlite3";
  std::filesystem::rename(file_, target);
  ASSERT_EQ(chmod(target.c_str(), 0644), 0);
  std::filesystem::create_symlink(target, file_);
  // Opens and closes at once, so neither step may change the target's mode or replace the link by
  // a plain file.
  OpenStore().reset();
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u) << "the link's target is not the store's to change";
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
}

TEST_F(LabelSettingTest, TheClosedFileIsTheOwnersAlone) {
  auto store = OpenStore();
  // Widened while the store is open, so the 0600 found at the end can only come from closing.
  ASSERT_EQ(chmod(file_.c_str(), 0666), 0);
  store.reset();
  struct stat status {};
  ASSERT_EQ(stat(file_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LabelSettingTest, ATableDroppedBehindTheStoreLoadsNothingAndFailsSave) {
  auto store = OpenStore();
  Query("DROP TABLE t_label;");
  const Labels defaults = LabelsOf(*settings_);
  // A failed read is logged but still gives S_OK with the labels untouched, whereas the save below
  // reports E_FAIL.
  EXPECT_EQ(store->LoadLabelInfo(*settings_), S_OK);
  EXPECT_EQ(LabelsOf(*settings_), defaults);
  EXPECT_EQ(
      log_->Count(RecordingLogWriter::Level::Error, L"SQL exec error : 1 (select from t_label in LoadLabelInfoImpl)"),
      1);
  EXPECT_EQ(store->SaveLabelInfo(*settings_), E_FAIL);
  // The failed save did not make the table again: the schema is still empty.
  EXPECT_EQ(Query("SELECT count(*) FROM sqlite_schema;"), "0\n");
}

// Labels the store did not keep must not be reported as saved: the options
// dialog would show titles that are gone at the next start.
TEST_F(LabelSettingTest, ASaveThatWasNotKeptFailsAndKeepsTheEarlierLabels) {
  // Called ahead of every OpenStore in this test, as it is meant for connections made later.
  RefusedCommits::InstallOnNewConnections();
  for (const bool refuseCommit : {false, true}) {
    SCOPED_TRACE(refuseCommit ? "COMMIT failed" : "the third row was refused");
    // Also removes the trigger that the first pass left in the database, which would otherwise
    // refuse the save that the second pass starts with.
    std::filesystem::remove_all(folder_);
    auto store = OpenStore();
    settings_->SetLabelTitle(2, L"Befund");
    ASSERT_EQ(store->SaveLabelInfo(*settings_), S_OK);
    const std::string before = Query("SELECT LabelId, Title FROM t_label ORDER BY LabelId;");
    // Changes all five titles, so even one row that slipped through would differ from the earlier
    // listing.
    for (INT i = 0; i < CBrowserSetting::kLabelCount; ++i) settings_->SetLabelTitle(i, L"M\u00fcller \u5c71\u7530");
    if (refuseCommit) {
      RefusedCommits refused;
      EXPECT_EQ(store->SaveLabelInfo(*settings_), E_FAIL);
    } else {
      // RAISE(ABORT) undoes only the statement that hit it and leaves the transaction open. Rows
      // written before the third are undone only if the store rolls back.
      Query(
          "CREATE TRIGGER refuse BEFORE INSERT ON t_label WHEN NEW.LabelId = 3 BEGIN SELECT RAISE(ABORT, 'full'); "
          "END;");
      EXPECT_EQ(store->SaveLabelInfo(*settings_), E_FAIL);
    }
    EXPECT_EQ(Query("SELECT LabelId, Title FROM t_label ORDER BY LabelId;"), before);
  }
}

TEST_F(LabelSettingTest, AFolderThatCannotBeMadeFailsOpen) {
  // A file where a parent folder should be.
  const std::filesystem::path blocker = root_.File("blocker");
  // A plain file in the path stops the folder from being made even for root, which a folder
  // without write permission would not.
  ASSERT_EQ(RunProgram({"touch", blocker.string()}).exitCode, 0);
  CLabelSetting store(log_.Get());
  EXPECT_EQ(store.Open(platform::Utf8ToWide((blocker / "Data").string()).c_str()), E_FAIL);
  EXPECT_EQ(store.LoadLabelInfo(*settings_), E_FAIL);
}

}  // namespace
