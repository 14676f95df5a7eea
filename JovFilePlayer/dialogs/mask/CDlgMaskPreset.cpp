/*
 * Keeps the list widget, the manager's presets and the player's preview in step. Each list item
 * carries a shared pointer to its preset, so the handlers work on the current item's preset and
 * look it up in the manager by address, not by row. Signals from the widgets call the handlers
 * directly, while commands posted with PostCommand come back through OnMessage to the same
 * handlers. The constructor records the player's layout and mode, OnInitDialog changes the layout,
 * and reject puts both back; started_ marks the time between.
 */
#include "JovFilePlayer/dialogs/mask/CDlgMaskPreset.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "JovFilePlayer/dialogs/input/CDlgNameInput.h"
#include "JovFilePlayer/dialogs/mask/CDlgMaskEdit.h"
#include "JovFilePlayer/dialogs/mask/MaskDialogFrame.h"
#include "JovFilePlayer/services/maskpreset/MaskApplication.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringConfirm = 175;
constexpr UINT kStringNewPreset = 182;
constexpr UINT kStringDeleteQuestion = 184;

// These go into the high word of wParam. OnMessage reads only the low word, so the id alone
// decides what runs.
constexpr int kNotifyClicked = 0;
constexpr int kNotifySelectionChange = 1;

}  // namespace

