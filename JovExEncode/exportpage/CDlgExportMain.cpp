/*
 * Runs the export page, from filling its controls to saving the choices made in them. The
 * constructor creates the controls and looks for the smart renderer; OnInitDialog must come after
 * it, since the preset offer depends on that result. From then on OnPresetChanged brings the
 * description, file name extension, smartRenderer_ and post actions in line with the selected
 * preset. Rows of the preset combo and entries of presets_ share one index, which is how the
 * selection finds its preset.
 */
#include "JovExEncode/exportpage/CDlgExportMain.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovExEncode/exportpage/FileNameField.h"
#include "JovExEncode/exportpage/HardwareProbe.h"
#include "JovExEncode/logging/CTeskLoggerHelper.h"
#include "JovExEncode/postaction/ContentInstaller.h"
#include "JovExEncode/presetdetails/PresetDetails.h"
#include "JovExEncode/presetenum/CEncoderSettingEnumerator.h"
#include "JovExEncode/presetenum/PresetFolder.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "JovExEncode/smartrender/SmartRenderer.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

// Product features: the smart renderer, and the hardware encoders allowed.
constexpr INT kFeatureQuickSync = 29;
constexpr INT kFeatureNvenc = 30;
constexpr INT kFeatureVce = 31;
constexpr INT kFeatureSmartRenderer = 32;

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

PresetList EnumeratePresets(IJovProductPlayerSetting* product, IJovLogWriter* log) {
  PresetList presets;
  platform::ComPtr<ITeskLogger> logger;
  // Without a log writer the logger stays null and nothing is logged.
  (void)CreateTeskLoggerHelper(log, logger.ReleaseAndGetAddressOf());
  platform::ComPtr<ITeskDBEncoderSettingEnumerator> enumerator;
  // A failure here looks the same to the caller as an empty folder; FillPresetCombo counts the
  // preset files to tell the two apart.
  if (FAILED(CEncoderSettingEnumerator::CreateInstance(product, logger.Get(), enumerator.ReleaseAndGetAddressOf())))
    return presets;
  for (INT i = 0; i < enumerator->GetCount(); ++i) {
    platform::ComPtr<ITeskDBEncoderSetting> preset;
    // A preset that cannot be fetched is left out, so the list may be shorter than GetCount().
    if (SUCCEEDED(enumerator->Get(i, preset.ReleaseAndGetAddressOf())) && preset) presets.push_back(preset);
  }
  return presets;
}

// Without a product every feature counts as disabled.
[[nodiscard]] bool Enabled(IJovProductPlayerSetting* product, INT feature) {
  return product && product->IsPlayerFeatureEnabled(feature) != FALSE;
}

// Gives the control its decimal id as object name and returns it with its own type, so a new
// control can be wrapped right in the initializer list.
template <typename Control>
Control* Named(Control* control, int id) {
  control->setObjectName(QString::number(id));
  return control;
}

}  // namespace

// The last entry drops the installer's path and keeps just whether one was found.
ExportPageEnvironment DefaultExportPageEnvironment() {
  return {EnumeratePresets, ProbeHardwareEncoders, DetectSmartRenderer, [](IJovLogWriter* log) {
            std::wstring path;
            return SUCCEEDED(FindContentInstaller(log, path));
          }};
}

