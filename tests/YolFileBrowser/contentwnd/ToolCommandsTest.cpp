// The content window's preset and tool commands over a real preset store:
// add, edit and delete a preset, folders dropped on the window, the search
// folder, re-analysis of a preset, the options sheet's way back to the
// frame and the information file editor started by path.

#include <fcntl.h>
#include <unistd.h>

#include "ClipCommandsFixture.h"
#include "YolBrowserPlugin.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "YolFileBrowser/presetpanel/CClipFolderDropTarget.h"
#include "platform/win/Module.h"
#include "support/RunProgram.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using platform::ComPtr;

namespace {

// These numbers are also the object names of the dialog's line edits, which is how the helpers
// below find them.
constexpr UINT kPresetNameField = 1146;
constexpr UINT kFolderField = 1102;

class ToolCommands : public ClipCommandsFixture {
 protected:
  // The store is asked rather than the window, so a preset counts as present only when it was
  // really saved. A failing lookup reads as absent.
  bool HasPreset(const wchar_t* name) const {
    ComPtr<IYolCatalogInfo> preset;
    return SUCCEEDED(store_->GetCatalogInfo(name, preset.ReleaseAndGetAddressOf()));
  }
  // The id must name a line edit of this dialog, since the lookup result is used directly.
  static std::wstring Field(QDialog& dialog, UINT id) {
    return dialog.findChild<QLineEdit*>(QString::number(id))->text().toStdWString();
  }
  static void Type(QDialog& dialog, UINT id, const std::wstring& text) {
    dialog.findChild<QLineEdit*>(QString::number(id))->setText(QString::fromStdWString(text));
  }
};

TEST_F(ToolCommands, APresetIsDeletedAfterAYesAndTheLibraryAndFavouritesNever) {
  const auto ward = AddPreset(L"Ward", data_.Path() / "ward");
  MakeWindow();
  Select(ward.Get(), 0);
  // The No comes first, so the same selection is still there for the Yes that follows.
  boxes_.Answer(IDNO);
  content_->OnCommand(kCmdDeletePreset);
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"This will delete preset \"Ward\". Are you sure?"});
  EXPECT_TRUE(HasPreset(L"Ward"));
  boxes_.Answer(IDYES);
  content_->OnCommand(kCmdDeletePreset);
  EXPECT_FALSE(HasPreset(L"Ward"));
  EXPECT_EQ(content_->SelectedPreset(), nullptr);

  // Both built-in entries are selected in turn. Earlier questions stay in the recorded list, so
  // the test compares the count before and after the command instead of expecting zero.
  for (const bool favourites : {false, true}) {
    ComPtr<IYolCatalogInfo> entry;
    ASSERT_EQ(favourites ? store_->GetFavoritesCatalogInfo(entry.ReleaseAndGetAddressOf())
                         : store_->GetLibraryCatalogInfo(entry.ReleaseAndGetAddressOf()),
              S_OK);
    Select(entry.Get(), 0);
    const std::size_t asked = boxes_.Requests().size();
    content_->OnCommand(kCmdDeletePreset);
    EXPECT_EQ(boxes_.Requests().size(), asked) << "nothing is asked for the library or the favourites";
  }
  // Ward was the one user preset, so an empty count shows that the deletion reached the store and
  // the two later commands added nothing.
  EXPECT_EQ(store_->GetUserCatalogInfoCount(), 0u);
}

TEST_F(ToolCommands, APresetTheStoreKeepsIsNotReportedDeleted) {
  const auto ward = AddPreset(L"Ward", data_.Path() / "ward");
  const fs::path presets = data_.Path() / "local" / "Catalog" / "Catalog.sqlite3";
  // The trigger aborts each DELETE on the table, so the store fails although the user agreed. Its
  // exit code is asserted because without the trigger the deletion would succeed and this case
  // would go untested.
  ASSERT_EQ(
      RunProgram({"sqlite3", presets.string(),
                  "CREATE TRIGGER refusing BEFORE DELETE ON t_catalog BEGIN SELECT RAISE(ABORT, 'refused'); END;"})
          .exitCode,
      0);
  MakeWindow();
  Select(ward.Get(), 0);
  boxes_.Answer(IDYES);
  content_->OnCommand(kCmdDeletePreset);
  EXPECT_TRUE(HasPreset(L"Ward"));
  EXPECT_TRUE(log_->Mentions(L"catalog not deleted : Ward"));
  // The failure text does not contain this one, as "not" stands between the words, so the two log
  // checks are independent.
  EXPECT_FALSE(log_->Mentions(L"catalog deleted : Ward"));
  EXPECT_NE(content_->SelectedPreset(), nullptr) << "the preset stays selected";
}

