/*
 * A test first fills the preset store with AddPreset and CacheClips, then calls MakeWindow, Select
 * and SelectClips in that order, and then sends the command it is about. The window is given the
 * same store, importer double and exporter utility that the fixture holds, so the effects of a
 * command are read back from those members and from the disc. Boxes, dialogs and document opens go
 * through the services that SetUp replaces, which keeps a command from waiting for a user. Clips
 * are identified by their check sums throughout, while the window's selection is kept as row
 * numbers.
 */
#pragma once
// The content window offscreen over a real preset store on a temporary
// folder, with an importer double that publishes the clips the window hands
// it, scripted message boxes, dialogs and document opener, for the tests of
// the clip, preset and tool commands.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "SettingsFixture.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipCacheControl.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndMessages.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolImporterClipServices.h"
#include "common/clips/CClipInfoEntry.h"
#include "platform/com/ComObject.h"
#include "platform/ui/MessageBridge.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"

inline constexpr GUID kCommandImporterId = platform::MakeGuid("3E2B7C11-9A4D-4F60-8B21-6D5E4C3B2A19");

// Publishes what the window registers, forgets what it removes, and renames
// a clip by giving its project file the new base name.
class CommandTestImporter final : public platform::ComObject<IYolImporter, IYolImporterClipRename> {
 public:
  static platform::ComPtr<CommandTestImporter> Create() {
    return platform::ComPtr<CommandTestImporter>(new CommandTestImporter());
  }
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = IMPORTER_DESC{L"Command test", kCommandImporterId, 0, 0, L"Command test", L""};
    return S_OK;
  }
  HRESULT ClearClips() noexcept override {
    ++cleared;
    published.clear();
    return S_OK;
  }
  HRESULT RegisterClips(ULONG count, IYolClipInfo** clips) noexcept override {
    // The check sum decides whether a clip is already published: handing over sums 1, 2 and 1
    // leaves two entries, with the first object of sum 1 kept.
    for (ULONG i = 0; i < count; ++i)
      if (std::none_of(published.begin(), published.end(),
                       [&](const auto& clip) { return clip->GetCheckSum() == clips[i]->GetCheckSum(); }))
        published.emplace_back(clips[i]);
    return S_OK;
  }
  HRESULT RemoveClip(IYolClipInfo* clip) noexcept override {
    // The sum is noted whether or not such a clip is published, so a test sees the window's
    // request itself and not its effect on the list.
    removed.push_back(clip->GetCheckSum());
    std::erase_if(published, [&](const auto& each) { return each->GetCheckSum() == clip->GetCheckSum(); });
    return S_OK;
  }
  ULONG GetClipCount() noexcept override { return static_cast<ULONG>(published.size()); }
  // Hands out a counted reference which the caller has to release; an index at or past the end is
  // refused and leaves the out pointer as it was.
  HRESULT GetClip(ULONG index, IYolClipInfo** clip) noexcept override {
    if (index >= published.size()) return E_INVALIDARG;
    *clip = published[index].Get();
    (*clip)->AddRef();
    return S_OK;
  }
  HRESULT StartCheck(CheckClipInfoNotifyCallback, void*) noexcept override { return S_OK; }
  HRESULT StopCheck() noexcept override { return S_OK; }
  HRESULT CommitCheck() noexcept override { return S_OK; }
  HRESULT AddFolder(IYolWatchFolderSetting*) noexcept override { return S_OK; }
  HRESULT ClearFolders() noexcept override { return S_OK; }
  HRESULT Rename(IYolClipInfo* clip, const wchar_t* newName, ULONG count, const LONG*) noexcept override {
    renamedWithCheckSums = count;
    // The new name replaces only the file name and gets the project extension back: "knee-left"
    // for ward/a.hdx gives ward/knee-left.hdx.
    const std::filesystem::path project(platform::WideToUtf8(clip->GetProjectPath()));
    const std::filesystem::path renamed = project.parent_path() / (platform::WideToUtf8(newName) + ".hdx");
    // The project file has to exist on disc here, and CacheClips creates only a clip's listed
    // files, so a test that renames must touch the project file itself. The clip's path is set
    // after the move, so it changes only once the file has its new name.
    std::filesystem::rename(project, renamed);
    return platform::QueryAs<IYolClipInfoPathSetter>(clip)->SetProjectPath(
        platform::Utf8ToWide(renamed.string()).c_str());
  }

  std::vector<platform::ComPtr<IYolClipInfo>> published;
  std::vector<LONG> removed;
  int cleared = 0;
  ULONG renamedWithCheckSums = 0;

 private:
  CommandTestImporter() = default;
};