// log_ and fileTitle_ read the member params_, because the parameter has been moved from by then.
// This relies on params_ being declared before them in the class. Every control gets the page as
// parent, so Qt deletes it together with the page.
CDlgExportMain::CDlgExportMain(ExportPageParams params, QWidget* parent, ExportPageEnvironment environment)
    : QWidget(parent),
      params_(std::move(params)),
      environment_(std::move(environment)),
      log_(params_.log.Get()),
      fileTitle_(ExportFileTitle(params_.title)),
      presetCombo_(Named(new QComboBox(this), 6001)),
      details_(Named(new QListWidget(this), 6010)),
      folder_(Named(new QLineEdit(this), 6003)),
      ref_(Named(new QPushButton(Text(ExEncodeDialogText(L"Ref", L"参照")), this), 6004)),
      fixedNote_(Named(new QLineEdit(this), 8014)),
      fileName_(Named(new QLineEdit(this), 6005)),
      postActionCombo_(Named(new QComboBox(this), 6027)) {
  setObjectName(QStringLiteral("6007"));
  details_->setSelectionMode(QAbstractItemView::NoSelection);
  fixedNote_->setEnabled(false);
  auto* destination = new QHBoxLayout;
  // The folder field and the fixed note share this row; OnInitDialog shows one and hides the
  // other.
  destination->addWidget(folder_, 1);
  destination->addWidget(fixedNote_, 1);
  destination->addWidget(ref_);
  auto* form = new QFormLayout;
  form->addRow(Text(ExEncodeDialogText(L"Encode preset", L"エンコードプリセット")), presetCombo_);
  form->addRow(QString(), details_);
  form->addRow(Text(ExEncodeDialogText(L"Destination folder", L"出力先フォルダー")), destination);
  form->addRow(Text(ExEncodeDialogText(L"Filename", L"ファイル名")), fileName_);
  form->addRow(Text(ExEncodeDialogText(L"Post processing", L"エンコード後の処理")), postActionCombo_);
  setLayout(form);

  // The renderer may still read the job files of an earlier export; only
  // the stale ones go.
  if (params_.product && params_.product->GetTempFolder())
    DeleteOldSmartRendererJobs(params_.log.Get(), params_.product->GetTempFolder());
  // With the feature off the program path stays empty, which FillPresetCombo takes as no smart
  // renderer known.
  if (Enabled(params_.product.Get(), kFeatureSmartRenderer)) {
    smartRendererProgram_ = environment_.detectSmartRenderer(params_.log.Get());
    if (smartRendererProgram_.empty())
      log_.Info(L"TMPGEnc Smart Renderer in not installed");
    else
      log_.Info(L"TMPGEnc Smart Renderer available : %s", smartRendererProgram_.c_str());
  }
  connect(ref_, &QPushButton::clicked, this, [this] { OnRef(); });
}

void CDlgExportMain::OnInitDialog() {
  FillPresetCombo();
  const bool fixed = static_cast<bool>(params_.fixedDestinations);
  if (!fixed && params_.settings) folder_->setText(Text(params_.settings->GetDestFolder()));
  if (fixed) fixedNote_->setText(Text(LoadExEncodeString(kExStringFixedDestinationNote)));
  folder_->setVisible(!fixed);
  fixedNote_->setVisible(fixed);
  ref_->setEnabled(!fixed);
  // The callback captures the page and asks about whichever preset is selected at the time it is
  // called.
  postActions_ = BuildPostActions(
      static_cast<bool>(params_.installerArguments), [this] { return RegistrationAvailable(); }, log_);
  // The saved action has to be in the combo before OnPresetChanged runs below. That method passes
  // the combo's current action back in, and an empty combo would give ExportPostAction_DoNothing,
  // losing the saved one.
  RefreshPostActions(params_.settings ? params_.settings->GetInt(params_.settings->GetGeneral(), kExLastPostActionId)
                                      : ExportPostAction_DoNothing);
  connect(presetCombo_, &QComboBox::currentIndexChanged, this, [this] { OnPresetChanged(); });
  // Called directly because filling the combo sent no change signal: signals were blocked and the
  // connection did not exist yet.
  OnPresetChanged();
}

