/*
 * Edits a reader's audio channel map through a form object that sits between the map and the check
 * boxes. The constructor reads the map into form_ and sets the boxes from it; ShowRows then shows
 * and enables rows as the form says. On OK the boxes are gathered into a new form, merged over a
 * freshly read map and written back. Without a readable map the form stays in its default state,
 * which offers nothing, and OK has no effect.
 */
#include "JovFilePlayer/dialogs/audio/CDlgAudioChannelMap.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text/Path.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

// Gives an empty string for a null source, a failed query or a null path, so the label is then
// blank.
QString FileNameOf(IRovaFileReader* source) {
  const wchar_t* path = nullptr;
  if (!source || FAILED(source->GetPath(&path)) || !path) return {};
  return QString::fromStdWString(platform::WideFromPath(platform::PathFromWide(path).filename()));
}

QCheckBox* NamedBox(int id, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(QString::number(id));
  return box;
}

}  // namespace

CDlgAudioChannelMap::CDlgAudioChannelMap(QWidget* parent, IRovaFileReader* source, IJovLogWriter* log)
    : QDialog(parent),
      log_(log),
      source_(source),
      map_(platform::QueryAs<IRovaFileReaderAudioChannelMap>(source)),
      fileName_(new QLabel(this)),
      enable_(new QCheckBox(QStringLiteral("Enable audio channel mapping"), this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Audio channel mapping"));
  fileName_->setObjectName(QString::number(kFileNameId));
  enable_->setObjectName(QString::number(kEnableId));
  ok_->setObjectName(QString::number(IDOK));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(IDCANCEL));

  auto* grid = new QGridLayout();
  grid->addWidget(new QLabel(QStringLiteral("Output CH1"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Output CH2"), this), 0, 2);
  for (int row = 0; row < ChannelMapForm::kRows; ++row) {
    Row& controls = rows_[static_cast<size_t>(row)];
    controls.label = new QLabel(QStringLiteral("CH%1").arg(row + 1), this);
    controls.label->setObjectName(QString::number(kLabelIds[static_cast<size_t>(row)]));
    controls.output1 = NamedBox(kOutput1Ids[static_cast<size_t>(row)], this);
    controls.output2 = NamedBox(kOutput2Ids[static_cast<size_t>(row)], this);
    // Grid row 0 holds the output headings, so source channel CH1, at index 0, goes into grid row
    // 1.
    grid->addWidget(controls.label, row + 1, 0);
    grid->addWidget(controls.output1, row + 1, 1);
    grid->addWidget(controls.output2, row + 1, 2);
  }
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileName_);
  layout->addWidget(enable_);
  layout->addWidget(new QLabel(QStringLiteral("The output channel is the channel actually output from the PC."), this));
  layout->addWidget(new QLabel(
      QStringLiteral("Select the audio channel of the source file you wish to play on each output channel."), this));
  layout->addLayout(grid);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &CDlgAudioChannelMap::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgAudioChannelMap::reject);
  // clicked fires only for the user's action, not for setChecked, so filling in the boxes below
  // does not run this handler. It updates form_ first because ShowRows reads the enabled state
  // from there.
  connect(enable_, &QCheckBox::clicked, this, [this] {
    form_.enabled = enable_->isChecked();
    ShowRows();
  });

  fileName_->setText(FileNameOf(source_.Get()));
  AUDIO_CHANNEL_MAP map{};
  if (map_) {
    const HRESULT read = map_->GetChannelMap(&map);
    // On failure form_ keeps offered false, which leaves the rows hidden and both the enable box
    // and OK disabled.
    if (SUCCEEDED(read))
      form_ = FormFromChannelMap(map);
    else
      log_.Error(L"GetChannelMap() failed. hr : 0x%08x", static_cast<UINT>(read));
  }
  enable_->setChecked(form_.enabled);
  enable_->setEnabled(form_.offered);
  ok_->setEnabled(form_.offered);
  // Covers just the rows in use: a map with two channels sets the boxes of rows 0 and 1, and the
  // others stay unchecked.
  for (int row = 0; row < form_.RowCount(); ++row) {
    rows_[static_cast<size_t>(row)].output1->setChecked(form_.output1[static_cast<size_t>(row)]);
    rows_[static_cast<size_t>(row)].output2->setChecked(form_.output2[static_cast<size_t>(row)]);
  }
  // Rows are hidden before the size is adjusted, since hidden widgets take no room in the layout.
  ShowRows();
  adjustSize();
}

// Visibility depends on the channel count and enabling also on the enable box. With two channels
// and mapping off, rows 0 and 1 are shown greyed and rows 2 to 7 are hidden. Switching mapping off
// leaves the checks as they are, so the routing returns when it is switched on again.
void CDlgAudioChannelMap::ShowRows() {
  for (int row = 0; row < ChannelMapForm::kRows; ++row) {
    const Row& controls = rows_[static_cast<size_t>(row)];
    const bool visible = form_.RowVisible(row);
    for (QWidget* control : {static_cast<QWidget*>(controls.label), static_cast<QWidget*>(controls.output1),
                             static_cast<QWidget*>(controls.output2)})
      control->setVisible(visible);
    controls.output1->setEnabled(form_.RowEnabled(row));
    controls.output2->setEnabled(form_.RowEnabled(row));
  }
}

// Starts from form_ to carry over offered and channelCount, which have no control of their own,
// then takes the rest from the boxes.
ChannelMapForm CDlgAudioChannelMap::FormOfBoxes() const {
  ChannelMapForm form = form_;
  form.enabled = enable_->isChecked();
  for (int row = 0; row < ChannelMapForm::kRows; ++row) {
    form.output1[static_cast<size_t>(row)] = rows_[static_cast<size_t>(row)].output1->isChecked();
    form.output2[static_cast<size_t>(row)] = rows_[static_cast<size_t>(row)].output2->isChecked();
  }
  return form;
}

int CDlgAudioChannelMap::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgAudioChannelMap::accept() {
  // Returns without closing, so the dialog stays open when there is nothing to write.
  if (!map_ || !form_.offered) return;
  AUDIO_CHANNEL_MAP current{};
  // The map is read again so that the fields the dialog does not edit are written back with their
  // present values, not those from when it opened.
  HRESULT hr = map_->GetChannelMap(&current);
  if (FAILED(hr)) {
    log_.Error(L"GetChannelMap() failed. hr : 0x%08x", static_cast<UINT>(hr));
    // Ends the dialog as cancelled, so DoModal returns IDOK only after a successful write.
    reject();
    return;
  }
  const AUDIO_CHANNEL_MAP written = ChannelMapFromForm(FormOfBoxes(), current);
  hr = map_->SetChannelMap(&written);
  if (FAILED(hr)) {
    log_.Error(L"SetChannelMap() failed. hr : 0x%08x", static_cast<UINT>(hr));
    reject();
    return;
  }
  QDialog::accept();
}
