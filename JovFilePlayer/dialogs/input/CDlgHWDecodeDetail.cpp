/*
 * Four check boxes stand for the low four bits of a mask. They are set from the caller's value at
 * construction and read back into the same member only on OK, so a cancelled dialog still returns
 * the value it was given.
 */
#include "JovFilePlayer/dialogs/input/CDlgHWDecodeDetail.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

CDlgHWDecodeDetail::CDlgHWDecodeDetail(QWidget* parent, UINT channels) : QDialog(parent), channels_(channels) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Advanced settings"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Check the channels that use hardware decoders"), this));
  for (int i = 0; i < kChannelCount; ++i) {
    auto* box = new QCheckBox(QStringLiteral("Channel %1").arg(i + 1), this);
    box->setObjectName(QString::number(kFirstChannelId + i));
    box->setChecked((channels_ & (1u << i)) != 0);
    // Connected after setChecked on purpose: UpdateOk dereferences the OK button, which does not
    // exist until the button row is made below.
    connect(box, &QCheckBox::toggled, this, &CDlgHWDecodeDetail::UpdateOk);
    layout->addWidget(box);
    boxes_[static_cast<std::size_t>(i)] = box;
  }
  layout->addLayout(
      MakeDialogButtonRow(*this, {{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("Cancel")}}, IDOK));
  connect(DialogButtonOf(*this, IDOK), &QPushButton::clicked, this, &CDlgHWDecodeDetail::accept);
  connect(DialogButtonOf(*this, IDCANCEL), &QPushButton::clicked, this, &CDlgHWDecodeDetail::reject);
  UpdateOk();
  adjustSize();
}

int CDlgHWDecodeDetail::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Built from zero: channels 1 and 3 checked give 1 | 4 = 5. Bits above the fourth in the caller's
// value are thus gone after OK.
UINT CDlgHWDecodeDetail::Checked() const {
  UINT channels = 0;
  for (int i = 0; i < kChannelCount; ++i)
    if (boxes_[static_cast<std::size_t>(i)]->isChecked()) channels |= 1u << i;
  return channels;
}

void CDlgHWDecodeDetail::UpdateOk() { DialogButtonOf(*this, IDOK)->setEnabled(Checked() != 0); }

void CDlgHWDecodeDetail::accept() {
  channels_ = Checked();
  QDialog::accept();
}
