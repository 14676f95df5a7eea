#include "JovFilePlayer/dialogs/shortcut/CDlgAssignShortCut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "common/ui/CPropPage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

struct NamedKey {
  const char* name;
  int code;
};

// The named keys stand in this order: these, "Num0" to "Num9", the keypad's
// signs, "F1" to "F24", then the punctuation. This list says "Escape" where
// the menus' key names say "Esc".
constexpr NamedKey kEditingKeys[] = {
    {"Backspace", 8}, {"Tab", 9},       {"Clear", 12},  {"Enter", 13},  {"Escape", 27}, {"Space", 32},
    {"PageUp", 33},   {"PageDown", 34}, {"End", 35},    {"Home", 36},   {"Left", 37},   {"Up", 38},
    {"Right", 39},    {"Down", 40},     {"Insert", 45}, {"Delete", 46}, {"Help", 47},
};
constexpr NamedKey kKeypadSigns[] = {{"Num*", 106}, {"Num+", 107}, {"Num-", 109}, {"Num.", 110}, {"Num/", 111}};
constexpr NamedKey kPunctuation[] = {{"[", 219}, {"\\", 220}, {"]", 221}, {"^", 222}, {"_", 223}};
constexpr int kNumpad0 = 96;
constexpr int kF1 = 112;
constexpr int kFunctionKeys = 24;

void AddKeys(QComboBox& list, const auto& keys) {
  for (const NamedKey& key : keys) list.addItem(QString::fromUtf8(key.name), key.code);
}

}  // namespace

CDlgAssignShortCut::CDlgAssignShortCut(QWidget* parent, std::shared_ptr<_JOV_KB_ACCEL_SETTING> record)
    : QDialog(parent),
      record_(std::move(record)),
      keyList_(NamedControl(new QComboBox(this), kKeyListId)),
      shift_(NamedControl(new QCheckBox(QStringLiteral("Shift"), this), kShiftId)),
      ctrl_(NamedControl(new QCheckBox(QStringLiteral("Ctrl"), this), kCtrlId)),
      alt_(NamedControl(new QCheckBox(QStringLiteral("Alt"), this), kAltId)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Assign a keyboard shortcut"));
  auto* command = NamedControl(new QLabel(QString::fromStdWString(record_->commandName), this), kCommandTextId);
  auto* ok = NamedControl(new QPushButton(QStringLiteral("OK"), this), IDOK);
  auto* cancel = NamedControl(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  auto* modifiers = new QHBoxLayout();
  modifiers->addWidget(shift_);
  modifiers->addWidget(ctrl_);
  modifiers->addWidget(alt_);
  modifiers->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(command);
  layout->addWidget(keyList_);
  layout->addLayout(modifiers);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CDlgAssignShortCut::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgAssignShortCut::reject);

  FillKeyList();
  SelectItemData(*keyList_, record_->accel.key);
  shift_->setChecked(record_->accel.fVirt & FSHIFT);
  ctrl_->setChecked(record_->accel.fVirt & FCONTROL);
  alt_->setChecked(record_->accel.fVirt & FALT);
  adjustSize();
}

void CDlgAssignShortCut::FillKeyList() {
  for (int code = '0'; code <= '9'; ++code) keyList_->addItem(QString(QChar(code)), code);
  for (int code = 'A'; code <= 'Z'; ++code) keyList_->addItem(QString(QChar(code)), code);
  AddKeys(*keyList_, kEditingKeys);
  for (int digit = 0; digit <= 9; ++digit) keyList_->addItem(QStringLiteral("Num%1").arg(digit), kNumpad0 + digit);
  AddKeys(*keyList_, kKeypadSigns);
  for (int number = 1; number <= kFunctionKeys; ++number)
    keyList_->addItem(QStringLiteral("F%1").arg(number), kF1 + number - 1);
  AddKeys(*keyList_, kPunctuation);
}

int CDlgAssignShortCut::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgAssignShortCut::accept() {
  BYTE flags = FVIRTKEY | FNOINVERT;
  if (shift_->isChecked()) flags |= FSHIFT;
  if (ctrl_->isChecked()) flags |= FCONTROL;
  if (alt_->isChecked()) flags |= FALT;
  record_->accel.key = static_cast<WORD>(keyList_->currentData().toInt());
  record_->accel.fVirt = flags;
  QDialog::accept();
}

void CDlgAssignShortCut::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
