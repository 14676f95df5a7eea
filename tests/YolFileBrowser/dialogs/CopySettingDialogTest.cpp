/*
 * Runs the copy dialog against real files in a temporary folder and compares the new tree, the
 * progress values and the log with what the old tree held. Each test lays out the two trees, fills
 * the path pairs of a fake previous version and then calls Run, which builds the dialog over that
 * fake and drives it to its end. The pairs have to be in place before Run, because the dialog gets
 * the fake in its constructor. The last fixture repeats the copy with a share as the source and
 * skips itself where no test server can be had.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <fstream>
#include <memory>
#include <optional>

#include "ScopedVariable.h"
#include "YolFileBrowser/dialogs/CDlgCopySetting.h"
#include "platform/com/ComObject.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/SambaServer.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"
#include "support/WholeFile.h"

namespace fs = std::filesystem;

namespace {

class PreviousVersion final : public platform::ComObject<IYolProductPreviousVersionBrowserSetting> {
 public:
  std::vector<COPY_PATH_PAIR> folders;
  std::vector<COPY_PATH_PAIR> files;
  // Pairs the identity cannot supply.
  INT failingFolder = -1;

  const wchar_t* GetPreviousVersionFolder() noexcept override { return L"/old"; }
  BOOL HasPreviousVersion() noexcept override { return TRUE; }
  INT GetFolderCount() noexcept override { return static_cast<INT>(folders.size()); }
  HRESULT GetFolderPair(INT index, wchar_t* oldPath, DWORD oldSize, wchar_t* newPath, DWORD newSize) noexcept override {
    // Checked before the lookup, so a failing index needs no usable pair behind it; the default -1
    // matches no index from 0 up.
    if (index == failingFolder) return E_INVALIDARG;
    // at() throws on a bad index, and in a noexcept method that ends the process rather than the
    // one test.
    return Fill(folders.at(static_cast<std::size_t>(index)), oldPath, oldSize, newPath, newSize);
  }
  INT GetFileCount() noexcept override { return static_cast<INT>(files.size()); }
  HRESULT GetFilePair(INT index, wchar_t* oldPath, DWORD oldSize, wchar_t* newPath, DWORD newSize) noexcept override {
    return Fill(files.at(static_cast<std::size_t>(index)), oldPath, oldSize, newPath, newSize);
  }

 private:
  static HRESULT Fill(const COPY_PATH_PAIR& pair, wchar_t* oldPath, DWORD oldSize, wchar_t* newPath, DWORD newSize) {
    // The >= keeps room for the terminator: a path of 259 characters fits a buffer of 260, one of
    // 260 does not. Without the check wcscpy would write past the buffer.
    if (pair.source.size() >= oldSize || pair.destination.size() >= newSize) return E_INVALIDARG;
    std::wcscpy(oldPath, pair.source.c_str());
    std::wcscpy(newPath, pair.destination.c_str());
    return S_OK;
  }
};

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class CopySettingDialog : public testing::Test {
 protected:
  CopySettingDialog() { services_->modal = &runner_; }

  // Runs the dialog to its end; the bar's last value.
  int Run() {
    CDlgCopySetting dialog(log_.Get(), previous_.Get());
    QProgressBar* bar = dialog.findChild<QProgressBar*>("1211");
    QObject::connect(bar, &QProgressBar::valueChanged, [this](int value) {
      // Zero is dropped, so shown_ holds the steps forward and stays empty when nothing was
      // copied.
      if (value > 0) shown_.push_back(value);
    });
    dialog.DoModal();
    return bar->value();
  }

  TemporaryFolder data_;
  // Members are built in this order, and both roots need data_ to exist already.
  fs::path old_ = data_.Path() / "old";
  fs::path new_ = data_.Path() / "new";
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<PreviousVersion> previous_{new PreviousVersion()};
  std::vector<int> shown_;
  ScriptedModalRunner runner_{std::chrono::seconds(60)};
  ScopedServices services_;
};

}  // namespace

TEST_F(CopySettingDialog, CopiesFoldersAndFilesWithoutOverwritingAndEndsAtAHundred) {
  Write(old_ / "settings/a.xml", "old a");
  Write(old_ / "settings/labels/b.xml", "old b");
  Write(old_ / "settings/labels/deeper/c.xml", "old c");
  fs::create_directories(old_ / "settings/empty/inner");
  Write(old_ / "browser.xml", "old browser");
  Write(old_ / "player.xml", "old player");
  Write(new_ / "settings/labels/b.xml", "new b");
  Write(new_ / "player.xml", "new player");
  // The second pair has index 1, the one made to fail below, so its folder must never appear.
  previous_->folders = {{Wide(old_ / "settings"), Wide(new_ / "settings")}, {L"/skipped", L"/skipped"}};
  previous_->failingFolder = 1;
  previous_->files = {{Wide(old_ / "browser.xml"), Wide(new_ / "browser.xml")},
                      {Wide(old_ / "player.xml"), Wide(new_ / "player.xml")}};

  EXPECT_EQ(Run(), 100);
  // Five files make steps of 100 / 5 = 20. The two that already exist at the target advance the
  // bar as well.
  EXPECT_EQ(shown_, (std::vector<int>{20, 40, 60, 80, 100})) << "three files in folders and two file pairs";
  EXPECT_EQ(ReadWholeFile(new_ / "settings/a.xml"), "old a");
  EXPECT_EQ(ReadWholeFile(new_ / "settings/labels/b.xml"), "new b") << "never overwritten";
  EXPECT_EQ(ReadWholeFile(new_ / "settings/labels/deeper/c.xml"), "old c");
  EXPECT_TRUE(fs::is_directory(new_ / "settings/empty/inner")) << "empty folders are made too";
  EXPECT_EQ(ReadWholeFile(new_ / "browser.xml"), "old browser");
  EXPECT_EQ(ReadWholeFile(new_ / "player.xml"), "new player");
  EXPECT_FALSE(fs::exists("/skipped"));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"total file num : 3"), 1);
  // One for labels/b.xml and one for player.xml, the two targets that were there before.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"file copy failed"), 2);
}

TEST_F(CopySettingDialog, AFolderThatCannotBeListedLosesOnlyItself) {
  // Names of 200 characters stay within the usual limit of 255 for one name, while the whole path
  // grows past 1100.
  fs::path deep = old_ / "settings/deep";
  while (deep.string().size() < 1100) deep /= std::string(200, 'd');
  Write(deep / "lost.xml", "lost");
  // Twenty siblings, because a directory is listed in no fixed order: some are likely to come
  // after the deep folder, and a copy that stopped there would lose them.
  for (int i = 0; i < 20; ++i) Write(old_ / "settings" / ("f" + std::to_string(i) + ".xml"), "kept");
  Write(old_ / "settings/deep/near.xml", "kept");
  previous_->folders = {{Wide(old_ / "settings"), Wide(new_ / "settings")}};

  EXPECT_EQ(Run(), 100);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(ReadWholeFile(new_ / "settings" / ("f" + std::to_string(i) + ".xml")), "kept") << i;
  EXPECT_EQ(ReadWholeFile(new_ / "settings/deep/near.xml"), "kept");
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"folder cannot be listed"), 2) << "counted, then copied";
}

TEST_F(CopySettingDialog, NothingToCopyClosesAtOnce) {
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"copy finished"), 1);
}

TEST_F(CopySettingDialog, ShowsItsWaitingText) {
  ScriptedModalRunner pictured(std::chrono::seconds(60), [](QDialog& dialog) { SaveScreenshot(dialog); });
  services_->modal = &pictured;
  Write(old_ / "browser.xml", "old browser");
  previous_->files = {{Wide(old_ / "browser.xml"), Wide(new_ / "browser.xml")}};
  EXPECT_EQ(Run(), 100);
}

namespace {

// The previous version's settings on a share that is not mounted, reached
// through the session the browser holds for it.
class CopySettingFromShare : public CopySettingDialog {
 protected:
  // GTEST_SKIP returns from here, yet TearDown still runs, so it must cope with a server_ that was
  // never created.
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    port_.emplace("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()));
    // Sessions opened earlier may point at another port, so they go before the first connection to
    // this server.
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  }
  void TearDown() override {
    smb_sessions::CloseAll();
    server_.reset();
  }

  std::unique_ptr<SambaServer> server_;
  // Optional because the port is known only after the server has started.
  std::optional<ScopedVariable> port_;
};

}  // namespace

TEST_F(CopySettingFromShare, FoldersAndFilesComeFromTheShareWithoutOverwriting) {
  const fs::path shared = server_->WritableFolder();
  Write(shared / "Einstellungen 設定/a.xml", "old a");
  Write(shared / "Einstellungen 設定/labels/b.xml", "old b");
  Write(new_ / "settings/labels/b.xml", "new b");
  previous_->folders = {{L"//127.0.0.1/writable/Einstellungen 設定", Wide(new_ / "settings")}};
  EXPECT_EQ(Run(), 100);
  EXPECT_EQ(ReadWholeFile(new_ / "settings/a.xml"), "old a");
  EXPECT_EQ(ReadWholeFile(new_ / "settings/labels/b.xml"), "new b") << "never overwritten";
  // b.xml is counted although its target exists and is kept.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"total file num : 2"), 1);
}
