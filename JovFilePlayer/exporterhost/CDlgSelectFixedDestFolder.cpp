/*
 * Fills a list with one row per destination and turns the chosen row back into its entry. Rows are
 * added in the order of list_ and never sorted, so a row number is also an index into list_. OK
 * and a double click both end in accept(), which stores the entry that GetSelected returns after
 * DoModal.
 */
#include "JovFilePlayer/exporterhost/CDlgSelectFixedDestFolder.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

CDlgSelectFixedDestFolder::CDlgSelectFixedDestFolder(QWidget* parent, FixedDestFolderList list,
                                                     const std::wstring& lastPresetName)
    : QDialog(parent), list_(std::move(list)), entries_(new QListWidget(this)) {
  setObjectName(QStringLiteral("499"));
  setWindowTitle(QStringLiteral("Select Destination"));
  entries_->setObjectName(QStringLiteral("1000"));
  int selectedRow = 0;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    // Each entry is dereferenced here, so the caller must pass a list without null pointers.
    const FIXED_DEST_FOLDER& entry = *list_[i];
    entries_->addItem(QString::fromStdWString(entry.presetName + L"  (" + entry.destination + L")"));
    // The search does not stop at a match, so the last of equal names wins: with A, B, A and the
    // last name A, row 2 is selected. Without a match row 0 stays.
    if (entry.presetName == lastPresetName) selectedRow = static_cast<int>(i);
  }
  if (!list_.empty()) entries_->setCurrentRow(selectedRow);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  // With an empty list there is nothing to choose, and only Cancel is left.
  ok->setEnabled(!list_.empty());
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(IDCANCEL));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(entries_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  adjustSize();

  connect(entries_, &QListWidget::itemDoubleClicked, this, &CDlgSelectFixedDestFolder::accept);
  connect(ok, &QPushButton::clicked, this, &CDlgSelectFixedDestFolder::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgSelectFixedDestFolder::reject);
}

int CDlgSelectFixedDestFolder::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgSelectFixedDestFolder::accept() {
  const int row = entries_->currentRow();
  // The current row is -1 when nothing is selected; the dialog then stays open.
  if (row < 0 || static_cast<std::size_t>(row) >= list_.size()) return;
  // Stored before the base call, which ends the modal run, so that GetSelected has the entry when
  // DoModal returns IDOK.
  selected_ = list_[static_cast<std::size_t>(row)];
  QDialog::accept();
}