TEST_F(ToolCommands, AddAndEditGoThroughThePresetDialog) {
  const auto ward = AddPreset(L"Ward", data_.Path() / "ward");
  fs::create_directories(data_.Path() / "spine");
  MakeWindow();
  Select(ward.Get(), 0);
  std::wstring proposed;
  onShown_ = [&](QDialog& dialog) {
    // The proposed name has to be read before Type replaces it.
    proposed = Field(dialog, kPresetNameField);
    Type(dialog, kPresetNameField, L"Spine");
    Type(dialog, kFolderField, Wide(data_.Path() / "spine"));
    dialog.accept();
  };
  content_->OnCommand(kCmdAddPreset);
  EXPECT_EQ(proposed, L"New preset");
  ASSERT_TRUE(HasPreset(L"Spine"));

  onShown_ = [&](QDialog& dialog) {
    proposed = Field(dialog, kPresetNameField);
    Type(dialog, kPresetNameField, L"Ward east");
    dialog.accept();
  };
  content_->OnCommand(kCmdEditPreset);
  // The proposal shows that adding Spine left Ward as the preset being edited.
  EXPECT_EQ(proposed, L"Ward");
  EXPECT_TRUE(HasPreset(L"Ward east"));
  // Editing the name renames the preset, so the old name must be gone and not remain beside the
  // new one.
  EXPECT_FALSE(HasPreset(L"Ward"));

  onShown_ = [](QDialog& dialog) { dialog.reject(); };
  const ULONG before = store_->GetUserCatalogInfoCount();
  content_->OnCommand(kCmdAddPreset);
  EXPECT_EQ(store_->GetUserCatalogInfoCount(), before) << "a cancelled dialog adds nothing";
}

TEST_F(ToolCommands, DroppedFoldersBecomePresetsUntilADialogIsCancelled) {
  const auto ward = AddPreset(L"Ward", data_.Path() / "ward");
  // A folder name of 120 letters is longer than the proposed preset name may be. The dialog is
  // expected to offer its first 94 letters.
  const fs::path longName = data_.Path() / std::string(120, 'L');
  const fs::path second = data_.Path() / "Second";
  fs::create_directories(longName);
  fs::create_directories(second);
  Touch(data_.Path() / "file.mp4");
  MakeWindow();
  Select(ward.Get(), 0);
  std::vector<std::wstring> proposed;
  onShown_ = [&](QDialog& dialog) {
    proposed.push_back(Field(dialog, kPresetNameField));
    // The first dialog is accepted and the next one cancelled. Of the four dropped paths the file
    // gets no dialog, the long folder gets the first and Second gets the cancelled one, so the
    // ward folder at the end is not offered.
    if (proposed.size() == 1)
      dialog.accept();
    else
      dialog.reject();
  };
  DropFileList drop{{Wide(data_.Path() / "file.mp4"), Wide(longName), Wide(second), Wide(data_.Path() / "ward")}};
  // The message carries only the address of the drop list, so the list must stay alive until
  // OnMessage returns.
  content_->OnMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
  EXPECT_EQ(proposed, (std::vector<std::wstring>{std::wstring(94, L'L'), L"Second"}))
      << "the file is no folder, and the cancel ends the drop";
  EXPECT_TRUE(HasPreset(std::wstring(94, L'L').c_str()));
  EXPECT_FALSE(HasPreset(L"Second"));
}

TEST_F(ToolCommands, TheSearchFolderOpensOnlyWhileItExists) {
  const auto ward = AddPreset(L"Ward", data_.Path() / "ward");
  MakeWindow();
  Select(ward.Get(), 0);
  content_->OnCommand(kCmdOpenSearchFolder);
  EXPECT_EQ(opener_.opened, std::vector<std::wstring>{Wide(data_.Path() / "ward")});
  fs::remove_all(data_.Path() / "ward");
  content_->OnCommand(kCmdOpenSearchFolder);
  // A document in the folder's place is not opened in its stead.
  std::ofstream(data_.Path() / "ward") << "not a folder";
  content_->OnCommand(kCmdOpenSearchFolder);
  // The single entry comes from the first command. Neither the removed folder nor the file that
  // took its place added another.
  EXPECT_EQ(opener_.opened.size(), 1u);
}

TEST_F(ToolCommands, PresetReanalysisEmptiesThePresetAndTheImporters) {
  const fs::path folder = data_.Path() / "ward";
  const auto ward = AddPreset(L"Ward", folder);
  CacheClips(ward.Get(), {{1, folder / "a.hdx", {folder / "a.mp4"}}, {2, folder / "b.hdx", {folder / "b.mp4"}}});
  MakeWindow();
  Select(ward.Get(), 2);
  boxes_.Answer(IDNO);
  content_->OnCommand(kCmdRestartPresetAnalysis);
  // After a No both cached clips must still be there, so the question has to come before anything
  // is emptied.
  EXPECT_EQ(Cached(ward.Get()), (std::vector<LONG>{1, 2}));
  boxes_.Answer(IDYES);
  content_->OnCommand(kCmdRestartPresetAnalysis);
  EXPECT_TRUE(Cached(ward.Get()).empty());
  EXPECT_GE(importer_->cleared, 1);
  // The window's own clip list must be emptied along with the cache, or it would go on showing
  // clips the preset no longer has.
  EXPECT_TRUE(content_->GetClipDoc()->clips->empty());
}

