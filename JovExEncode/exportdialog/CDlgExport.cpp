/*
 * Lets the user tick timeline channels and starts their export with the settings of the embedded
 * page. The constructor builds the widgets and then has OnInitDialog fill them from the player and
 * the page. A click on a box runs through OnChannelClicked to UpdateSelection, while a preset
 * change arrives as a window message in OnMessage. Both pass the ticked channels on to the page
 * and decide whether Export is enabled. The index in boxes_ is the zero-based track number
 * throughout.
 */
#include "JovExEncode/exportdialog/CDlgExport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "JovExEncode/exportdialog/ChannelLengthText.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "platform/text/Format.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

// Without it the edition exports one channel and shows no channel boxes.
constexpr INT kFeatureMultiChannel = 6;
constexpr int kFirstBoxId = 6035;

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// Works on a copy, so the params_ kept by the dialog still hold the caller's owner.
ExportPageParams OwnedBy(ExportPageParams params, HWND owner) {
  params.owner = owner;
  return params;
}

}  // namespace

// The initialisers depend on the declaration order in the class: params_ and handle_ must exist
// before page_ is built from them.
CDlgExport::CDlgExport(ExportDialogParams params, QWidget* parent)
    : QDialog(parent),
      params_(std::move(params)),
      log_(params_.page.log.Get()),
      handle_(platform::ui::HandleOf(this)),
      page_(new CDlgExportMain(OwnedBy(params_.page, handle_), this, params_.environment)),
      export_(new QPushButton(Text(ExEncodeDialogText(L"Export", L"エクスポート")), this)) {
  setObjectName(QStringLiteral("6002"));
  setWindowTitle(Text(ExEncodeDialogText(L"Encode video", L"ビデオのエンコード")));
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(Text(ExEncodeDialogText(L"Check the channels for video encoding.",
                                                  L"エンコードするチャンネルを選択してください。")),
                          this);
  note->setObjectName(QStringLiteral("6043"));
  layout->addWidget(note);
  for (int box = 0; box < kChannelBoxes; ++box) {
    auto* check = new QCheckBox(this);
    check->setObjectName(QString::number(kFirstBoxId + box));
    connect(check, &QCheckBox::clicked, this, [this, box] { OnChannelClicked(box); });
    layout->addWidget(check);
    boxes_[static_cast<size_t>(box)] = check;
  }
  page_->setObjectName(QStringLiteral("6007"));
  layout->addWidget(page_);

  export_->setObjectName(QString::number(IDOK));
  export_->setDefault(true);
  connect(export_, &QPushButton::clicked, this, [this] { OnExport(); });
  auto* close = new QPushButton(Text(ExEncodeDialogText(L"Close", L"閉じる")), this);
  close->setObjectName(QString::number(IDCANCEL));
  // An auto-default button would take over the Enter key when focused; this leaves it with Export.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &CDlgExport::reject);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(export_);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // Runs last because it uses the boxes, the page and the Export button; the size is adjusted once
  // the unused boxes are hidden.
  OnInitDialog();
  adjustSize();
}

int CDlgExport::DoModal() { return platform::ui::CurrentServices().modal->Run(*this); }

void CDlgExport::OnInitDialog() {
  page_->OnInitDialog();
  for (QCheckBox* box : boxes_) box->hide();
  IRovaTimeLineFilePlayer* player = params_.page.player.Get();
  // Without a player or a track count no channel is offered, and Export stays disabled. Tracks
  // beyond the fourth have no box and cannot be chosen.
  if (!player || FAILED(player->GetTrackCount(&trackCount_))) trackCount_ = 0;
  trackCount_ = std::clamp(trackCount_, 0, kChannelBoxes);
  // A lone track is preselected, but the loop below clears it again when its length is 0.
  if (trackCount_ == 1) boxes_[0]->setChecked(true);
  for (INT track = 0; track < trackCount_; ++track) {
    QCheckBox& box = *boxes_[static_cast<size_t>(track)];
    const size_t record = static_cast<size_t>(track);
    std::wstring label = record < params_.channelNames.size() ? params_.channelNames[record] : L"";
    if (label.empty()) label = platform::FormatWide(L"Channel %d", track + 1);
    const INT length = page_->GetChannelDurationMs(track);
    if (length == 0) {
      box.setChecked(false);
      box.setEnabled(false);
    } else {
      label += ChannelLengthText(length);
    }
    box.setText(Text(label));
    box.show();
  }
  const auto product = params_.page.product;
  // Hiding a box does not clear its check, so a lone track stays selected without being shown.
  if (!product || !product->IsPlayerFeatureEnabled(kFeatureMultiChannel)) boxes_[0]->hide();
  UpdateSelection();
}

// Returns track numbers in ascending order, judged by the check state and not by visibility.
std::vector<INT> CDlgExport::CheckedChannels() const {
  std::vector<INT> checked;
  for (INT track = 0; track < trackCount_; ++track)
    if (boxes_[static_cast<size_t>(track)]->isChecked()) checked.push_back(track);
  return checked;
}

void CDlgExport::UpdateSelection() {
  const std::vector<INT> checked = CheckedChannels();
  export_->setEnabled(!checked.empty() && page_->SelectedPreset());
  page_->SetCheckedChannels(checked);
  page_->OnPresetChanged();
}

// With a smart renderer preset the box just ticked wins and the others are cleared. setChecked
// does not emit clicked, so this handler is not entered again.
void CDlgExport::OnChannelClicked(int clicked) {
  if (page_->IsSmartRenderer() && boxes_[static_cast<size_t>(clicked)]->isChecked())
    for (int box = 0; box < kChannelBoxes; ++box)
      if (box != clicked) boxes_[static_cast<size_t>(box)]->setChecked(false);
  UpdateSelection();
}

// No box was clicked here, so the lowest ticked one is kept: with boxes 1 and 3 ticked, 3 is
// cleared. The page is told the new channels, but OnPresetChanged is not called from here.
LRESULT CDlgExport::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message != WM_EXPORT_PRESET_CHANGED || !page_->IsSmartRenderer()) return 0;
  bool kept = false;
  for (QCheckBox* box : boxes_) {
    if (!box->isChecked()) continue;
    if (kept) box->setChecked(false);
    kept = true;
  }
  const std::vector<INT> checked = CheckedChannels();
  export_->setEnabled(!checked.empty() && page_->SelectedPreset());
  page_->SetCheckedChannels(checked);
  return 0;
}

void CDlgExport::OnExport() {
  log_.Info(L"OnBnClickedButtonExport()");
  // The result is not used, and the dialog stays open whether the export succeeded or failed.
  if (params_.startExport) params_.startExport(*page_, CheckedChannels());
}

// The Close button and the Esc key both end here, so either way of closing is logged.
void CDlgExport::reject() {
  log_.Info(L"encode dialog close");
  QDialog::reject();
}
