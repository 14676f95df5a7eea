/*
 * Fills in the preset dialog as a user would, presses OK and checks the message boxes, the watch
 * folder setting that was written and the state of the controls. The fixture opens a local and a
 * network store, each already holding a preset named Knee, and Make builds a dialog over one of
 * them together with the shared name, setting and importers. Tests change those members first and
 * call Make afterwards, queue the answers to message boxes, and then go through Type and PressOk.
 * A second fixture runs the same dialog against a Samba server that its tests share, closing all
 * sessions between them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>

#include "IdleImporter.h"
#include "ScopedVariable.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/dialogs/CDlgAddCatalog.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "platform/com/ComObject.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Registry.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/SambaServer.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedPickers.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr GUID kMovieImporter = platform::MakeGuid("0B0C6D52-4E7E-4B4B-9B8F-1D2E3F405162");
constexpr GUID kPackageImporter = platform::MakeGuid("A6748FA3-EA03-4543-ADA4-EB25BFE3951E");
constexpr GUID kHiddenImporter = platform::MakeGuid("5F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
// The second of the two buttons is the default, so a careless Enter means No.
constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

class DescribedImporter final : public IdleImporter<> {
 public:
  DescribedImporter(std::wstring name, std::wstring localized, const GUID& id, INT flags,
                    std::wstring description = L"Reads what the name says")
      : name_(std::move(name)),
        localized_(std::move(localized)),
        id_(id),
        flags_(flags),
        description_(std::move(description)) {}

  // The descriptor borrows pointers into this object's strings and is valid only as long as the
  // importer lives.
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = IMPORTER_DESC{name_.c_str(), id_, 0, flags_, localized_.c_str(), description_.c_str()};
    return S_OK;
  }

 private:
  std::wstring name_;
  std::wstring localized_;
  GUID id_;
  INT flags_;
  std::wstring description_;
};

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

class PresetDialog : public testing::Test {
 protected:
  PresetDialog() {
    services_->messageBoxes = &boxes_;
    fs::create_directories(folder_);
    std::ofstream(file_) << "not a folder";
    localStore_ = OpenStore(CLSID_YolLocalCatalogInfoManager, "local");
    networkStore_ = OpenStore(CLSID_YolNetworkCatalogInfoManager, "network");
    EXPECT_EQ(CreateWatchFolderSetting(setting_.ReleaseAndGetAddressOf()), S_OK);
    settings_->Load();
  }

  // Each store gets its own folder and starts with the preset Knee, which is what the tests for a
  // taken name run into.
  platform::ComPtr<IYolCatalogInfoManager> OpenStore(const GUID& clsid, const char* folder) {
    platform::ComPtr<IYolCatalogInfoManager> store;
    const CatalogInfoManagerArguments arguments{clsid, Wide(data_.Path() / folder), L"Library", L"Favorites",
                                                Wide(data_.Path() / "thumbs")};
    EXPECT_EQ(CreateCatalogInfoManager(store.ReleaseAndGetAddressOf(), arguments, log_.Get()), S_OK);
    platform::ComPtr<IYolCatalogInfo> preset;
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), L"Knee", kCatalogTypeUser, nullptr, store.Get()),
              S_OK);
    platform::ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetFolderPath(Wide(folder_).c_str()), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
    EXPECT_EQ(store->AddCatalogInfo(preset.Get()), S_OK);
    return store;
  }

  // The three switches stand for the parts a product may leave out of the dialog. The name and the
  // setting are the fixture's own, so what one dialog writes to the setting stays there for the
  // next.
  std::unique_ptr<CDlgAddCatalog> Make(bool addMode, IYolCatalogInfoManager* store, bool credentials = true,
                                       bool encryption = true, bool analysis = true) {
    // Collected anew on each call, so a change to importers_ reaches only dialogs made after it.
    // The raw pointers hold no reference of their own.
    std::vector<IYolImporter*> importers;
    for (const auto& importer : importers_) importers.push_back(importer.Get());
    return std::make_unique<CDlgAddCatalog>(log_.Get(), settings_, addMode, credentials, encryption, analysis,
                                            &givenName_, setting_.Get(), importers, store);
  }

  template <typename Widget>
  static Widget* Control(QDialog& dialog, UINT id) {
    // The controls are named after their numeric ids, so 1146 is looked up as "1146". With a wrong
    // id or widget type the result is null and the caller crashes.
    return dialog.findChild<Widget*>(QString::number(id));
  }
  static void Type(QDialog& dialog, UINT id, const std::wstring& text) {
    // setText reports textChanged but not editingFinished, so whatever waits for the end of an
    // edit has to be triggered separately.
    Control<QLineEdit>(dialog, id)->setText(QString::fromStdWString(text));
  }
  static bool PressOk(QDialog& dialog) {
    // accept() returns without closing when a check refuses the input, which leaves the result as
    // it was. Setting Rejected first makes sure that an Accepted comes from this very call.
    dialog.setResult(QDialog::Rejected);
    // Called directly and not through the button, so the checks run even while OK is disabled.
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  }

  TemporaryFolder data_;
  // Declared after data_, whose path it uses, and before settings_, so that the variable is in
  // place when the settings are built and loaded.
  ScopedVariable registry_{"VYRA_REGISTRY_FOLDER", (data_.Path() / "registry").string()};
  fs::path folder_ = data_.Path() / "records";
  fs::path file_ = data_.Path() / "records.txt";
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(Wide(data_.Path()));
  // One fixed monitor of 1920 x 1080 with 40 pixels taken off its work area, so the settings do
  // not depend on the screen of the machine.
  std::shared_ptr<CBrowserSetting> settings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, [] {
        return MonitorList{{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
      });
  platform::ComPtr<IYolCatalogInfoManager> localStore_;
  platform::ComPtr<IYolCatalogInfoManager> networkStore_;
  platform::ComPtr<IYolWatchFolderSetting> setting_;
  // The order counts, as tests address the entries by position. The flags 0, 2 and 1 give an
  // importer without a password, one with a password and one that is not offered.
  std::vector<platform::ComPtr<IYolImporter>> importers_{
      platform::ComPtr<IYolImporter>(new DescribedImporter(L"Movie", L"", kMovieImporter, 0)),
      platform::ComPtr<IYolImporter>(new DescribedImporter(L"Package", L"Content package", kPackageImporter, 2)),
      platform::ComPtr<IYolImporter>(new DescribedImporter(L"Hidden", L"Hidden", kHiddenImporter, 1))};
  std::wstring givenName_ = L"New preset";
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

TEST_F(PresetDialog, RefusalsLeaveTheDialogOpenAndTheSettingUnwritten) {
  const std::wstring missing = Wide(data_.Path() / "nowhere");
  // given is the name the dialog starts with, name and folder what is typed into it; text and
  // style describe the one box that must appear.
  struct Case {
    const char* what;
    bool addMode;
    std::wstring given;
    std::wstring name;
    std::wstring folder;
    bool network;
    std::wstring text;
    UINT style;
  };
  // The three questions about an unusable folder share this sentence and differ in the reason on
  // the second line.
  const std::wstring continueText =
      L"The folder specified in the search folder does not seem to exist. Are you sure you want to continue with "
      L"this setting?";
  // The rows also fix the order of the checks. Knee? has no usable folder either, yet the name is
  // what gets reported. An edit from Knee to KNEE counts as a changed name, so it is looked up
  // and, as case is ignored there, meets the stored Knee. com1.txt is refused for its name
  // although it does not exist either, because Windows reserves com1 even with an extension.
  const Case cases[] = {
      {"a colon in the name", true, L"", L"Knee:Left", Wide(folder_), false,
       L"Preset names cannot contain the following characters: \\/: *? \"< > |", MB_OK | MB_ICONERROR},
      {"a question mark before any other check", true, L"", L"Knee?", L"", false,
       L"Preset names cannot contain the following characters: \\/: *? \"< > |", MB_OK | MB_ICONERROR},
      {"a name taken in another case", true, L"", L"KNEE", Wide(folder_), false,
       L"The preset you entered already exists. Please specify a different name.", MB_OK | MB_ICONERROR},
      {"an edit changing only the case", false, L"Knee", L"KNEE", Wide(folder_), false,
       L"The preset you entered already exists. Please specify a different name.", MB_OK | MB_ICONERROR},
      {"a reserved device name", true, L"", L"Hip", Wide(data_.Path() / "com1.txt"), false,
       continueText + L"\r\n(The path contains characters that cannot be used)", kQuestion},
      {"a missing folder", true, L"", L"Hip", missing, false,
       continueText + L"\r\n(The specified folder cannot be found.)", kQuestion},
      {"a file", true, L"", L"Hip", Wide(file_), false, continueText + L"\r\n(The specified path is not a folder)",
       kQuestion},
      {"a local folder for the network store", true, L"", L"Hip", Wide(folder_), true,
       L"It is specified as the search folder for local folders. It may not be accessible from another PC. Are you "
       L"sure you want to set it?",
       kQuestion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    givenName_ = c.given;
    auto dialog = Make(c.addMode, c.network ? networkStore_.Get() : localStore_.Get());
    Type(*dialog, 1146, c.name);
    // An empty folder field would disable OK, so the row without a folder types x instead.
    Type(*dialog, 1102, c.folder.empty() ? L"x" : c.folder);
    const std::size_t before = boxes_.Requests().size();
    boxes_.Answer(IDNO);
    EXPECT_FALSE(PressOk(*dialog));
    ASSERT_EQ(boxes_.Requests().size(), before + 1);
    EXPECT_EQ(boxes_.Requests().back().text, c.text);
    EXPECT_EQ(boxes_.Requests().back().caption, L"Confirm");
    EXPECT_EQ(boxes_.Requests().back().style, c.style);
    EXPECT_EQ(Control<QLineEdit>(*dialog, 1146)->text().toStdWString(), c.name) << "the input stays";
    // setting_ is shared by all rows, so one row that wrote to it would also fail those after it.
    EXPECT_EQ(std::wstring(setting_->GetFolderPath()), L"");
  }
}

TEST_F(PresetDialog, YesToAMissingFolderStoresItWithTheChosenImporter) {
  auto dialog = Make(true, localStore_.Get());
  const std::wstring missing = Wide(data_.Path() / "later");
  Type(*dialog, 1146, L"Hip");
  Type(*dialog, 1102, missing);
  Type(*dialog, 1270, L"viewer");
  Type(*dialog, 1271, L"s3cret-share");
  Type(*dialog, 1291, L"file-key");
  QComboBox* importers = Control<QComboBox>(*dialog, 323);
  ASSERT_EQ(importers->count(), 2) << "the importer with flag 1 is not offered";
  EXPECT_EQ(importers->itemText(0), QStringLiteral("Movie")) << "the internal name stands in for an empty one";
  EXPECT_EQ(importers->currentText(), QStringLiteral("Content package")) << "the last used importer by default";
  EXPECT_TRUE(Control<QLineEdit>(*dialog, 1291)->isEnabled());
  // Movie carries flag 0, so the file password typed before no longer applies; the field is locked
  // at once, before OK.
  importers->setCurrentIndex(0);
  EXPECT_FALSE(Control<QLineEdit>(*dialog, 1291)->isEnabled()) << "only flag 2 takes a password";
  Control<QCheckBox>(*dialog, 1012)->setChecked(false);

  boxes_.Answer(IDYES);
  ASSERT_TRUE(PressOk(*dialog));
  EXPECT_EQ(dialog->GetPresetName(), L"Hip");
  EXPECT_EQ(std::wstring(setting_->GetFolderPath()), missing);
  EXPECT_EQ(std::wstring(setting_->GetImporterName()), L"Movie");
  EXPECT_EQ(*setting_->GetImporterGuid(), kMovieImporter);
  LPCWSTR user = nullptr;
  LPCWSTR password = nullptr;
  ASSERT_EQ(setting_->GetUserNamePassword(&user, &password), S_OK);
  EXPECT_EQ(std::wstring(user), L"viewer");
  EXPECT_EQ(std::wstring(password), L"s3cret-share");
  EXPECT_EQ(setting_->GetSearchSubFolder(), 0);
  EXPECT_EQ(std::wstring(setting_->GetAnalysisPluginName()), L"");
  EXPECT_EQ(settings_->GetLastUseImporter(), kMovieImporter);
  // Neither the share password nor the file key may show up in any log line, not even as part of a
  // longer text, hence find and not a comparison.
  for (const auto& line : log_->Lines()) {
    EXPECT_EQ(line.text.find(L"s3cret-share"), std::wstring::npos) << platform::WideToUtf8(line.text);
    EXPECT_EQ(line.text.find(L"file-key"), std::wstring::npos) << platform::WideToUtf8(line.text);
  }
}

TEST_F(PresetDialog, OkStaysDisabledWithoutANameAFolderOrAnImporter) {
  auto dialog = Make(true, localStore_.Get());
  QPushButton* ok = Control<QPushButton>(*dialog, IDOK);
  Type(*dialog, 1146, L"Hip");
  Type(*dialog, 1102, L"");
  EXPECT_FALSE(ok->isEnabled());
  Type(*dialog, 1102, Wide(folder_));
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(*dialog, 1271)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Control<QLineEdit>(*dialog, 1291)->echoMode(), QLineEdit::Password);

  importers_.resize(3);
  // What remains is the importer with flag 1, which the dialog does not offer, so its list is
  // empty.
  importers_.erase(importers_.begin(), importers_.begin() + 2);
  auto hiddenOnly = Make(true, localStore_.Get());
  Type(*hiddenOnly, 1146, L"Hip");
  Type(*hiddenOnly, 1102, Wide(folder_));
  EXPECT_FALSE(Control<QPushButton>(*hiddenOnly, IDOK)->isEnabled());
  // Goes past the disabled button: accept() itself has to refuse too, and does so without a box.
  EXPECT_FALSE(PressOk(*hiddenOnly));
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(PresetDialog, TheProductsSwitchesShortenTheDialog) {
  givenName_ = L"Knee";
  ASSERT_EQ(setting_->SetFolderPath(Wide(folder_).c_str()), S_OK);
  auto full = Make(false, localStore_.Get());
  auto noCredentials = Make(false, localStore_.Get(), false);
  auto bare = Make(false, localStore_.Get(), false, false, false);
  // The dialogs have to be shown first: isVisible is false for a child of a hidden window, which
  // would make the checks for absent fields pass by themselves.
  for (QDialog* dialog : {full.get(), noCredentials.get(), bare.get()}) {
    dialog->show();
    SaveScreenshot(*dialog);
  }
  EXPECT_LT(noCredentials->height(), full->height());
  EXPECT_LT(bare->height(), noCredentials->height());
  EXPECT_FALSE(Control<QLineEdit>(*noCredentials, 1270)->isVisible());
  EXPECT_FALSE(Control<QPushButton>(*noCredentials, 1197)->isVisible());
  EXPECT_TRUE(Control<QLineEdit>(*noCredentials, 1291)->isVisible());
  EXPECT_FALSE(Control<QLineEdit>(*bare, 1291)->isVisible());
  EXPECT_FALSE(Control<QComboBox>(*bare, 1257)->isVisible());
  EXPECT_EQ(Control<QComboBox>(*full, 1257)->currentText(), QStringLiteral("Not specified"));
  // Knee is in the local store, so a lookup would have refused it as taken.
  EXPECT_TRUE(PressOk(*bare)) << "an unchanged name of an edited preset is not looked up";
}

TEST_F(PresetDialog, AnotherImportersLongerDescriptionIsShownWhole) {
  importers_[1] = platform::ComPtr<IYolImporter>(new DescribedImporter(
      L"Package", L"Content package", kPackageImporter, 2,
      L"The contents recorded by a network encoder or copied from a server are loaded as a clip.\n"
      L"If a user-specified password is used to encrypt information, enter the password set on the recording "
      L"device."));
  // The dialog opens on the short description; the desktop's font decides
  // how many lines the long one wraps onto.
  ASSERT_EQ(setting_->SetImporterGuid(&kMovieImporter), S_OK);
  // The application font is global and outlives the test, so it is put back at the end for the
  // tests that follow.
  const QFont testFont = QApplication::font();
  for (int points : {9, 11, 14}) {
    SCOPED_TRACE(points);
    QApplication::setFont(QFont(testFont.family(), points));
    auto dialog = Make(true, localStore_.Get(), false, true, false);
    dialog->show();
    // Layout and resize run through posted events; without handling them the geometry read below
    // could be the old one.
    QCoreApplication::processEvents();
    auto* description = Control<QLabel>(*dialog, 1230);
    auto* importers = Control<QComboBox>(*dialog, 323);
    // Long, short and long again: the dialog has to grow for the long text a second time, after
    // the short one has been shown.
    for (int index : {1, 0, 1}) {
      SCOPED_TRACE(index);
      importers->setCurrentIndex(index);
      QCoreApplication::processEvents();
      // heightForWidth gives the height the wrapped text needs at the label's present width;
      // anything lower would cut off its last lines.
      EXPECT_GE(description->height(), description->heightForWidth(description->width()))
          << description->text().toStdString();
      EXPECT_TRUE(dialog->rect().contains(description->geometry())) << "the description lies inside the dialog";
      EXPECT_EQ(CutControls(*dialog), std::vector<std::string>{});
    }
    SaveScreenshot(*dialog, std::to_string(points) + "pt");
  }
  QApplication::setFont(testFont);
}

// A failed ASSERT leaves this helper but not the calling test, which goes on with the plug-in
// partly registered.
void RegisterPlugin(const wchar_t* key, std::initializer_list<std::pair<const wchar_t*, std::wstring>> values) {
  platform::RegistryKey plugin;
  ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine,
                                          std::wstring(L"SOFTWARE\\Halden\\Quillon\\Plugins\\") + key, plugin),
            S_OK);
  for (const auto& [name, value] : values) ASSERT_EQ(plugin.SetString(name, value), S_OK);
}

TEST_F(PresetDialog, AnalysisPluginsAreOfferedByNameAndTheStoredOneIsSelected) {
  // The three keys differ in what they lack: a has both names, b has no display name and falls
  // back to its plug-in name, c has no plug-in name and is left out.
  RegisterPlugin(L"a",
                 {{L"PluginName", L"Scope"}, {L"DisplayName", L"Scope finder"}, {L"Description", L"Finds scopes"}});
  RegisterPlugin(L"b", {{L"PluginName", L"Bleed"}, {L"Description", L"Finds bleeding"}});
  RegisterPlugin(L"c", {{L"DisplayName", L"Nameless"}});
  ASSERT_EQ(setting_->SetAnalysisPluginName(L"BLEED"), S_OK);
  auto dialog = Make(true, localStore_.Get());
  QComboBox* plugins = Control<QComboBox>(*dialog, 1257);
  QStringList entries;
  for (int i = 0; i < plugins->count(); ++i) entries << plugins->itemText(i);
  // Scope finder, Bleed and the entry for no plug-in, which makes three; Nameless is not counted.
  EXPECT_EQ(entries.size(), 3) << entries.join(QStringLiteral(", ")).toStdString();
  EXPECT_TRUE(entries.contains(QStringLiteral("Scope finder")));
  EXPECT_FALSE(entries.contains(QStringLiteral("Nameless"))) << "a plug-in without a name is not offered";
  EXPECT_EQ(plugins->currentText(), QStringLiteral("Bleed")) << "the name is matched without case";
  EXPECT_EQ(Control<QLabel>(*dialog, 1231)->text(), QStringLiteral("Finds bleeding"));

  plugins->setCurrentIndex(0);
  EXPECT_EQ(Control<QLabel>(*dialog, 1231)->text(), QString());
  plugins->setCurrentIndex(plugins->findText(QStringLiteral("Scope finder")));
  Type(*dialog, 1146, L"Hip");
  Type(*dialog, 1102, Wide(folder_));
  ASSERT_TRUE(PressOk(*dialog));
  // The setting gets the plug-in name and not the display name that was picked from the list.
  EXPECT_EQ(std::wstring(setting_->GetAnalysisPluginName()), L"Scope");
}

TEST_F(PresetDialog, BrowseStartsAtTheFolderAndTakesThePickedOne) {
  ScriptedPickers pickers;
  services_->files = &pickers;
  auto dialog = Make(true, localStore_.Get());
  Type(*dialog, 1102, Wide(folder_));
  pickers.AnswerPath(std::nullopt);
  pickers.AnswerPath(L"/srv/records");
  QPushButton* browse = Control<QPushButton>(*dialog, 1037);
  browse->click();
  EXPECT_EQ(Control<QLineEdit>(*dialog, 1102)->text().toStdWString(), Wide(folder_))
      << "a cancelled picker changes nothing";
  browse->click();
  EXPECT_EQ(Control<QLineEdit>(*dialog, 1102)->text(), QStringLiteral("/srv/records"));
  ASSERT_EQ(pickers.Requests().size(), 2u);
  EXPECT_EQ(pickers.Requests()[0].title, L"Please specify a search folder");
  EXPECT_EQ(pickers.Requests()[0].start, Wide(folder_));
}

class PresetDialogShare : public PresetDialog {
 protected:
  // One server for the whole suite. It stays null in a build without test settings, and the port
  // variable is set only if the server came up.
  static void SetUpTestSuite() {
    if (!BuildHasTestSettings()) return;
    server_ = new SambaServer();
    if (server_->Failure().empty()) setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
  }
  static void TearDownTestSuite() {
    // Sessions are closed while the server can still answer; deleting a null server_ has no effect
    // when none was started.
    smb_sessions::CloseAll();
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // Has to come before the next line, which reads server_ and would find null in a build without
    // test settings.
    SKIP_WITHOUT_TEST_SETTING("VYRA_TEST_SMB_PORT");
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    smb_sessions::CloseAll();
    fs::create_directories(fs::path(server_->ShareFolder()) / "dir");
  }

  static SambaServer* server_;
};

SambaServer* PresetDialogShare::server_ = nullptr;

TEST_F(PresetDialogShare, ConnectLogsInAsTheServersUserAndReportsTheAnswer) {
  const std::wstring password = platform::Utf8ToWide(SambaServer::Password());
  auto dialog = Make(true, localStore_.Get());
  Type(*dialog, 1102, L"//127.0.0.1/share/dir");
  Type(*dialog, 1270, L"nobody");
  Type(*dialog, 1271, password);
  boxes_.Answer(IDOK);
  dialog->OnConnect();
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Connection succeeded");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONINFORMATION);
  EXPECT_TRUE(log_->Mentions(L"full username : 127.0.0.1\\nobody"));

  // Otherwise the session opened with the right password could still serve the second attempt.
  smb_sessions::CloseAll();
  Type(*dialog, 1271, L"not the password");
  boxes_.Answer(IDOK);
  dialog->OnConnect();
  ASSERT_EQ(boxes_.Requests().size(), 2u);
  // rfind from position 0 tests for the beginning alone, so the reason in the brackets is left
  // open.
  EXPECT_EQ(boxes_.Requests()[1].text.rfind(L"Connection failed\r\n(", 0), 0u)
      << platform::WideToUtf8(boxes_.Requests()[1].text);
  EXPECT_EQ(boxes_.Requests()[1].caption, L"Error");
  EXPECT_EQ(boxes_.Requests()[1].style, MB_OK | MB_ICONERROR);
  for (const auto& line : log_->Lines()) {
    EXPECT_EQ(line.text.find(password), std::wstring::npos) << platform::WideToUtf8(line.text);
    EXPECT_EQ(line.text.find(L"not the password"), std::wstring::npos) << platform::WideToUtf8(line.text);
  }
}

TEST_F(PresetDialogShare, AShareFolderIsAcceptedForTheNetworkStore) {
  auto dialog = Make(true, networkStore_.Get());
  Type(*dialog, 1146, L"Shared");
  Type(*dialog, 1102, L"//127.0.0.1/share/dir");
  Type(*dialog, 1270, L"nobody");
  Type(*dialog, 1271, platform::Utf8ToWide(SambaServer::Password()));
  ASSERT_TRUE(PressOk(*dialog));
  // No box at all: the question about local folders, which this store asks for folder_, does not
  // apply to a share.
  EXPECT_TRUE(boxes_.Requests().empty());
  EXPECT_EQ(std::wstring(setting_->GetFolderPath()), L"//127.0.0.1/share/dir");
}

TEST_F(PresetDialogShare, AFileOnTheShareIsNoFolder) {
  std::ofstream(fs::path(server_->ShareFolder()) / "dir" / "record.mp4") << "not a folder";
  auto dialog = Make(true, networkStore_.Get());
  Type(*dialog, 1146, L"Shared");
  Type(*dialog, 1102, L"//127.0.0.1/share/dir/record.mp4");
  Type(*dialog, 1270, L"nobody");
  Type(*dialog, 1271, platform::Utf8ToWide(SambaServer::Password()));
  boxes_.Answer(IDNO);
  EXPECT_FALSE(PressOk(*dialog));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  // From the last line break on, the text is the reason alone; the general question before it is
  // checked with the local folders.
  EXPECT_EQ(boxes_.Requests()[0].text.substr(boxes_.Requests()[0].text.rfind(L"\r\n")),
            L"\r\n(The specified path is not a folder)");
  EXPECT_EQ(std::wstring(setting_->GetFolderPath()), L"");
}

TEST_F(PresetDialogShare, AFolderOnAMountedShareIsCheckedAndStoredInItsUncForm) {
  // The share's own folder stands for its mount point.
  const MountTable mounts = MountTable::Parse("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n40 22 0:50 / " +
                                              server_->ShareFolder() + " rw - cifs //127.0.0.1/share rw\n");
  std::vector<IYolImporter*> importers{importers_[0].Get()};
  CDlgAddCatalog dialog(log_.Get(), settings_, TRUE, TRUE, TRUE, TRUE, &givenName_, setting_.Get(), importers,
                        networkStore_.Get(), mounts);
  Type(dialog, 1146, L"Mounted");
  Type(dialog, 1102, platform::Utf8ToWide(server_->ShareFolder() + "/dir"));
  Type(dialog, 1270, L"nobody");
  Type(dialog, 1271, platform::Utf8ToWide(SambaServer::Password()));
  ASSERT_TRUE(PressOk(dialog));
  EXPECT_TRUE(boxes_.Requests().empty());
  EXPECT_TRUE(log_->Mentions(L"path convert to UNC : //127.0.0.1/share/dir"));
  EXPECT_TRUE(log_->Mentions(L"full username : 127.0.0.1\\nobody"));
  EXPECT_EQ(std::wstring(setting_->GetFolderPath()), L"//127.0.0.1/share/dir");
}

}  // namespace

namespace {

// A store whose lookups fail (here one that never opened) says nothing
// about the name: the user learns that the store could not be read.
TEST_F(PresetDialog, AStoreThatCannotBeReadRefusesThePresetWithoutCallingTheNameTaken) {
  platform::ComPtr<IYolCatalogInfoManager> unread;
  const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, Wide(data_.Path() / "unread"),
                                              L"Library", L"Favorites", Wide(data_.Path() / "thumbs")};
  // Creation succeeds although the store is never opened; the failure shows only when OK looks up
  // the name.
  ASSERT_EQ(CreateDummyCatalogInfoManager(unread.ReleaseAndGetAddressOf(), arguments, log_.Get()), S_OK);
  auto dialog = Make(true, unread.Get());
  Type(*dialog, 1146, L"Hip");
  Type(*dialog, 1102, Wide(folder_));
  boxes_.Answer(IDOK);
  EXPECT_FALSE(PressOk(*dialog));
  ASSERT_FALSE(boxes_.Requests().empty());
  EXPECT_EQ(boxes_.Requests().back().text, L"The preset store could not be read, so the preset was not registered.");
  EXPECT_EQ(boxes_.Requests().back().style, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

// A preset importer that says which names it takes: those ending in suffix.
class NamingImporter final : public IdleImporter<IYolImporterFileNames> {
 public:
  NamingImporter(std::wstring name, const GUID& id, std::wstring suffix)
      : name_(std::move(name)), id_(id), suffix_(std::move(suffix)) {}
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = IMPORTER_DESC{name_.c_str(), id_, 0, 0, name_.c_str(), L""};
    return S_OK;
  }
  BOOL TakesFileName(LPCWSTR name) noexcept override {
    // An exact comparison: with the suffix .mp4 it takes a.mp4 but not a.MP4.
    return std::wstring_view(name).ends_with(suffix_) ? TRUE : FALSE;
  }

 private:
  std::wstring name_;
  GUID id_;
  std::wstring suffix_;
};

// A folder of recordings only gets the importer that reads them, whatever
// importer was used last; a folder of content files the content importer.
TEST_F(PresetDialog, TheFoldersFilesChooseTheImporterOfANewPreset) {
  importers_ = {platform::ComPtr<IYolImporter>(new NamingImporter(L"Content", kPackageImporter, L".hdx")),
                platform::ComPtr<IYolImporter>(new NamingImporter(L"Movie", kMovieImporter, L".mp4"))};
  // The last used importer is the content one, so choosing Movie for the recordings can only come
  // from the files.
  settings_->SetLastUseImporter(kPackageImporter);
  const fs::path movies = data_.Path() / "movies";
  const fs::path packages = data_.Path() / "packages";
  // packages also holds an .mp4 file, so both importers take something there and the content
  // importer still has to win.
  for (const fs::path& file : {movies / "a.mp4", movies / "b.mp4", packages / "c.hdx", packages / "c-1.mp4"}) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  struct Case {
    const char* what;
    fs::path folder;
    const char* importer;
  };
  const Case cases[] = {{"only recordings", movies, "Movie"}, {"content files", packages, "Content"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto dialog = Make(true, localStore_.Get());
    QLineEdit* folder = Control<QLineEdit>(*dialog, 1102);
    folder->setText(QString::fromStdWString(Wide(c.folder)));
    // Stands for leaving the field, which is when the files are looked at; setText alone does not
    // emit it.
    Q_EMIT folder->editingFinished();
    EXPECT_EQ(Control<QComboBox>(*dialog, 323)->currentText(), QString::fromLatin1(c.importer));
  }
}

}  // namespace
