// The content window's clip commands over a real preset store: delete in a
// preset and in the library, keeping the clips whose files stayed; opening
// clip folders once each; the DVD-video exporter found by its descriptor
// and run on copies; rename through the importer; re-analysis.

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>

#include "ClipCommandsFixture.h"
#include "YolExporterManager.h"
#include "YolFileBrowser/contentwnd/ClipCommandSteps.h"
#include "YolFileBrowser/contentwnd/ContentWndMessages.h"
#include "YolFileBrowser/views/CClipThumbIconBaseView.h"

namespace fs = std::filesystem;
using platform::ComPtr;
using platform::QueryAs;

namespace {

class ClipCommands : public ClipCommandsFixture {};

// Clip 1 has its only file in the preset's folder; clip 2 also has one outside it. Deleting both
// removes a.mp4 but leaves b-extra.mp4, so sum 1 leaves the cache and sums 2 and 3 stay. Only clip
// 1 is reported to the importer.
TEST_F(ClipCommands, DeleteKeepsInThePresetTheClipsWhoseFilesStayed) {
  const fs::path folder = data_.Path() / "ward";
  const fs::path outside = data_.Path() / "outside";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}},
                          {2, folder / "b.hdx", {folder / "b.mp4", outside / "b-extra.mp4"}},
                          {3, folder / "c.hdx", {folder / "c.mp4"}}});
  MakeWindow();
  Select(ward.Get(), 3);
  SelectClips({1, 2});
  // The answer has to be queued first, because the question is asked while Send is still running.
  boxes_.Answer(IDYES);
  EXPECT_EQ(Send(WM_CLIP_DELETE), 0);
  EXPECT_EQ(boxes_.Requests().front().text, L"The deleted clips will also be deleted from the disc. Are you sure?");
  EXPECT_EQ(boxes_.Requests().front().style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  EXPECT_FALSE(fs::exists(folder / "a.mp4"));
  EXPECT_TRUE(fs::exists(outside / "b-extra.mp4")) << "outside every search folder";
  EXPECT_EQ(Cached(ward.Get()), (std::vector<LONG>{2, 3})) << "clip 2 still has a file, so it stays listed";
  EXPECT_EQ(importer_->removed, std::vector<LONG>{1});
}

// When the user is told that the clips were deleted, the progress window
// is gone and the list no longer shows them.
TEST_F(ClipCommands, TheDeletedMessageComesAfterTheProgressWindowAndTheRowsAreGone) {
  const fs::path folder = data_.Path() / "ward";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}}, {2, folder / "b.hdx", {folder / "b.mp4"}}});
  MakeWindow();
  Select(ward.Get(), 2);
  SelectClips({1});
  // Starts as true so that the test fails if the message never comes.
  bool progressShown = true;
  std::vector<LONG> listed;
  boxes_.onBox = [&](const platform::ui::MessageBoxRequest& request) {
    // The first box is the question; only the second is inspected. The list and the windows have
    // to be read in here, while the message is up, because after Send they would show the final
    // state whatever the order was.
    if (request.text != L"The clip has been deleted") return;
    progressShown = false;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == QStringLiteral("643") && window->isVisible()) progressShown = true;
    for (const auto& clip : *content_->GetClipDoc()->clips) listed.push_back(clip->GetCheckSum());
  };
  boxes_.Answer(IDYES);
  boxes_.Answer(IDOK);
  Send(WM_CLIP_DELETE);
  ASSERT_EQ(boxes_.Requests().size(), 2u);
  EXPECT_EQ(boxes_.Requests().back().text, L"The clip has been deleted");
  EXPECT_FALSE(progressShown);
  EXPECT_EQ(listed, std::vector<LONG>{2});
}