// The folders and documents the window asked the desktop to open.
class RecordingOpener final : public platform::ui::DocumentOpener {
 public:
  bool Open(const std::wstring& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::wstring> opened;
};

// The frame's part: the list bar's filter, with no keywords, on 40990, and
// a record of everything the window posts to it.
class CommandFrameStandIn final : public QWidget, public platform::ui::MessageTarget {
 public:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    // Recorded before it is handled, so messages that arrive while content is still null are kept
    // too; they are just not filtered.
    messages.push_back(message);
    if (message == WM_APPLY_KEYWORD_FILTER && content)
      content->FilteringFreeWord(L"", reinterpret_cast<platform::Event*>(wParam));
    return 0;
  }
  CContentWnd* content = nullptr;
  std::vector<UINT> messages;
};

// The project is only a path written into the clip, while each entry of files is also created on
// disc; an empty list gives a clip without files.
struct CommandClip {
  LONG checkSum;
  std::filesystem::path project;
  std::vector<std::filesystem::path> files;
};

class ClipCommandsFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    services_->documents = &opener_;
    settings_->Load();
    const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, Wide(data_.Path() / "local"),
                                                L"Library", L"Favorites", L"/thumbs"};
    ASSERT_EQ(CreateCatalogInfoManager(store_.ReleaseAndGetAddressOf(), arguments, log_.Get()), S_OK);
  }

  void TearDown() override {
    // The window is destroyed while the frame it was created on still exists. Both pointers stay
    // null in a test without MakeWindow, which the check and the delete allow.
    if (content_) content_->Destroy();
    delete frame_;
  }

  static std::wstring Wide(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

  static void Touch(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "data";
  }

  // A local folder is made; a network one ("//server/share/...") is left alone.
  platform::ComPtr<IYolCatalogInfo> AddPreset(const wchar_t* name, const std::filesystem::path& folder) {
    // Leaving the network path alone gives a test a preset whose folder cannot be reached.
    if (!folder.string().starts_with("//")) std::filesystem::create_directories(folder);
    platform::ComPtr<IYolCatalogInfo> preset;
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name, kCatalogTypeUser, nullptr, store_.Get()), S_OK);
    platform::ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetFolderPath(Wide(folder).c_str()), S_OK);
    EXPECT_EQ(setting->SetImporterName(L"Command test"), S_OK);
    EXPECT_EQ(setting->SetImporterGuid(&kCommandImporterId), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
    EXPECT_EQ(store_->AddCatalogInfo(preset.Get()), S_OK);
    // Read back by name, so that the test works with what the store keeps for the preset, which
    // need not be the object built above.
    platform::ComPtr<IYolCatalogInfo> stored;
    EXPECT_EQ(store_->GetCatalogInfo(name, stored.ReleaseAndGetAddressOf()), S_OK);
    return stored;
  }

  // Clips whose files exist, entered into the preset's clip cache.
  void CacheClips(IYolCatalogInfo* preset, const std::vector<CommandClip>& specs) {
    YolClipInfoList clips;
    for (const CommandClip& spec : specs) {
      platform::ComPtr<IYolClipInfo> clip;
      EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
      auto setter = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
      // A failed ASSERT leaves only this helper, not the test, and it does so before the list has
      // been added to the cache.
      ASSERT_EQ(setter->SetImporter(L"Command test", &kCommandImporterId), S_OK);
      ASSERT_EQ(setter->SetProjectPath(Wide(spec.project).c_str()), S_OK);
      ASSERT_EQ(setter->SetTitle(L"clip"), S_OK);
      for (const auto& file : spec.files) {
        ASSERT_EQ(setter->AddCopyPath(Wide(file).c_str()), S_OK);
        Touch(file);
      }
      platform::QueryAs<IYolClipInfoSetter>(clip.Get())->SetCheckSum(spec.checkSum);
      platform::QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetClipValid(kClipValid);
      clips.push_back(clip);
    }
    EXPECT_EQ(Cache()->AddCatalogClipInfoList(*preset->GetCatalogGuid(), clips), S_OK);
  }

  platform::ComPtr<IYolClipCacheControl> Cache() const { return platform::QueryAs<IYolClipCacheControl>(store_.Get()); }

  // The check sums the preset's clip cache list holds, in order.
  std::vector<LONG> Cached(IYolCatalogInfo* preset) const {
    YolClipInfoList clips;
    EXPECT_EQ(Cache()->LoadCatalogClipInfoList(preset, clips), S_OK);
    std::vector<LONG> sums;
    for (const auto& clip : clips) sums.push_back(clip->GetCheckSum());
    // Sorted so that tests compare which clips are listed, not their order; duplicates would still
    // show.
    std::sort(sums.begin(), sums.end());
    return sums;
  }

  void MakeWindow() {
    frame_ = new CommandFrameStandIn();
    frame_->resize(800, 600);
    // The null parts are ones these tests do without. plugin_ is handed over here, so a test sets
    // it before this call; exporters_ is shared, so a manager set on it later still reaches the
    // window.
    content_ = new CContentWnd(ContentWndParts{settings_,
                                               platform::ComPtr<IYolProductBrowserSetting>(product_.Get()),
                                               nullptr,
                                               nullptr,
                                               store_,
                                               nullptr,
                                               {},
                                               nullptr,
                                               nullptr,
                                               {platform::ComPtr<IYolImporter>(importer_.Get())},
                                               plugin_,
                                               nullptr,
                                               nullptr,
                                               exporters_,
                                               nullptr,
                                               platform::ComPtr<IJovLogWriter>(log_.Get()),
                                               {}});
    ASSERT_TRUE(content_->Create(frame_));
    content_->setGeometry(frame_->rect());
    frame_->content = content_;
    frame_->show();
  }

  // Selects the preset and waits until its cached clips are shown.
  void Select(IYolCatalogInfo* preset, std::size_t clips) {
    // Posted, not sent, so the raw preset pointer must stay alive until the wait below has
    // processed the message.
    platform::ui::PostMessage(platform::ui::HandleOf(content_), WM_CATALOG_SELECT_CHANGED,
                              reinterpret_cast<WPARAM>(preset), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return content_->SelectedPreset() != nullptr && content_->GetClipDoc()->clips->size() == clips; }, 20000))
        << content_->GetClipDoc()->clips->size() << " clips shown";
    QCoreApplication::sendPostedEvents();
  }

  // Selects the shown clips with these check sums.
  void SelectClips(const std::vector<LONG>& checkSums) {
    auto doc = content_->GetClipDoc();
    // The selection holds row indexes: if the rows show sums 2, 3 and 1, asking for 1 and 2
    // selects rows 0 and 2. Sums that are not shown are passed over, and an empty request clears
    // the selection. Call it again when the list changes.
    doc->selection.clear();
    for (std::size_t i = 0; i < doc->clips->size(); ++i)
      if (std::find(checkSums.begin(), checkSums.end(), (*doc->clips)[i]->GetCheckSum()) != checkSums.end())
        doc->selection.insert(static_cast<INT>(i));
  }

  LRESULT Send(UINT message) { return content_->OnMessage(message, 0, 0); }

  std::vector<std::wstring> BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& request : boxes_.Requests()) texts.push_back(request.text);
    return texts;
  }

  std::shared_ptr<CBrowserSetting> settings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
  platform::ComPtr<IYolCatalogInfoManager> store_;
  platform::ComPtr<CommandTestImporter> importer_ = CommandTestImporter::Create();
  std::shared_ptr<CExporterUtil> exporters_ = std::make_shared<CExporterUtil>();
  // The customisation plug-in object, null unless a test sets one.
  platform::ComPtr<IUnknown> plugin_;
  ScriptedMessageBoxes boxes_;
  RecordingOpener opener_;
  // Looked up each time a dialog is shown, so a test may set it after MakeWindow; while it is
  // empty, dialogs get no input from the fixture.
  std::function<void(QDialog&)> onShown_;
  ScriptedModalRunner runner_{std::chrono::seconds(30), [this](QDialog& dialog) {
                                if (onShown_) onShown_(dialog);
                              }};
  // Declared after the doubles it points to, so it is destroyed before them.
  ScopedServices services_;
  CommandFrameStandIn* frame_ = nullptr;
  CContentWnd* content_ = nullptr;
};
