/*
 * Edits which parts of the user's work are saved: still image marks, the recreation of missing
 * still files, and IN/OUT information. The three switches are loaded together in OnInitDialog and
 * stored as separate settings in WriteValues. Recreation makes sense only with saved marks, so its
 * box follows the mark box.
 */
#include "JovFilePlayer/options/pages/CPropServerSave.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

CPropServerSave::CPropServerSave(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Editing settings"), parent),
      settings_(settings),
      userMarkCheck_(CheckBox(this, 1044, "Save mark position information of still images created by user operation.")),
      recreateCheck_(CheckBox(
          this, 1045, "If the still image files don't exist when restoring the mark information, recreate them.")),
      inOutCheck_(CheckBox(this, 1043, "Save IN/OUT editing information.")) {
  setObjectName(QStringLiteral("506"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(userMarkCheck_);
  // Each explanatory label is added right after the box it qualifies, so the order of the
  // addWidget calls carries meaning for the reader of the page.
  layout->addWidget(new QLabel(
      QStringLiteral("Only the location information on the timeline is saved for still image marks."), this));
  layout->addWidget(recreateCheck_);
  layout->addWidget(
      new QLabel(QStringLiteral("Annotation drawing is not restored when recreating still image files."), this));
  layout->addWidget(inOutCheck_);
  layout->addStretch(1);
}

void CPropServerSave::OnInitDialog() {
  // A nonzero setting of any size counts as on; WriteValues reduces it to 1.
  userMarkCheck_->setChecked(settings_->GetServerSaveUserMark() != 0);
  recreateCheck_->setChecked(settings_->GetRecreateUserMarkStillFile() != 0);
  inOutCheck_->setChecked(settings_->GetServerSaveInOut() != 0);
  // inOutCheck_ is left out on purpose of the link: IN/OUT information is saved or not regardless
  // of the marks.
  FollowCheckBox(*userMarkCheck_, {recreateCheck_});
}

void CPropServerSave::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetServerSaveUserMark(userMarkCheck_->isChecked() ? 1 : 0);
  // Kept while greyed, so it is back as it was when marks are saved again.
  (void)settings_->SetRecreateUserMarkStillFile(recreateCheck_->isChecked() ? 1 : 0);
  (void)settings_->SetServerSaveInOut(inOutCheck_->isChecked() ? 1 : 0);
}