TEST_F(ClipCommands, NoToTheQuestionDeletesNothing) {
  const fs::path folder = data_.Path() / "ward";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}}});
  MakeWindow();
  Select(ward.Get(), 1);
  SelectClips({1});
  boxes_.Answer(IDNO);
  Send(WM_CLIP_DELETE);
  EXPECT_TRUE(fs::exists(folder / "a.mp4"));
  EXPECT_EQ(Cached(ward.Get()), std::vector<LONG>{1});
  EXPECT_TRUE(importer_->removed.empty());
  // With nothing selected the command returns 1 and asks nothing: the one request counted below is
  // the question answered with No.
  SelectClips({});
  EXPECT_EQ(Send(WM_CLIP_DELETE), 1) << "nothing selected";
  EXPECT_EQ(boxes_.Requests().size(), 1u);
}

// The library shows the clips of both presets, so three rows are awaited. Deleting sums 1 and 2
// there takes one clip from each list: Knee goes from 1 and 3 to 3, and Hip from 2 to nothing.
TEST_F(ClipCommands, DeleteInTheLibraryLeavesEveryPresetThatListedTheClips) {
  const fs::path knee = data_.Path() / "knee";
  const fs::path hip = data_.Path() / "hip";
  const auto kneePreset = AddPreset(L"Knee", knee);
  const auto hipPreset = AddPreset(L"Hip", hip);
  CacheClips(kneePreset.Get(), {{1, knee / "a.hdx", {knee / "a.mp4"}}, {3, knee / "c.hdx", {knee / "c.mp4"}}});
  CacheClips(hipPreset.Get(), {{2, hip / "b.hdx", {hip / "b.mp4"}}});
  ComPtr<IYolCatalogInfo> library;
  ASSERT_EQ(store_->GetLibraryCatalogInfo(library.ReleaseAndGetAddressOf()), S_OK);
  MakeWindow();
  Select(library.Get(), 3);
  SelectClips({1, 2});
  boxes_.Answer(IDYES);
  Send(WM_CLIP_DELETE);
  EXPECT_EQ(Cached(kneePreset.Get()), std::vector<LONG>{3});
  EXPECT_TRUE(Cached(hipPreset.Get()).empty());
  std::vector<LONG> removed = importer_->removed;
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<LONG>{1, 2}));
}

TEST_F(ClipCommands, DeleteInTheLibraryLeavesTheListsOfUnreachablePresetsAlone) {
  const fs::path knee = data_.Path() / "knee";
  // The invalid top-level domain is reserved and never resolves, so this share cannot be reached.
  const fs::path share = "//nas.invalid/share/hip";
  const auto kneePreset = AddPreset(L"Knee", knee);
  const auto hipPreset = AddPreset(L"Hip", share);
  CacheClips(kneePreset.Get(), {{1, knee / "a.hdx", {knee / "a.mp4"}}});
  // The file list is empty because CacheClips would otherwise try to create the file on the share.
  CacheClips(hipPreset.Get(), {{2, share / "b.hdx", {}}});
  ComPtr<IYolCatalogInfo> library;
  ASSERT_EQ(store_->GetLibraryCatalogInfo(library.ReleaseAndGetAddressOf()), S_OK);
  MakeWindow();
  Select(library.Get(), 2);
  // Makes sure that the window already counts Hip as unreachable; without that, a kept list at the
  // end would prove nothing about offline folders.
  ASSERT_EQ(content_->UnreachablePresets(), std::vector<GUID>{*hipPreset->GetCatalogGuid()});
  SelectClips({1, 2});
  boxes_.Answer(IDYES);
  Send(WM_CLIP_DELETE);
  EXPECT_TRUE(Cached(kneePreset.Get()).empty());
  EXPECT_EQ(Cached(hipPreset.Get()), std::vector<LONG>{2}) << "the share may only be offline";
}

