/*
 * Deletes clip files from a temporary tree and checks what stays on disk, in the log and in the
 * deletion's own account. The first fixture drives the deletion directly: Delete hands over the
 * clips with their search folders, then runs it and collects the progress reports. The second goes
 * through the dialog, which gets clips and a store and so depends on the preset that its
 * constructor puts there. In both, a file may go only if it lies inside a search folder, and
 * whatever stays is counted and charged to its clip.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <fstream>

#include "ClipDoubles.h"
#include "StubCatalogStore.h"
#include "YolFileBrowser/dialogs/CDlgDeleteFile.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBox.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

using Level = RecordingLogWriter::Level;

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

// A tree with a search folder "Presets/Knee" beside a folder outside every preset.
class ClipDeletion : public testing::Test {
 protected:
  ClipDeletion() {
    fs::create_directories(search_ / "2026" / "day1");
    fs::create_directories(outside_);
  }

  fs::path Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "movie";
    return file;
  }

  // The preset name ties the clip to the store of the dialog tests, where Knee carries the search
  // folder; the direct tests pass their folders by hand.
  platform::ComPtr<IYolClipInfo> Clip(const std::wstring& title, std::vector<fs::path> files) {
    ClipDoubleSpec spec;
    spec.record.title = title;
    spec.record.presets = {L"Knee"};
    for (const fs::path& file : files) spec.copyPaths.push_back(Wide(file));
    return MakeClipDouble(spec);
  }

  // Runs the deletion; the progress reports it gave.
  std::vector<std::pair<std::wstring, int>> Delete(ClipFileDeletion& deletion, const std::vector<IYolClipInfo*>& clips,
                                                   const std::vector<std::wstring>& searchFolders) {
    // All clips are added before the run, so that a file listed by two of them is known as one and
    // the percentages count distinct files.
    for (IYolClipInfo* clip : clips) deletion.AddClip(*clip, searchFolders);
    std::vector<std::pair<std::wstring, int>> reports;
    deletion.Run([&](const std::wstring& file, int percent) { reports.emplace_back(file, percent); });
    return reports;
  }

  TemporaryFolder temporary_;
  fs::path search_ = temporary_.Path() / "Presets" / "Knee";
  fs::path outside_ = temporary_.Path() / "Elsewhere";
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(ClipDeletion, ASharedFileGoesOnceAndAMissingOneAdvancesSilently) {
  const fs::path shared = Touch(search_ / "2026" / "day1" / "shared.mp4");
  const fs::path own = Touch(search_ / "2026" / "day1" / "own.mp4");
  const fs::path missing = search_ / "2026" / "day1" / "gone.mp4";
  auto first = Clip(L"First", {shared, own});
  auto second = Clip(L"Second", {missing, shared});
  ClipFileDeletion deletion(log_.Get());
  const auto reports = Delete(deletion, {first.Get(), second.Get()}, {Wide(search_)});

  // Four listed paths are three distinct files, so the steps are 100 / 3 = 33, 200 / 3 = 66 and
  // 100. The reports follow the order of the paths, gone, own, shared, and not the order in which
  // the clips list them.
  EXPECT_EQ(reports,
            (std::vector<std::pair<std::wstring, int>>{{Wide(missing), 33}, {Wide(own), 66}, {Wide(shared), 100}}));
  EXPECT_FALSE(fs::exists(shared));
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(log_->Count(Level::Info, L"file delete succeeded : " + Wide(shared)), 1);
  EXPECT_FALSE(log_->Mentions(L"gone.mp4")) << "a missing file leaves no log line";
  EXPECT_EQ(deletion.FilesLeft(), 0);
  EXPECT_TRUE(deletion.ClipsWithFilesLeft().empty());
  EXPECT_EQ(log_->Count(Level::Info, L"delete clip : Second"), 1);
}

TEST_F(ClipDeletion, TheSearchFolderStaysAndEmptiedSubFoldersGoDeepestFirst) {
  // The stored folder may end in a slash or not. Were the two spellings compared as plain text,
  // the slash could make the search folder look like another one and cost it its protection.
  for (const std::wstring& stored : {Wide(search_), Wide(search_) + L"/"}) {
    SCOPED_TRACE(platform::WideToUtf8(stored));
    const fs::path top = Touch(search_ / "top.mp4");
    const fs::path middle = Touch(search_ / "2026" / "middle.mp4");
    const fs::path deep = Touch(search_ / "2026" / "day1" / "deep.mp4");
    auto clip = Clip(L"Knee", {top, middle, deep});
    ClipFileDeletion deletion(log_.Get());
    Delete(deletion, {clip.Get()}, {stored});

    EXPECT_FALSE(fs::exists(search_ / "2026" / "day1"));
    EXPECT_FALSE(fs::exists(search_ / "2026")) << "the parent goes after its emptied sub-folder";
    ASSERT_TRUE(fs::is_directory(search_)) << "the search folder stays although it is empty now";
    EXPECT_TRUE(fs::is_empty(search_));
  }
}

TEST_F(ClipDeletion, AFolderStillHoldingFilesStays) {
  const fs::path deleted = Touch(search_ / "2026" / "day1" / "clip.mp4");
  // No clip lists this file, so it must survive, and it keeps day1 from being removed.
  const fs::path other = Touch(search_ / "2026" / "day1" / "notes.txt");
  auto clip = Clip(L"Knee", {deleted});
  ClipFileDeletion deletion(log_.Get());
  Delete(deletion, {clip.Get()}, {Wide(search_)});
  EXPECT_FALSE(fs::exists(deleted));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(deletion.FilesLeft(), 0) << "files the clip does not list are not its files";
}

TEST_F(ClipDeletion, PathsOutsideTheSearchFoldersAreRefusedAndReported) {
  const fs::path inside = Touch(search_ / "2026" / "day1" / "clip.mp4");
  const fs::path foreign = Touch(outside_ / "secret.doc");
  // Starts with the search folder as text but climbs out of it: past 2026, Knee and Presets, then
  // down into Elsewhere to the foreign file.
  const fs::path climbing = search_ / "2026" / ".." / ".." / ".." / "Elsewhere" / "secret.doc";
  // Needs a file system that tells case apart; otherwise KNEE and Knee would be the same folder.
  const fs::path caseTwin = Touch(temporary_.Path() / "Presets" / "KNEE" / "twin.mp4");
  // The link lies inside the search folder and leads outside, so a check of the path's text alone
  // would let the file through.
  fs::create_directory_symlink(outside_, search_ / "link");
  const fs::path throughLink = search_ / "link" / "secret.doc";
  auto good = Clip(L"Good", {inside});
  // Besides the four files the clip names the search folder itself and its parent, so folders too
  // must be turned down when listed as files.
  auto hostile = Clip(L"Hostile", {foreign, climbing, caseTwin, throughLink, search_, search_ / ".."});
  ClipFileDeletion deletion(log_.Get());
  Delete(deletion, {good.Get(), hostile.Get()}, {Wide(search_)});

  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(caseTwin)) << "a folder differing in case is another folder";
  EXPECT_TRUE(fs::is_directory(search_));
  EXPECT_TRUE(fs::is_directory(temporary_.Path() / "Presets"));
  // Each refused path counts, even though three of the six lead to the same secret.doc.
  EXPECT_EQ(deletion.FilesLeft(), 6);
  EXPECT_EQ(deletion.ClipsWithFilesLeft(), (std::vector<IYolClipInfo*>{hostile.Get()}));
  EXPECT_GE(log_->Count(Level::Error, L"file delete refused (outside the search folders) : " + Wide(foreign)), 1);
}

TEST_F(ClipDeletion, WithoutASearchFolderNothingIsDeleted) {
  const fs::path file = Touch(search_ / "clip.mp4");
  auto clip = Clip(L"Orphan", {file});
  ClipFileDeletion deletion(log_.Get());
  // An empty list permits nothing; it does not mean that no limit applies.
  Delete(deletion, {clip.Get()}, {});
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(deletion.FilesLeft(), 1);
}

class DeleteDialog : public ClipDeletion {
 protected:
  DeleteDialog() {
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    platform::ComPtr<IYolWatchFolderSetting> setting;
    // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor cannot
    // be left that way.
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetFolderPath(Wide(search_).c_str()), S_OK);
    platform::ComPtr<IYolCatalogInfo> preset;
    // The chain the dialog depends on: the store finds the preset by name, the preset holds the
    // setting and the setting holds the folder. The name must equal the one Clip gives its clips.
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), L"Knee", 0, nullptr, store_.Get()), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
    store_->presets[L"Knee"] = preset;
  }

  ScriptedMessageBoxes boxes_;
  ScriptedModalRunner runner_{std::chrono::milliseconds(30000), [](QDialog& dialog) { SaveScreenshot(dialog); }};
  ScopedServices services_;
  platform::ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
};

TEST_F(DeleteDialog, EndsWithTheDeletedMessageWhenEveryFileWent) {
  const fs::path file = Touch(search_ / "2026" / "clip.mp4");
  auto clip = Clip(L"Knee", {file});
  std::vector<IYolClipInfo*> clips{clip.Get()};
  CDlgDeleteFile dialog(log_.Get(), &clips, store_.Get());
  // The answer is queued ahead, because ShowResult asks for it at once; DoModal alone opens no
  // message box.
  boxes_.Answer(IDOK);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(dialog.isVisible()) << "the progress window closes before the message";
  EXPECT_TRUE(boxes_.Requests().empty());
  dialog.ShowResult(nullptr);
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The clip has been deleted");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(dialog.findChild<QProgressBar*>(QStringLiteral("1211"))->value(), 100);
}

TEST_F(DeleteDialog, SaysHowManyFilesStayedAndWhichClipsKeptThem) {
  const fs::path inside = Touch(search_ / "clip.mp4");
  const fs::path foreign = Touch(outside_ / "clip.mp4");
  auto good = Clip(L"Good", {inside});
  auto hostile = Clip(L"Hostile", {foreign});
  std::vector<IYolClipInfo*> clips{good.Get(), hostile.Get()};
  CDlgDeleteFile dialog(log_.Get(), &clips, store_.Get());
  boxes_.Answer(IDOK);
  dialog.DoModal();
  dialog.ShowResult(nullptr);
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(foreign));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  // Counts the files that stayed, here the foreign one, and not the two that were listed.
  EXPECT_EQ(boxes_.Requests()[0].text, L"1 file(s) of the clips could not be deleted");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONERROR);
  EXPECT_EQ(dialog.ClipsWithFilesLeft(), (std::vector<IYolClipInfo*>{hostile.Get()}));
}

TEST_F(DeleteDialog, EscapeAndEnterDoNotStopTheDeletion) {
  const fs::path file = Touch(search_ / "clip.mp4");
  auto clip = Clip(L"Knee", {file});
  std::vector<IYolClipInfo*> clips{clip.Get()};
  CDlgDeleteFile dialog(log_.Get(), &clips, store_.Get());
  bool stayedOpen = false;
  // Called while the dialog is open, so the keys reach a running dialog and visibility is read
  // before it closes.
  ScriptedModalRunner runner(std::chrono::milliseconds(30000), [&](QDialog& running) {
    QTest::keyClick(&running, Qt::Key_Escape);
    QTest::keyClick(&running, Qt::Key_Return);
    stayedOpen = running.isVisible();
  });
  services_->modal = &runner;
  boxes_.Answer(IDOK);
  dialog.DoModal();
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(boxes_.Requests().empty());
}

}  // namespace