TEST_F(ToolCommands, TheOptionsSheetReturnsToTheFrameAlsoAfterCancel) {
  MakeWindow();
  onShown_ = [](QDialog& dialog) { dialog.reject(); };
  content_->OnCommand(kCmdBrowserOptions);
  // Messages to the frame may still wait in Qt's event queue, so they are delivered before the
  // frame's list is searched.
  QCoreApplication::sendPostedEvents();
  EXPECT_NE(std::find(frame_->messages.begin(), frame_->messages.end(), WM_UPDATE_PRESET_TREE), frame_->messages.end());
  EXPECT_TRUE(log_->Mentions(L"Browser option dialog 'Cancel' close"));
}

// A customisation plug-in that counts how often it is told of the options.
class OptionsPlugin final : public platform::ComObject<IYolBrowserPlugin> {
 public:
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  HRESULT OptionsApplied() noexcept override {
    ++told;
    return S_OK;
  }
  // Public, so that a test can read the count through the pointer it keeps.
  int told = 0;
};

TEST_F(ToolCommands, TheCustomisationPluginIsToldOnlyOfOptionsClosedWithOk) {
  // This typed reference keeps the plug-in alive and its counter readable while the fixture holds
  // it only as IUnknown.
  ComPtr<OptionsPlugin> plugin(new OptionsPlugin());
  plugin_ = ComPtr<IUnknown>(static_cast<IYolBrowserPlugin*>(plugin.Get()));
  MakeWindow();
  onShown_ = [](QDialog& dialog) { dialog.reject(); };
  content_->OnCommand(kCmdBrowserOptions);
  // Checked between the two runs, so that the final count of one can only come from the accepted
  // sheet.
  EXPECT_EQ(plugin->told, 0);
  onShown_ = [](QDialog& dialog) { dialog.accept(); };
  content_->OnCommand(kCmdBrowserOptions);
  EXPECT_EQ(plugin->told, 1);
}

TEST_F(ToolCommands, TheEditorStartsByItsOwnPathWithoutAShell) {
  TemporaryFolder markers;
  const fs::path started = markers.Path() / "started";
  // The script finds its output paths through this variable, so the editor's environment must
  // still carry it while the other variable is held back.
  ScopedVariable marker("VYRA_EDITOR_MARKER", started.string());
  // Neither the browser's secrets nor its open files reach the editor.
  ScopedVariable secret("SHARE_PASSWORD", "s3cret");
  // Opened without O_CLOEXEC, so a plain fork and exec would hand this descriptor on. It stays
  // open until the script has listed its own descriptors.
  const int inherited = ::open((markers.Path() / "inherited.marker").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(inherited, 0);
  // A name a shell would split into two commands.
  const std::string name = "edit;touch pwned";
  const fs::path program = platform::ProgramFolder() / name;
  // The script writes the environment and the descriptor list first and the started file last.
  // Once that file exists, the other two are complete and can be read.
  std::ofstream(program) << "#!/bin/sh\nenv > \"$VYRA_EDITOR_MARKER.env\"\n"
                            "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done > \"$VYRA_EDITOR_MARKER.fds\"\n"
                            "echo started > \"$VYRA_EDITOR_MARKER\"\n";
  fs::permissions(program, fs::perms::owner_all);
  product_->editorExeName = platform::Utf8ToWide(name);
  MakeWindow();
  content_->OnCommand(kCmdLaunchEditor);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(started); }, kWaitCapMs));
  ::close(inherited);
  // A shell would have run the second half of the name in the current directory and left this file
  // there.
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  EXPECT_TRUE(boxes_.Requests().empty());
  const auto text = [](const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(text(started.string() + ".env").find("s3cret"), std::string::npos);
  EXPECT_EQ(text(started.string() + ".fds").find("inherited.marker"), std::string::npos);
  // The script lies in the real program folder and not in a temporary one, so it has to be removed
  // here.
  fs::remove(program);

  // Outside the program folder, by climbing out of it or by a whole path.
  const std::wstring climbing = [] {
    std::wstring up;
    // Going up from the root stays at the root, so thirty steps reach it from any folder up to
    // thirty levels deep, and the path ends at /bin/true.
    for (int i = 0; i < 30; ++i) up += L"../";
    return up + L"bin/true";
  }();
  // The climbing and the whole path both lead to a program that exists, so it is their place that
  // gets them refused. The empty and the missing name cover the case where there is nothing to
  // start.
  for (const std::wstring& refused :
       {std::wstring(), climbing, std::wstring(L"/bin/true"), std::wstring(L"missing-editor")}) {
    product_->editorExeName = refused;
    content_->OnCommand(kCmdLaunchEditor);
    EXPECT_EQ(boxes_.Requests().back().text, L"Failed to start the information file editor")
        << platform::WideToUtf8(refused);
  }
  // One box for each of the four refused names, and none left over from the successful start.
  EXPECT_EQ(boxes_.Requests().size(), 4u);
}

}  // namespace