// Four clips give two folders. Clips 1 and 2 share the ward folder, the project of clip 3 is
// itself a folder and is opened as it stands rather than its parent, and the folder of clip 4 was
// never created, so it is left out.
TEST_F(ClipCommands, EachExistingClipFolderOpensOnce) {
  const fs::path folder = data_.Path() / "ward";
  const fs::path packages = data_.Path() / "packages";
  const auto ward = AddPreset(L"Ward", folder);
  fs::create_directories(packages / "case 7");
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}},
                          {2, folder / "b.hdx", {folder / "b.mp4"}},
                          {3, packages / "case 7", {packages / "case 7" / "m.mp4"}},
                          {4, data_.Path() / "gone" / "d.hdx", {}}});
  MakeWindow();
  Select(ward.Get(), 4);
  SelectClips({1, 2, 3, 4});
  EXPECT_EQ(Send(WM_CLIP_OPEN_FOLDER), 0);
  std::sort(opener_.opened.begin(), opener_.opened.end());
  EXPECT_EQ(opener_.opened, (std::vector<std::wstring>{Wide(packages / "case 7"), Wide(folder)}));
}

TEST_F(ClipCommands, FoldersDifferingOnlyInCaseCountAsOne) {
  TemporaryFolder folder;
  fs::create_directories(folder.Path() / "Ward");
  ComPtr<IYolClipInfo> upper;
  ComPtr<IYolClipInfo> lower;
  EXPECT_EQ(CreateClipInfoEntry(upper.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(CreateClipInfoEntry(lower.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(
      QueryAs<IYolClosedClipInfoSetter>(upper.Get())->SetProjectPath(Wide(folder.Path() / "Ward" / "a.hdx").c_str()),
      S_OK);
  ASSERT_EQ(
      QueryAs<IYolClosedClipInfoSetter>(lower.Get())->SetProjectPath(Wide(folder.Path() / "Ward" / "b.hdx").c_str()),
      S_OK);
  EXPECT_EQ(ClipFoldersToOpen({upper, lower}), std::vector<std::wstring>{Wide(folder.Path() / "Ward")});
  // A regular file where a folder was expected is never handed on.
  std::ofstream(folder.Path() / "file.hdx") << "x";
  // The project's parent is file.hdx, which does exist, so a test for existence alone would let it
  // through; it has to be a folder.
  ComPtr<IYolClipInfo> inFile;
  EXPECT_EQ(CreateClipInfoEntry(inFile.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(inFile.Get())
                ->SetProjectPath(Wide(folder.Path() / "file.hdx" / "inner.hdx").c_str()),
            S_OK);
  EXPECT_TRUE(ClipFoldersToOpen({inFile}).empty());
}

// Records operations 6 and 8; the others must not be called.
// Counted by hand: the exporter has no interface id of its own to list.
class DvdExporter final : public IYolDvdVideoExporter {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG AddRef() noexcept override { return ++references_; }
  ULONG Release() noexcept override {
    // Kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT ExporterOperation3() noexcept override { return Unexpected(); }
  HRESULT ExporterOperation4() noexcept override { return Unexpected(); }
  HRESULT ExporterOperation5() noexcept override { return Unexpected(); }
  HRESULT SetClips(INT count, IYolClipInfo** clips) noexcept override {
    // Each entry holds a reference, so the clips can still be examined after the command has let
    // go of them.
    for (INT i = 0; i < count; ++i) handed.emplace_back(clips[i]);
    return S_OK;
  }
  HRESULT ExporterOperation7() noexcept override { return Unexpected(); }
  HRESULT Run(INT argument) noexcept override {
    runs.push_back(argument);
    return S_OK;
  }
  static HRESULT Unexpected() {
    ADD_FAILURE() << "an operation the command does not call";
    return E_NOTIMPL;
  }
  std::vector<ComPtr<IYolClipInfo>> handed;
  std::vector<INT> runs;

 private:
  // Starts at zero because the first ComPtr that takes the object adds the first reference.
  ULONG references_ = 0;
};

class ExporterManagerDouble final : public platform::ComObject<IYolExporterManager> {
 public:
  INT GetCount() noexcept override { return 2; }
  HRESULT GetInfo(UINT index, _YOL_EXPORTER_INFO* info) noexcept override {
    // Noted before the range check, so that a request past the last descriptor would show up in
    // the test.
    asked.push_back(index);
    if (index >= 2) return E_FAIL;
    info->name = index == 0 ? L"Disc label" : L"DVD video";
    // With offersDvd off, the second descriptor keeps the name DVD video but has another id. A
    // search by name would still find it, so the refusal in the test shows that the id decides.
    info->id =
        index == 0 || !offersDvd ? platform::MakeGuid("11111111-2222-3333-4444-555555555555") : kDvdVideoExporterId;
    return S_OK;
  }
  HRESULT CreateExporter(const wchar_t* name, IUnknown** exporter) noexcept override {
    // Whatever name is asked for, the same exporter comes back, with a reference for the caller;
    // the member keeps its own, so the test can look at the exporter after the command.
    created.push_back(name);
    *exporter = dvd.Get();
    dvd->AddRef();
    return S_OK;
  }
  ComPtr<DvdExporter> dvd{new DvdExporter()};
  bool offersDvd = true;
  std::vector<UINT> asked;
  std::vector<std::wstring> created;
};

TEST_F(ClipCommands, TheDvdExporterGetsCopiesWithoutInOutPointsAndRuns) {
  const fs::path folder = data_.Path() / "ward";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}}, {2, folder / "b.hdx", {folder / "b.mp4"}}});
  ComPtr<ExporterManagerDouble> manager(new ExporterManagerDouble());
  MakeWindow();
  // The three refusals are set up one at a time: first no manager, then a manager without the
  // wanted id, then a usable exporter but no selection. Each returns -1.
  EXPECT_EQ(Send(WM_CLIP_DVD_VIDEO), static_cast<LRESULT>(-1)) << "no exporter manager";
  exporters_->SetManager(manager.Get());
  manager->offersDvd = false;
  EXPECT_EQ(Send(WM_CLIP_DVD_VIDEO), static_cast<LRESULT>(-1)) << "no DVD-video exporter";
  EXPECT_EQ(manager->asked, (std::vector<UINT>{0, 1})) << "no descriptor past the count is read";
  manager->offersDvd = true;
  Select(ward.Get(), 2);
  EXPECT_EQ(Send(WM_CLIP_DVD_VIDEO), static_cast<LRESULT>(-1)) << "no clips selected";
  SelectClips({1, 2});
  // Both shown clips get a range; without one, a copy that still had its ranges could not be told
  // from one that lost them.
  for (const auto& clip : *content_->GetClipDoc()->clips)
    ASSERT_EQ(QueryAs<IYolClipUserMovieInOutInfo>(clip.Get())->AddInOutRange(0, 10, 20), S_OK);
  EXPECT_EQ(Send(WM_CLIP_DVD_VIDEO), 0);
  EXPECT_EQ(manager->created.back(), L"DVD video");
  ASSERT_EQ(manager->dvd->handed.size(), 2u);
  EXPECT_EQ(manager->dvd->runs, std::vector<INT>{0});
  // Both rows are selected, so copy i belongs to row i. The copy must be another object without
  // ranges while the shown clip keeps its own, which proves that the ranges were not cleared on
  // the original.
  for (std::size_t i = 0; i < 2; ++i) {
    IYolClipInfo* handed = manager->dvd->handed[i].Get();
    const auto& shown = (*content_->GetClipDoc()->clips)[i];
    EXPECT_NE(handed, shown.Get()) << "a copy";
    EXPECT_EQ(QueryAs<IYolClipUserMovieInOutInfo>(handed)->GetInOutCount(), 0);
    EXPECT_GT(QueryAs<IYolClipUserMovieInOutInfo>(shown.Get())->GetInOutCount(), 0);
  }
}

TEST_F(ClipCommands, TheImporterRenamesTheFocusedClipAndTheCacheFollows) {
  const fs::path folder = data_.Path() / "ward";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}}, {2, folder / "b.hdx", {folder / "b.mp4"}}});
  Touch(folder / "a.hdx");
  MakeWindow();
  Select(ward.Get(), 2);
  SelectClips({1});
  onShown_ = [](QDialog& dialog) {
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) edit->setText(QStringLiteral("knee-left"));
    dialog.accept();
  };
  content_->OnCommand(kCmdRename);
  EXPECT_TRUE(fs::exists(folder / "knee-left.hdx"));
  // Only one clip is renamed, but the sums of both clips in the preset are handed over.
  EXPECT_EQ(importer_->renamedWithCheckSums, 2u) << "the check sums of the clip's preset";
  YolClipInfoList cached;
  EXPECT_EQ(Cache()->LoadCatalogClipInfoList(ward.Get(), cached), S_OK);
  std::vector<std::wstring> projects;
  for (const auto& clip : cached) projects.emplace_back(clip->GetProjectPath());
  std::sort(projects.begin(), projects.end());
  // The cache must hold the new path and no entry for a.hdx, or the next load would name a file
  // that is gone.
  EXPECT_EQ(projects, (std::vector<std::wstring>{Wide(folder / "b.hdx"), Wide(folder / "knee-left.hdx")}));
}