CDlgMaskPreset::CDlgMaskPreset(IJovPlayerSetting* settings, IJovLogWriter* log,
                               std::shared_ptr<CMaskPresetManager> manager, QWidget* preview,
                               IRovaTimeLineFilePlayer* player, ChannelNameList channelNames, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      log_(log),
      preview_(preview),
      player_(player),
      channelNames_(std::move(channelNames)),
      list_(new QListWidget(this)),
      add_(new QPushButton(QStringLiteral("Add"), this)),
      rename_(new QPushButton(QStringLiteral("Rename"), this)),
      delete_(new QPushButton(QStringLiteral("Delete"), this)),
      edit_(new QPushButton(QStringLiteral("Edit preset"), this)),
      previewArea_(NewPreviewArea(*this, kPreviewAreaId)),
      manager_(std::move(manager)) {
  // Ids are stored as object names, which is how Button finds a control by its id.
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Mask preset settings"));
  list_->setObjectName(QString::number(kListId));
  list_->setGeometry(DialogUnitRect(*this, 7, 7, 113, 143));
  const struct {
    QPushButton* button;
    int id;
    int y;
  } buttons[] = {{add_, kAddId, 155}, {rename_, kRenameId, 173}, {delete_, kDeleteId, 191}, {edit_, kEditId, 219}};
  for (const auto& [button, id, y] : buttons) {
    button->setObjectName(QString::number(id));
    // A push button in a QDialog is auto-default unless told otherwise, and Return would then
    // click it.
    button->setAutoDefault(false);
    button->setGeometry(DialogUnitRect(*this, 7, y, 113, 14));
  }
  previewArea_->setGeometry(DialogUnitRect(*this, 127, 1, 342, 238));
  resize(DialogUnitRect(*this, 0, 0, 469, 240).size());

  if (player_) {
    // Read before OnInitDialog switches to all tracks, since reject restores these values.
    savedLayout_ = player_->GetLayout();
    (void)player_->GetMode(&savedMode_);  // fails only for a null pointer
  }
  connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(rename_, &QPushButton::clicked, this, [this] { OnRename(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(edit_, &QPushButton::clicked, this, [this] { OnEdit(); });
}

CDlgMaskPreset::~CDlgMaskPreset() = default;

// id must be one of the four button ids, because the result of the search is dereferenced
// unchecked.
QPushButton& CDlgMaskPreset::Button(int id) const {
  return *findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

int CDlgMaskPreset::DoModal() {
  OnInitDialog();
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgMaskPreset::OnInitDialog() {
  for (QPushButton* button : {add_, rename_, delete_, edit_}) layout_.Add(*button, kAnchorLeft | kAnchorBottom);
  layout_.Add(*list_, kAnchorLeft | kAnchorTop | kAnchorBottom);
  layout_.Add(*previewArea_, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
  // size() is still the size the controls were placed for. SetUpMaskDialog may enlarge the dialog
  // through its minimum size, so it comes after this.
  layout_.Start(size());
  SetUpMaskDialog(*this);
  // Reaches only the controls that exist by now, so a control added later would need the filter
  // too.
  SwallowEnterKeys(*this);
  preview_.MoveInto(*previewArea_);
  if (settings_) PlaceWindow(*this, settings_->GetMaskPresetWindowRect());
  // Qt holds back the resize event of a hidden widget until it is shown, so the layout and the
  // preview are fitted by hand here.
  layout_.Apply(size());
  preview_.FillArea();
  if (player_) player_->SetLayout(kAllTracksLayout);

  if (manager_)
    for (const MASK_PRESET_PTR& preset : manager_->Presets()) AddItem(preset);
  Select(list_->count() > 0 ? 0 : -1);
  // Select blocks the list's signal, so the first preset reaches the preview through this command.
  // It is handled once messages are dispatched, when started_ is already true.
  PostCommand(kListId, kNotifySelectionChange);
  started_ = true;
}

// Packs the two numbers as WM_COMMAND does: id 1006 with notification 1 gives 0x103EE, from which
// OnMessage takes 0x3EE, 1006 again.
void CDlgMaskPreset::PostCommand(int id, int notification) {
  platform::ui::PostMessage(
      platform::ui::HandleOf(this), WM_COMMAND,
      static_cast<WPARAM>((static_cast<unsigned>(notification) << 16) | static_cast<unsigned>(id)), 0);
}

LRESULT CDlgMaskPreset::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Commands still queued when reject has cleared started_ are dropped here, so they cannot change
  // the restored player.
  if (message != WM_COMMAND || !started_) return 0;
  const int id = static_cast<int>(wParam & 0xFFFF);
  if (id == kListId) OnSelChange();
  if (id == kEditId) OnEdit();
  return 0;
}

MASK_PRESET_PTR CDlgMaskPreset::SelectedPreset() const {
  const QListWidgetItem* item = list_->currentItem();
  // An item can be current without being selected; that counts as no selection.
  if (!item || !item->isSelected()) return nullptr;
  return item->data(Qt::UserRole).value<MASK_PRESET_PTR>();
}

void CDlgMaskPreset::AddItem(const MASK_PRESET_PTR& preset) {
  // Passing the list as parent also appends the item to it.
  auto* item = new QListWidgetItem(QString::fromStdWString(preset->name), list_);
  item->setData(Qt::UserRole, QVariant::fromValue(preset));
}

// Moves the selection silently. Callers must post a selection change, or an edit that ends in one,
// to bring the preview and the buttons up to date.
void CDlgMaskPreset::Select(int row) {
  const QSignalBlocker quiet(list_);
  list_->setCurrentRow(row);
  if (row < 0) list_->clearSelection();
}

void CDlgMaskPreset::OnSelChange() {
  const MASK_PRESET_PTR preset = SelectedPreset();
  ApplyPresetToPreview(preset.get());
  // Add is left out because it needs no selected preset.
  for (QPushButton* button : {rename_, delete_, edit_}) button->setEnabled(preset != nullptr);
}

void CDlgMaskPreset::ApplyPresetToPreview(const MASK_PREST* preset) {
  if (!player_) return;
  ApplyPresetToTracks(player_.Get(), preset);
  // The flag is added to the mode the player came with, so 0x1 becomes 0x5. The mode is set after
  // the tracks have their masks.
  player_->SetMode(savedMode_ | kMaskModeFlag);
}

void CDlgMaskPreset::OnAdd() {
  CDlgNameInput input(this, LoadPlayerString(kStringNewPreset));
  if (input.DoModal() != IDOK) return;
  auto preset = std::make_shared<MASK_PREST>();
  // An empty name leaves the preset with the name it was constructed with.
  if (!input.GetName().empty()) preset->name = input.GetName();
  AddItem(preset);
  if (manager_) manager_->Presets().push_back(preset);
  Select(list_->count() - 1);
  // Opens the editor on the new preset once this handler has returned. The preset is already in
  // the manager's list, so it stays there even if that editing is cancelled.
  PostCommand(kEditId, kNotifyClicked);
}

void CDlgMaskPreset::OnRename() {
  const MASK_PRESET_PTR preset = SelectedPreset();
  if (!preset) return;
  CDlgNameInput input(this, preset->name);
  if (input.DoModal() != IDOK) return;
  // The manager's list shares this preset, so only the item's text has to be updated separately.
  preset->name = input.GetName();
  list_->currentItem()->setText(QString::fromStdWString(preset->name));
}

void CDlgMaskPreset::OnDelete() {
  log_.Info(L"delete button clicked");
  const MASK_PRESET_PTR preset = SelectedPreset();
  if (!preset) return;
  const int row = list_->currentRow();
  const std::wstring question =
      FormatPlayerString(kStringDeleteQuestion, list_->currentItem()->text().toStdWString().c_str());
  log_.Info(L"%s", question.c_str());
  if (ShowCenteredMessageBox(platform::ui::HandleOf(this), question, LoadPlayerString(kStringConfirm),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    log_.Info(L"delete aborted");
    return;
  }
  log_.Info(L"do delete");
  // takeItem gives up ownership, hence the delete. The local preset pointer keeps the object alive
  // for the lookup by address below.
  delete list_->takeItem(row);
  if (manager_) {
    MaskPresetList& presets = manager_->Presets();
    if (const INT index = manager_->IndexOf(preset.get()); index >= 0) presets.erase(presets.begin() + index);
  }
  // The selection stays on the same row or moves to the new last one: deleting row 2 of 3 selects
  // row 1. Deleting the only item gives -1, which clears the selection.
  Select(std::min(row, list_->count() - 1));
  PostCommand(kListId, kNotifySelectionChange);
}

void CDlgMaskPreset::OnEdit() {
  const MASK_PRESET_PTR preset = SelectedPreset();
  if (!preset) return;
  {
    // The block ends the editor's life before the preview is fitted into this dialog's area again.
    CDlgMaskEdit editor(preset, settings_.Get(), log_.Get(), preview_.Window(), player_.Get(), channelNames_, this);
    editor.DoModal();
  }
  preview_.FillArea();
  // The editor shows one track alone, so the layout with all tracks has to be set again.
  if (player_) player_->SetLayout(kAllTracksLayout);
  PostCommand(kListId, kNotifySelectionChange);
}

void CDlgMaskPreset::reject() {
  if (started_) {
    // Cleared first, so a second call restores and saves nothing.
    started_ = false;
    if (player_) {
      player_->SetMode(savedMode_);
      player_->SetLayout(savedLayout_);
    }
    preview_.GiveBack();
    if (settings_) {
      const RECT rect = WindowRectOf(*this);
      // A setting the document cannot take keeps its value before.
      (void)settings_->SetMaskPresetWindowRect(&rect);
    }
  }
  QDialog::reject();
}

void CDlgMaskPreset::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The area must have its new size before the preview is fitted to it.
  layout_.Apply(size());
  preview_.FillArea();
}
