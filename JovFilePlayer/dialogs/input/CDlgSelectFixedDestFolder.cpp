/*
 * The constructor filters the given list into the combo box and into a vector kept in step with
 * it, so a combo index is also an index of the offered presets. OK turns the current index into
 * the chosen preset; until then the selection stays null, also after a cancel.
 */
#include "JovFilePlayer/dialogs/input/CDlgSelectFixedDestFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringNoPreset = 284;

}  // namespace

CDlgSelectFixedDestFolder::CDlgSelectFixedDestFolder(QWidget* parent, FixedDestFolderList list,
                                                     const std::wstring& lastPresetName)
    : QDialog(parent), presets_(new QComboBox(this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Select fixed destination"));
  presets_->setObjectName(QString::number(kPresetListId));
  const QString last = QString::fromStdWString(lastPresetName);
  int selected = -1;
  for (auto& preset : list) {
    // Null entries are skipped along with unusable ones; neither takes up an index.
    if (!preset || preset->usable == 0) continue;
    const QString name = QString::fromStdWString(preset->presetName);
    // The count before addItem is the index this preset is about to get. Of several names equal
    // but for case, the first wins.
    if (selected < 0 && name.compare(last, Qt::CaseInsensitive) == 0) selected = presets_->count();
    presets_->addItem(name);
    offered_.push_back(std::move(preset));
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("The file output destination is fixed by the system."), this));
  layout->addWidget(new QLabel(QStringLiteral("Select a preset for the fixed destination."), this));
  layout->addWidget(presets_);
  layout->addLayout(
      MakeDialogButtonRow(*this, {{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("Cancel")}}, IDOK));
  connect(DialogButtonOf(*this, IDOK), &QPushButton::clicked, this, &CDlgSelectFixedDestFolder::accept);
  connect(DialogButtonOf(*this, IDCANCEL), &QPushButton::clicked, this, &CDlgSelectFixedDestFolder::reject);

  if (offered_.empty()) {
    // This row has no preset behind it: the combo then holds one item while offered_ is empty.
    presets_->addItem(QString::fromStdWString(LoadPlayerString(kStringNoPreset)));
    presets_->setEnabled(false);
    DialogButtonOf(*this, IDOK)->setEnabled(false);
  }
  // No match leaves selected at -1, which becomes the first row.
  presets_->setCurrentIndex(std::max(selected, 0));
  adjustSize();
}

int CDlgSelectFixedDestFolder::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgSelectFixedDestFolder::accept() {
  const int index = presets_->currentIndex();
  // Also refuses the "no preset" row, as index 0 is not below a size of 0; the dialog then stays
  // open.
  if (index < 0 || static_cast<std::size_t>(index) >= offered_.size()) return;
  selected_ = offered_[static_cast<std::size_t>(index)];
  QDialog::accept();
}