TEST_F(ClipCommands, ReanalysisForgetsTheClipsAfterAYes) {
  const fs::path folder = data_.Path() / "ward";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}}, {2, folder / "b.hdx", {folder / "b.mp4"}}});
  MakeWindow();
  Select(ward.Get(), 2);
  SelectClips({2});
  boxes_.Answer(IDNO);
  content_->OnCommand(kCmdRedoAnalysis);
  // No leaves the list and the selection as they were, so the second command works on clip 2
  // again.
  EXPECT_EQ(Cached(ward.Get()), (std::vector<LONG>{1, 2}));
  boxes_.Answer(IDYES);
  content_->OnCommand(kCmdRedoAnalysis);
  EXPECT_EQ(Cached(ward.Get()), std::vector<LONG>{1});
  EXPECT_EQ(importer_->removed, std::vector<LONG>{2});
  EXPECT_TRUE(fs::exists(folder / "b.mp4")) << "the files stay";
}

TEST_F(ClipCommands, ACopyToANewPresetFolderRegistersTheCopiesThere) {
  const fs::path folder = data_.Path() / "ward";
  const fs::path destination = data_.Path() / "Copies";
  fs::create_directories(destination);
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4", folder / "a.hdx"}}});
  settings_->SetCopyCreateDateRootFolder(0);
  MakeWindow();
  Select(ward.Get(), 1);
  SelectClips({1});
  onShown_ = [&](QDialog& dialog) {
    if (dialog.objectName() != QStringLiteral("379")) return;
    // Found by position, so a radio button added ahead of it in the dialog would change what is
    // chosen here.
    dialog.findChildren<QRadioButton*>().at(1)->setChecked(true);
    dialog.findChild<QLineEdit*>(QStringLiteral("1102"))->setText(QString::fromStdString(destination.string()));
    dialog.findChild<QCheckBox*>(QStringLiteral("1012"))->setChecked(true);
    dialog.accept();
  };
  EXPECT_EQ(Send(WM_CLIP_COPY), S_OK);
  EXPECT_TRUE(fs::exists(destination / "clip" / "a.mp4"));
  ComPtr<IYolCatalogInfo> copies;
  // No test code made this preset: the copy did, and it took the name of the destination folder.
  ASSERT_EQ(store_->GetCatalogInfo(L"Copies", copies.ReleaseAndGetAddressOf()), S_OK);
  YolClipInfoList cached;
  EXPECT_EQ(Cache()->LoadCatalogClipInfoList(copies.Get(), cached), S_OK);
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(std::wstring(cached[0]->GetProjectPath()), Wide(destination / "clip" / "a.hdx"));
  EXPECT_EQ(Cached(ward.Get()), std::vector<LONG>{1}) << "the source keeps its clip";
}

