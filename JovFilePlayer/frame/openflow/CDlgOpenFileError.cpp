/*
 * Shows each error as a list row above a single OK button. The loading dialog opens it only when
 * there are errors and ignores how it was closed.
 */
#include "JovFilePlayer/frame/openflow/CDlgOpenFileError.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

constexpr int kListId = 1005;
// The list scrolls sideways as far as its widest line and a little more.
constexpr int kExtentMargin = 8;

}  // namespace

CDlgOpenFileError::CDlgOpenFileError(QWidget* parent, const std::vector<std::wstring>& errors)
    : QDialog(parent), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("406"));
  setWindowTitle(QStringLiteral("An error occurred while registering the file"));
  list_->setObjectName(QString::number(kListId));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Widths are measured in the list's own font, since that is what the rows are drawn with.
  int widest = 0;
  const QFontMetrics metrics(list_->font());
  for (const std::wstring& error : errors) {
    const QString line = QString::fromStdWString(error);
    list_->addItem(line);
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  // The list asks for its widest line up to a cap: 300 pixels give a minimum of 308, while 900
  // give 640 and the rest is reached by scrolling.
  list_->setMinimumWidth(std::min(widest + kExtentMargin, 640));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(IDOK));
  ok->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  adjustSize();
}

int CDlgOpenFileError::DoModal() {
  // OK gives IDOK; Escape or the window's close button rejects the dialog and gives IDCANCEL.
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}