void CDlgExportMain::FillPresetCombo() {
  OfferRules rules;
  // Without a player this is false.
  rules.allTransportStreams = params_.player && AllFilesAreTransportStreams(*params_.player);
  IJovProductPlayerSetting* product = params_.product.Get();
  rules.hardware = AllowedEncoders(environment_.probeHardware(), Enabled(product, kFeatureQuickSync),
                                   Enabled(product, kFeatureNvenc), Enabled(product, kFeatureVce));
  rules.smartRendererKnown = !smartRendererProgram_.empty();
  rules.masksSet = params_.masksSet;
  std::vector<ExPresetRow> rows;
  std::wstring lastPreset;
  // Without settings the encoder choices keep the defaults of OfferRules, no rows take part in the
  // ordering, and the last preset name is empty.
  if (params_.settings) {
    rules.h264Encoder = params_.settings->GetInt(params_.settings->GetGeneral(), kExH264Encoder);
    rules.hevcEncoder = params_.settings->GetInt(params_.settings->GetGeneral(), kExHevcEncoder);
    // No rows when the presets cannot be read.
    (void)params_.settings->ReadPresets(rows);
    lastPreset = params_.settings->GetLastEncodePreset();
  }
  const PresetList enumerated = environment_.enumeratePresets(product, params_.log.Get());
  // Set when nothing was enumerated although the folder holds files, so that the page can explain
  // the empty list. The product test also guards the dereference after it.
  presetFilesRefused_ = enumerated.empty() && product && CountPresetFiles(EncodePresetFolder(*product)) > 0;
  // Ordering comes first and the rules then filter the ordered list. The call also records whether
  // masks held presets back, which OnPresetChanged turns into a note.
  presets_ = OfferedPresets(OrderPresets(enumerated, rows), rules, &presetsWithheldForMasks_);
  // Adding the first row moves the combo's index from -1 to 0, and selecting the last preset may
  // move it again; blocking keeps these steps from reaching OnPresetChanged while the list is half
  // filled.
  const QSignalBlocker quiet(presetCombo_);
  // Each preset gets a row, even a nameless one; skipping one would shift the later rows away from
  // their entries in presets_.
  for (const auto& preset : presets_) {
    LPCWSTR name = nullptr;
    (void)preset->GetName(&name);  // a preset without a name is listed as an empty one
    presetCombo_->addItem(QString::fromWCharArray(name ? name : L""));
  }
  if (presets_.empty())
    presetCombo_->setEnabled(false);
  else
    presetCombo_->setCurrentIndex(static_cast<int>(PresetToSelect(presets_, lastPreset)));
}

platform::ComPtr<ITeskDBEncoderSetting> CDlgExportMain::SelectedPreset() const {
  // The index is -1 when the combo has no rows. Callers must therefore expect a null preset.
  const int index = presetCombo_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= presets_.size()) return nullptr;
  return presets_[static_cast<size_t>(index)];
}

// Built anew on each call, so it reflects the channels set last.
ExportSelection CDlgExportMain::Selection() const { return {params_.player.Get(), checkedChannels_, params_.inOuts}; }

// Just stores the list; the size estimate on the page follows at the next OnPresetChanged.
void CDlgExportMain::SetCheckedChannels(std::vector<INT> channels) { checkedChannels_ = std::move(channels); }

INT CDlgExportMain::GetChannelDurationMs(INT channel) const {
  // The leading :: reaches the free function; without it the name would find this member, which
  // takes a single argument.
  return ::GetChannelDurationMs(Selection(), channel, log_);
}

void CDlgExportMain::OnPresetChanged() {
  // Posted rather than sent, so the owner handles it after this method has returned and then reads
  // the updated smartRenderer_.
  if (params_.owner) platform::ui::PostMessage(params_.owner, WM_EXPORT_PRESET_CHANGED, 0, 0);
  details_->clear();
  const auto preset = SelectedPreset();
  // With no preset the list explains why, and the early return leaves the file name,
  // smartRenderer_ and the post actions as they were.
  if (!preset) {
    details_->addItem(Text(LoadExEncodeString(kExStringNoPresets)));
    if (presetsWithheldForMasks_) details_->addItem(Text(LoadExEncodeString(kExStringMaskedPresetsNote)));
    if (presetFilesRefused_) {
      // The product is not null here, because presetFilesRefused_ is set to true only when there
      // is one.
      const std::wstring folder = platform::WideFromPath(EncodePresetFolder(*params_.product.Get()));
      details_->addItem(Text(FormatExEncodeString(kExStringPresetFilesRefused, folder.c_str())));
    }
    return;
  }
  const INT h264Encoder =
      params_.settings ? params_.settings->GetInt(params_.settings->GetGeneral(), kExH264Encoder) : 0;
  const PresetDetails described = FillPresetDetails(*preset, Selection(), h264Encoder);
  for (const std::wstring& line : described.lines) details_->addItem(Text(line));
  INT container = 0;
  void* record = nullptr;
  LPCWSTR extension = nullptr;
  // When the container cannot be read, the file name keeps the extension it had.
  if (SUCCEEDED(preset->GetContainerParam(&container, &record, &extension)))
    UpdateFileNameExtension(extension ? extension : L"");
  INT table = 0;
  INT id = 0;
  // Must be set before RefreshPostActions at the end of this method, which reads it. A failed
  // table lookup counts as an ordinary preset.
  smartRenderer_ = SUCCEEDED(preset->GetEncoderTable(&table, &id)) && table == kSmartRendererTable ? 1 : 0;
  if (smartRenderer_) details_->addItem(Text(LoadExEncodeString(kExStringOneChannelNote)));
  if (!described.videoShown) details_->addItem(Text(LoadExEncodeString(kExStringNoOverlayNote)));
  if (presetsWithheldForMasks_) details_->addItem(Text(LoadExEncodeString(kExStringMaskedPresetsNote)));
  // Passes the current action back in as the wanted one, since the list is rebuilt for the new
  // preset.
  RefreshPostActions(SelectedPostAction());
}

