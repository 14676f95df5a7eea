/*
 * Drives the copy destination dialog without real drives or message boxes, and checks how volume
 * labels are read. The fixture gives the dialog a catalog store, settings in a temporary registry
 * folder and drive functions that answer from its own fields. Settings, presets and the drive list
 * have to be arranged before the dialog is made, because it fills and preselects its controls from
 * them. A test then changes controls, presses OK and compares the dialog's getters with what was
 * written to the settings, which should change only for an accepted choice.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ScopedVariable.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/dialogs/CDlgSelectCopyDest.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "common/files/VolumeProvider.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBox.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

namespace {

constexpr GUID kMovieImporter = platform::MakeGuid("0B0C6D52-4E7E-4B4B-9B8F-1D2E3F405162");

// accept() is called directly, so no event loop is needed. The result is reset first because a
// test may press OK several times on one dialog, and a refusal shows only as a result that stays
// Rejected.
bool PressOk(QDialog& dialog) {
  dialog.setResult(QDialog::Rejected);
  dialog.accept();
  return dialog.result() == QDialog::Accepted;
}

// Controls carry their numeric id as object name: 1112 is the preset list, 1057 the drive list,
// 1102 the folder field and 1012 the box for saving a new preset. A wrong id or widget type gives
// null.
template <typename Widget>
Widget* Control(QDialog& dialog, const char* id) {
  return dialog.findChild<Widget*>(QString::fromLatin1(id));
}

// Finds the radio buttons by their order in the dialog: 0 is a preset, 1 a folder and 2 a drive.
// The same numbers are stored as the action in the settings, so reordering the buttons would break
// both.
QRadioButton* Kind(QDialog& dialog, int kind) { return dialog.findChildren<QRadioButton*>().at(kind); }

class CopyDestinationDialog : public testing::Test {
 protected:
  CopyDestinationDialog() {
    services_->messageBoxes = &boxes_;
    settings_->Load();
    const std::wstring root = platform::Utf8ToWide(data_.Path().string());
    const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, root + L"/local", L"Library",
                                                L"Favorites", root + L"/thumbs"};
    EXPECT_EQ(CreateCatalogInfoManager(store_.ReleaseAndGetAddressOf(), arguments, log_.Get()), S_OK);
    // Reads driveList_ through the fixture at each call and hands out fresh copies, so the dialog
    // never shares entries with the test.
    drives_.list = [this](IJovLogWriter*, JovRemovableDriveList* list) {
      list->clear();
      for (const auto& drive : driveList_) list->push_back(std::make_shared<JOV_REMOVABLE_DRIVE_INFO>(drive));
      return S_OK;
    };
    // Notes each folder it is asked about, so tests can see whether and with what path the check
    // ran. Only paths under /media/cdrom count as optical, and only those can be refused, when
    // discWritable_ is false.
    drives_.checkWritable = [this](IJovLogWriter*, HWND, const wchar_t* folder, int* isOptical, int* writable) {
      checked_.push_back(folder);
      *isOptical = std::wstring(folder).starts_with(L"/media/cdrom") ? 1 : 0;
      *writable = *isOptical && !discWritable_ ? 0 : 1;
      return *writable ? S_OK : E_FAIL;
    };
    // Only the stick has a label, so a drive with neither a label nor a name can be tested as
    // well.
    drives_.volumeLabel = [](const std::wstring& mountPoint) -> std::optional<std::wstring> {
      if (mountPoint == L"/media/stick/") return L"STICK";
      return std::nullopt;
    };
  }

  // With withWatchFolder false the folder argument is ignored and the preset has no search folder
  // at all, which is a different case from an empty path.
  void AddPreset(const std::wstring& name, const std::wstring& folder, bool withWatchFolder = true) {
    platform::ComPtr<IYolCatalogInfo> preset;
    ASSERT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name.c_str(), kCatalogTypeUser, nullptr, store_.Get()),
              S_OK);
    if (withWatchFolder) {
      platform::ComPtr<IYolWatchFolderSetting> setting;
      EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
      ASSERT_EQ(setting->SetFolderPath(folder.c_str()), S_OK);
      ASSERT_EQ(setting->SetImporterGuid(&kMovieImporter), S_OK);
      ASSERT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
    }
    ASSERT_EQ(store_->AddCatalogInfo(preset.Get()), S_OK);
  }

  std::unique_ptr<CDlgSelectCopyDest> Make() {
    return std::make_unique<CDlgSelectCopyDest>(log_.Get(), store_.Get(), settings_, drives_);
  }

  TemporaryFolder data_;
  // Members are built in this order: the folder must exist before the variable can name it, and
  // the variable must be set before settings_ is made and loaded, or the settings would not come
  // from this test's registry folder.
  ScopedVariable registry_{"VYRA_REGISTRY_FOLDER", (data_.Path() / "registry").string()};
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::Utf8ToWide(data_.Path().string()));
  std::shared_ptr<CBrowserSetting> settings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, [] {
        // One fixed monitor, with 40 pixels kept out of the work area, makes the settings
        // independent of the screen the tests run on.
        return MonitorList{{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
      });
  platform::ComPtr<IYolCatalogInfoManager> store_;
  std::vector<JOV_REMOVABLE_DRIVE_INFO> driveList_;
  CopyDestinationDrives drives_;
  std::vector<std::wstring> checked_;
  bool discWritable_ = true;
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

}  // namespace

TEST_F(CopyDestinationDialog, WithoutPresetsOrDrivesOnlyAFullFolderPathIsOffered) {
  auto dialog = Make();
  SaveScreenshot(*dialog);
  EXPECT_TRUE(Kind(*dialog, 1)->isChecked()) << "kind 0 from the missing setting falls back to the folder";
  EXPECT_FALSE(Kind(*dialog, 0)->isEnabled());
  EXPECT_FALSE(Kind(*dialog, 2)->isEnabled());
  EXPECT_FALSE(Control<QComboBox>(*dialog, "1112")->isEnabled());
  EXPECT_FALSE(Control<QComboBox>(*dialog, "1057")->isEnabled());
  EXPECT_TRUE(Control<QLineEdit>(*dialog, "1102")->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(*dialog, "1012")->isChecked()) << "a new preset is offered by default";

  // A relative path, an empty one and a home shortcut are all refused; the tilde is not expanded.
  for (const wchar_t* relative : {L"clips/out", L"", L"~/clips"}) {
    SCOPED_TRACE(platform::WideToUtf8(relative));
    Control<QLineEdit>(*dialog, "1102")->setText(QString::fromWCharArray(relative));
    // The answer is queued before OK is pressed, because the box is raised and answered inside
    // that call.
    boxes_.Answer(IDOK);
    const std::size_t before = boxes_.Requests().size();
    EXPECT_FALSE(PressOk(*dialog));
    ASSERT_EQ(boxes_.Requests().size(), before + 1);
    EXPECT_EQ(boxes_.Requests().back().text, L"The path must be specified as a full path");
    EXPECT_EQ(boxes_.Requests().back().caption, L"Error");
    EXPECT_EQ(boxes_.Requests().back().style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(std::wstring(settings_->GetCopyDlgDstFolder()), L"") << "nothing is kept from a refused choice";
  }
  // The full path rule is applied before the drive functions are asked, so a refused text never
  // reaches the writable check.
  EXPECT_TRUE(checked_.empty());

  Control<QLineEdit>(*dialog, "1102")->setText(QStringLiteral("/srv/clips"));
  Control<QCheckBox>(*dialog, "1012")->setChecked(false);
  ASSERT_TRUE(PressOk(*dialog));
  EXPECT_EQ(dialog->GetDestinationFolder(), L"/srv/clips");
  EXPECT_EQ(dialog->GetSaveAsPreset(), 0);
  EXPECT_EQ(checked_, std::vector<std::wstring>{L"/srv/clips"});
  EXPECT_EQ(settings_->GetCopyDlgAction(), 1);
  EXPECT_EQ(std::wstring(settings_->GetCopyDlgDstFolder()), L"/srv/clips");
  EXPECT_EQ(settings_->GetCopyDlgNewCatalog(), 0);
}

TEST_F(CopyDestinationDialog, ListsPresetsWithFoldersAndDrivesByRootAndName) {
  AddPreset(L"Knee", L"/data/knee");
  AddPreset(L"NoFolder", L"", false);
  AddPreset(L"Hip", L"/data/hip");
  // Hip is the second preset in the list, so finding it selected proves the stored name was used
  // and not just the first row.
  settings_->SetCopyDlgCatalogName(L"Hip");
  settings_->SetCopyDlgAction(0);
  // One drive for each way of naming a row: a label read from the volume, neither label nor name,
  // a name supplied with the drive, and a name without a root.
  driveList_ = {{L"/media/stick/", L""}, {L"/media/gone/", L""}, {L"/media/cdrom/", L"BD-RE XR"}, {L"", L"DVD-RW"}};
  auto dialog = Make();
  SaveScreenshot(*dialog);
  QComboBox* presets = Control<QComboBox>(*dialog, "1112");
  ASSERT_EQ(presets->count(), 2) << "a preset without a search folder is no destination";
  EXPECT_EQ(presets->itemText(0), "Knee - /data/knee");
  EXPECT_EQ(presets->currentText(), "Hip - /data/hip") << "the last choice is preselected";
  QComboBox* drives = Control<QComboBox>(*dialog, "1057");
  // The closing slash is dropped for display. The drive without label or name still takes a row,
  // with empty text, so row numbers keep matching the drive list.
  const QStringList shown{"/media/stick - STICK", "", "/media/cdrom - BD-RE XR", "DVD-RW"};
  ASSERT_EQ(drives->count(), shown.size());
  for (int i = 0; i < drives->count(); ++i) EXPECT_EQ(drives->itemText(i), shown[i]);
  EXPECT_TRUE(Kind(*dialog, 0)->isChecked());
  EXPECT_TRUE(presets->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(*dialog, "1102")->isEnabled());
  EXPECT_FALSE(drives->isEnabled());

  ASSERT_TRUE(PressOk(*dialog));
  EXPECT_EQ(dialog->GetDestinationPresetName(), L"Hip");
  EXPECT_EQ(dialog->GetDestinationFolder(), L"/data/hip");
  // The importer comes from the chosen preset's watch folder setting, along with its folder.
  EXPECT_EQ(dialog->GetImporterId(), kMovieImporter);
  EXPECT_EQ(dialog->GetSaveAsPreset(), 0);
  EXPECT_EQ(settings_->GetCopyDlgAction(), 0);
  EXPECT_EQ(std::wstring(settings_->GetCopyDlgCatalogName()), L"Hip");
}

TEST_F(CopyDestinationDialog, AnOpticalDiscThatCannotTakeDataKeepsTheDialogOpen) {
  settings_->SetCopyDlgAction(2);
  driveList_ = {{L"/media/cdrom/", L"BD-RE XR"}, {L"/media/stick/", L""}};
  auto dialog = Make();
  EXPECT_TRUE(Kind(*dialog, 2)->isChecked());
  EXPECT_FALSE(Kind(*dialog, 0)->isEnabled()) << "no presets";
  EXPECT_TRUE(Control<QComboBox>(*dialog, "1057")->isEnabled());
  EXPECT_FALSE(Control<QComboBox>(*dialog, "1112")->isEnabled());
  // The dialog already exists, but the check reads this field when OK is pressed, so the change
  // still takes effect.
  discWritable_ = false;
  EXPECT_FALSE(PressOk(*dialog));
  EXPECT_EQ(checked_, std::vector<std::wstring>{L"/media/cdrom/"});
  EXPECT_EQ(settings_->GetCopyDlgAction(), 2);
  EXPECT_EQ(std::wstring(settings_->GetCopyDlgCatalogName()), L"") << "nothing written";

  // The disc flag is still false; the stick passes because it is not optical. Its folder comes
  // back with the closing slash, unlike the text shown in the list.
  Control<QComboBox>(*dialog, "1057")->setCurrentIndex(1);
  ASSERT_TRUE(PressOk(*dialog));
  EXPECT_EQ(dialog->GetDestinationFolder(), L"/media/stick/");
  EXPECT_EQ(dialog->GetDestinationPresetName(), L"");

  // Choosing another kind switches the enabled controls at once, without OK being pressed.
  Kind(*dialog, 1)->click();
  EXPECT_TRUE(Control<QLineEdit>(*dialog, "1102")->isEnabled());
  EXPECT_FALSE(Control<QComboBox>(*dialog, "1057")->isEnabled());
}

TEST(VolumeLabels, AMountPointNoVolumeServesHasNoLabel) {
  class NoVolumes final : public VolumeProvider {
   public:
    std::vector<MountedVolume> MountedVolumes() override {
      // The volume is listed without a closing slash and asked for with one. Its device node does
      // not exist, so even the listed mount point yields no label, only an empty result instead of
      // an error.
      MountedVolume stick;
      stick.mountPoint = "/media/stick";
      stick.deviceNode = "/nonexistent/sdz1";
      return {stick};
    }
    std::vector<UsbStorageDevice> UsbStorageDevices(int&) override { return {}; }
  } volumes;
  EXPECT_EQ(ReadVolumeLabel(volumes, L"/media/other/"), std::nullopt);
  EXPECT_EQ(ReadVolumeLabel(volumes, L"/media/stick/"), std::nullopt) << "a device node that cannot be read";
}