TEST_F(ClipCommands, TheSelectedClipsCapsDecideWhichCommandsAreOffered) {
  const fs::path folder = data_.Path() / "ward";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}}, {2, folder / "b.hdx", {folder / "b.mp4"}}});
  MakeWindow();
  Select(ward.Get(), 2);
  const auto enabled = [&](UINT command) {
    // Starts disabled, so an enabled result has to come from the window.
    platform::ui::CommandState state{false, false};
    EXPECT_TRUE(content_->OnUpdateCommand(command, state));
    return state.enabled;
  };
  const auto setCaps = [&](LONG checkSum, DWORD caps) {
    for (const auto& clip : *content_->GetClipDoc()->clips)
      if (clip->GetCheckSum() == checkSum) QueryAs<IYolClosedClipInfoSetter>(clip.Get())->SetClipCaps(caps);
  };
  // One row: the selected sums, the caps put on clip 1, and what is expected of each command; copy
  // stands for convert as well.
  struct Case {
    std::vector<LONG> selected;
    DWORD caps;
    bool copy, remove, rename, folder;
  };
  // Reading the rows: nothing selected offers nothing, and two clips rule out rename. Caps 0x4 on
  // a selected clip takes away copy and open folder; 0x8 takes away delete and rename, even with a
  // single clip. The last row selects clip 2 while clip 1 has 0x4, and everything is offered, so
  // the caps of unselected clips do not count.
  const Case cases[] = {
      {{}, 0, false, false, false, false},     {{1}, 0, true, true, true, true},
      {{1, 2}, 0, true, true, false, true},    {{1}, 0x4, false, true, true, false},
      {{1, 2}, 0x8, true, false, false, true}, {{1}, 0x8, true, false, false, true},
      {{2}, 0x4, true, true, true, true},
  };
  for (const Case& c : cases) {
    // Set afresh on every pass, so that the caps of the previous row do not carry over.
    setCaps(1, c.caps);
    SelectClips(c.selected);
    SCOPED_TRACE(testing::Message() << c.selected.size() << " selected, caps of clip 1: " << c.caps);
    EXPECT_EQ(enabled(kCmdCopyClip), c.copy);
    EXPECT_EQ(enabled(kCmdConvertClip), c.copy);
    EXPECT_EQ(enabled(kCmdDeleteClip), c.remove);
    EXPECT_EQ(enabled(kCmdRename), c.rename);
    EXPECT_EQ(enabled(kCmdOpenClipFolder), c.folder);
  }
}