void CDlgExportMain::UpdateFileNameExtension(std::wstring_view ext) {
  fileName_->setText(Text(FileNameWithExtension(fileName_->text().toStdWString(), fileTitle_, ext)));
}

bool CDlgExportMain::RegistrationAvailable() const {
  // Cheap tests come first; the search for the installer below runs only once a parser, the
  // arguments and a readable container are there.
  if (!params_.contentParser || !params_.installerArguments) return false;
  const auto preset = SelectedPreset();
  INT container = 0;
  void* record = nullptr;
  LPCWSTR extension = nullptr;
  if (!preset || FAILED(preset->GetContainerParam(&container, &record, &extension))) return false;
  // The two true arguments stand for the parser and the installer arguments, both checked at the
  // top.
  return CanRegisterToSorvand(true, true, environment_.findContentInstaller(params_.log.Get()), container);
}

// Rebuilds the combo from the records that fit the destination kind and the preset. The free
// function of the same name makes the choice; this method just shows it.
void CDlgExportMain::RefreshPostActions(INT id) {
  const PostActionChoice choice =
      ::RefreshPostActions(postActions_, id, static_cast<bool>(params_.fixedDestinations), smartRenderer_ != 0);
  postActionCombo_->clear();
  // The record's id travels as item data, which SelectedPostAction reads back. A row number would
  // not do, as the rows can differ from one preset to the next.
  for (const PostActionRecord* record : choice.items) postActionCombo_->addItem(Text(record->text), record->id);
  // An index of -1 leaves the combo without a selection when no action is offered.
  postActionCombo_->setCurrentIndex(choice.items.empty() ? -1 : static_cast<int>(choice.selected));
  postActionCombo_->setEnabled(choice.enabled);
}

INT CDlgExportMain::SelectedPostAction() const {
  return postActionCombo_->count() ? postActionCombo_->currentData().toInt() : ExportPostAction_DoNothing;
}

std::wstring CDlgExportMain::DestinationFolder() const { return folder_->text().toStdWString(); }

std::wstring CDlgExportMain::FileName() const { return fileName_->text().toStdWString(); }

void CDlgExportMain::OnRef() {
  const auto picked = platform::ui::CurrentServices().files->PickFolder(
      platform::ui::HandleOf(this), LoadExEncodeString(kExStringFolderPickerTitle), DestinationFolder());
  // A picker closed without a choice gives no value, and the folder stays as it was.
  if (picked) folder_->setText(Text(*picked));
}

void CDlgExportMain::SaveDialogSettings() {
  if (!params_.settings) return;
  CExSetting& settings = *params_.settings;
  // Without a selected preset the name saved earlier stays in the settings.
  if (const auto preset = SelectedPreset()) {
    LPCWSTR name = nullptr;
    // A setting that cannot be written keeps the value before.
    if (SUCCEEDED(preset->GetName(&name)) && name)
      (void)settings.SetText(settings.GetGeneral(), "lastEncodePreset", name);
  }
  // The count test keeps an empty combo from replacing the saved action with
  // ExportPostAction_DoNothing.
  if (postActionCombo_->count()) (void)settings.SetInt(settings.GetGeneral(), "lastPostActionID", SelectedPostAction());
  (void)settings.SetDestFolder(DestinationFolder());
}
