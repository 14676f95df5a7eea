#pragma once
// The export page ("Encode preset", the preset's description, "Destination
// folder", "Filename", "Post processing") that the export dialog places
// above its channel check boxes. It offers the presets this machine can
// encode with, describes the selected one with the size estimate of the
// checked channels, and keeps the destination, name and post action the
// export will use.
//
// Threads: the UI thread.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "JovExEncode/exportpage/PostActions.h"
#include "JovExEncode/exportpage/PresetOffer.h"
#include "JovExEncode/postaction/ContentInstallerInfo.h"
#include "JovExEncode/presetdetails/SizeEstimate.h"
#include "JovExporter.h"
#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"
#include "common/exporters/CExSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// Posted to the owner whenever the selected preset changes.
constexpr UINT WM_EXPORT_PRESET_CHANGED = 34225;

struct ExportPageParams {
  HWND owner = nullptr;
  platform::ComPtr<IJovProductPlayerSetting> product;
  platform::ComPtr<IJovLogWriter> log;
  std::shared_ptr<CExSetting> settings;
  platform::ComPtr<IRovaTimeLineFilePlayer> player;
  std::wstring title;
  ChannelInOutLists inOuts;
  platform::ComPtr<IUnknown> contentParser;
  std::shared_ptr<const CONTENT_INSTALLER_ARG_INFO> installerArguments;
  platform::ComPtr<IJovFixedDestFolderCallback> fixedDestinations;
  // A channel of the export has masks: only presets that encode can paint them.
  bool masksSet = false;
};

// Where the page finds its presets, the machine's hardware, the smart
// renderer and the content installer.
struct ExportPageEnvironment {
  std::function<PresetList(IJovProductPlayerSetting*, IJovLogWriter*)> enumeratePresets;
  std::function<HardwareEncoders()> probeHardware;
  std::function<std::wstring(IJovLogWriter*)> detectSmartRenderer;
  std::function<bool(IJovLogWriter*)> findContentInstaller;
};
ExportPageEnvironment DefaultExportPageEnvironment();

class CDlgExportMain final : public QWidget {
 public:
  explicit CDlgExportMain(ExportPageParams params, QWidget* parent = nullptr,
                          ExportPageEnvironment environment = DefaultExportPageEnvironment());

  // Fills the page: the presets, the destination and the post actions.
  void OnInitDialog();
  // The description, the file name's extension, the notes and the post
  // actions follow the selected preset and the checked channels.
  void OnPresetChanged();
  void SetCheckedChannels(std::vector<INT> channels);
  INT GetChannelDurationMs(INT channel) const;
  // 1 while the selected preset hands the export to the smart renderer.
  INT IsSmartRenderer() const { return smartRenderer_; }
  platform::ComPtr<ITeskDBEncoderSetting> SelectedPreset() const;
  INT SelectedPostAction() const;
  std::wstring DestinationFolder() const;
  std::wstring FileName() const;
  const std::wstring& SmartRendererProgram() const { return smartRendererProgram_; }
  // The folder picker of the "Ref" button.
  void OnRef();
  // Keeps the preset, the post action and the folder for the next export.
  void SaveDialogSettings();

 private:
  void FillPresetCombo();
  void RefreshPostActions(INT id);
  // The file name field takes the extension (a "." put in front when it
  // has none); an empty field becomes the title with it.
  void UpdateFileNameExtension(std::wstring_view ext);
  bool RegistrationAvailable() const;
  ExportSelection Selection() const;

  ExportPageParams params_;
  ExportPageEnvironment environment_;
  CJovLog log_;
  std::wstring fileTitle_;
  std::wstring smartRendererProgram_;
  PresetList presets_;
  // The preset folder holds files, and the enumeration accepted none of them.
  bool presetFilesRefused_ = false;
  std::vector<PostActionRecord> postActions_;
  std::vector<INT> checkedChannels_;
  INT smartRenderer_ = 0;
  bool presetsWithheldForMasks_ = false;

  QComboBox* presetCombo_;
  QListWidget* details_;
  QLineEdit* folder_;
  QPushButton* ref_;
  QLineEdit* fixedNote_;
  QLineEdit* fileName_;
  QComboBox* postActionCombo_;
};