TEST_F(ClipCommands, TheEndOfThePlayerReleasesItAndRefreshesThePropertiesPane) {
  MakeWindow();
  // Any object stands in for the launcher the window holds while a player runs.
  const ComPtr<RecordingLogWriter> launcher = RecordingLogWriter::Create();
  content_->SetRunningPlayer(launcher.Get());
  EXPECT_EQ(Send(WM_PLAYER_CLOSED), 0);
  EXPECT_FALSE(content_->HasRunningPlayer());
  // The notice to the frame is posted, so it is recorded only once the queue has been delivered.
  QCoreApplication::sendPostedEvents();
  EXPECT_NE(std::find(frame_->messages.begin(), frame_->messages.end(), WM_CLIP_INFO_CHANGED), frame_->messages.end());
}

TEST_F(ClipCommands, ConvertOnlyTellsWhetherClipsWereSelected) {
  const fs::path folder = data_.Path() / "ward";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}}});
  MakeWindow();
  Select(ward.Get(), 1);
  // The result is 1 without a selection and 0 with one; the cached list is the same afterwards.
  EXPECT_EQ(Send(WM_CLIP_CONVERT), 1);
  SelectClips({1});
  EXPECT_EQ(Send(WM_CLIP_CONVERT), 0);
  EXPECT_EQ(Cached(ward.Get()), std::vector<LONG>{1});
}

}  // namespace
