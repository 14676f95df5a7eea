/*
 * Edits two folder switches and the choice among three actions for a name clash. The stored action
 * is read in the constructor, the two switches only when the page is first shown. Apply sends all
 * of them to the settings object, but the base class skips that write for a page never shown,
 * whose controls hold no stored values yet.
 */
#include "YolFileBrowser/optionpages/CPropFileCopy.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// "Copy with sequential numbers": the copy manager knows no other actions
// than the three offered, so a stored value outside them falls back to it.
constexpr INT kDefaultExistsAction = 0;

}  // namespace

CPropFileCopy::CPropFileCopy(std::shared_ptr<CBrowserSetting> setting, QWidget* parent)
    : CPropPage(QStringLiteral("Browser window::File copy"), parent),
      setting_(std::move(setting)),
      existsAction_(setting_->GetCopyAlreadyExistsAction()),
      dateFolderCheck_(NamedControl(
          new QCheckBox(QStringLiteral("Create a folder generated from the date and time at the copy destination"),
                        this),
          1286)),
      clipFolderCheck_(NamedControl(new QCheckBox(QStringLiteral("Create a folder for each clip"), this), 1017)),
      existsButtons_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("734"));
  auto* group =
      new QGroupBox(QStringLiteral("Processing when a file with the same name exists at the destination"), this);
  auto* groupLayout = new QVBoxLayout(group);
  const std::pair<UINT, const char*> actions[] = {{1287, "Copy with sequential numbers in the file name"},
                                                  {1288, "Skip without overwriting"},
                                                  {1289, "Copy with overwriting"}};
  // The group ids run 0, 1, 2 in the order of the array and are the very numbers stored, so
  // reordering the rows would change what a saved setting means. Control 1288, for example, gets
  // id 1.
  int value = 0;
  for (const auto& [id, text] : actions) {
    auto* button = NamedControl(new QRadioButton(QString::fromUtf8(text), group), id);
    existsButtons_->addButton(button, value++);
    groupLayout->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dateFolderCheck_);
  layout->addWidget(clipFolderCheck_);
  layout->addWidget(group);
  layout->addStretch();
}

void CPropFileCopy::OnInitDialog() {
  QAbstractButton* action = existsButtons_->button(existsAction_);
  // The group returns null for an id it does not hold. A stored 7 therefore checks the first
  // button, and the next write replaces the 7 with the checked button's id.
  if (!action) action = existsButtons_->button(kDefaultExistsAction);
  action->setChecked(true);
  dateFolderCheck_->setChecked(setting_->GetCopyCreateDateRootFolder() != 0);
  clipFolderCheck_->setChecked(setting_->GetCopyCreateClipFolder() != 0);
}

void CPropFileCopy::WriteValues() {
  existsAction_ = existsButtons_->checkedId();
  setting_->SetCopyCreateDateRootFolder(dateFolderCheck_->isChecked() ? 1 : 0);
  setting_->SetCopyCreateClipFolder(clipFolderCheck_->isChecked() ? 1 : 0);
  setting_->SetCopyAlreadyExistsAction(existsAction_);
}
