/*
 * Fills a modal-style list from a vector of texts, one row per text, all in the constructor. The
 * widgets are children of the dialog, so Qt deletes them with it, and the vector is not needed
 * once the constructor returns.
 */
#include "JovExProxyStill/copydialog/CDlgCopyFileError.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovExProxyStill/resources/ExProxyStillStrings.h"
#include "common/ui/DialogUnits.h"
#include "platform/ui/MessageBox.h"

CDlgCopyFileError::CDlgCopyFileError(const std::vector<std::wstring>& entries, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("7516"));
  setWindowTitle(QString::fromStdWString(ExProxyStillDialogText(L"An error occurred while creating the file.",
                                                                L"ファイルの作成中にエラーが発生しました。")));
  auto* list = new QListWidget(this);
  list->setObjectName(QStringLiteral("7518"));
  list->setSelectionMode(QAbstractItemView::NoSelection);
  // The list scrolls sideways to its widest entry.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Rows are appended in the order given, which keeps a still's name directly above its reason.
  // Sorting the list would part the pairs.
  for (const std::wstring& entry : entries) list->addItem(QString::fromStdWString(entry));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  // IDOK as decimal text, in line with the numeric object names of the dialog and the list.
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list);
  layout->addWidget(ok, 0, Qt::AlignRight);
  resize(DialogUnitsToPixels(*this, 309, 138));
}
