/*
 * Edits the sharing switch, the shared folder and the clip detection switch. OnInitDialog loads
 * the three controls, EnableShareControls greys the rest while sharing is off, and OnBrowse only
 * fills in the folder text. Nothing is stored before WriteValues, which has to read the account
 * again because folder, user name and password are stored together and the page keeps no copy of
 * the last two.
 */
#include "YolFileBrowser/optionpages/CPropNetwork.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <utility>

#include "platform/ui/Services.h"

CPropNetwork::CPropNetwork(std::shared_ptr<CBrowserSetting> setting, QWidget* parent)
    : CPropPage(QStringLiteral("Preset settings::Network"), parent),
      setting_(std::move(setting)),
      enableCheck_(NamedControl(new QCheckBox(QStringLiteral("Enable &network sharing"), this), 1012)),
      folderEdit_(NamedControl(new QLineEdit(this), 1162)),
      browseButton_(NamedControl(new QPushButton(QStringLiteral("&Browse..."), this), 1068)),
      clipDetectCheck_(NamedControl(
          new QCheckBox(QStringLiteral("&Auto detection for the new video clips with this PC"), this), 1115)) {
  setObjectName(QStringLiteral("482"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(enableCheck_, 0, 0, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("The folder to save sharing data"), this), 1, 0, 1, 2);
  layout->addWidget(folderEdit_, 2, 0);
  layout->addWidget(browseButton_, 2, 1);
  layout->addWidget(new QLabel(QStringLiteral("Select the network place which can be accessed from local PC's."), this),
                    3, 0, 1, 2);
  layout->addWidget(clipDetectCheck_, 4, 0, 1, 2);
  layout->addWidget(
      new QLabel(QStringLiteral("Only one PC can be set to detect the new video clips automatically."), this), 5, 0, 1,
      2);
  // The empty row 6 takes the spare height and pushes the restart note in row 7 to the bottom of
  // the page.
  layout->setRowStretch(6, 1);
  layout->addWidget(NamedControl(new QLabel(QStringLiteral("It requires a software restart to take effect of "
                                                           "network sharing settings."),
                                            this),
                                 1159),
                    7, 0, 1, 2);
  // toggled also fires when code changes the box, but only on a real change of state.
  connect(enableCheck_, &QCheckBox::toggled, this, [this] { EnableShareControls(); });
  connect(browseButton_, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CPropNetwork::OnInitDialog() {
  enableCheck_->setChecked(setting_->GetNetworkShareEnable() != 0);
  std::wstring folder, userName, password;
  // An account that finds no memory as it is read shows no folder.
  (void)setting_->GetNetworkShareAccount(folder, userName, password);
  folderEdit_->setText(QString::fromStdWString(folder));
  clipDetectCheck_->setChecked(setting_->GetNetworkShareUseClipDetect() != 0);
  // Needed when the stored switch is 0: the box is already unchecked then, so toggled does not
  // fire and the controls would stay enabled.
  EnableShareControls();
}

void CPropNetwork::WriteValues() {
  setting_->SetNetworkShareEnable(enableCheck_->isChecked() ? 1 : 0);
  // The folder read here is discarded in favour of the edit's text; only the user name and
  // password are passed back. If the read fails, the edited folder is not stored either, while
  // both switches still are.
  std::wstring folder, userName, password;
  // An account that could not be read is not written over with an empty
  // user name and password; a key that cannot be written keeps its value.
  if (SUCCEEDED(setting_->GetNetworkShareAccount(folder, userName, password)))
    (void)setting_->SetNetworkShareAccount(folderEdit_->text().toStdWString().c_str(), userName.c_str(),
                                           password.c_str());
  setting_->SetNetworkShareUseClipDetect(clipDetectCheck_->isChecked() ? 1 : 0);
}

// Greyed controls keep their contents, and WriteValues stores them even while sharing is off.
void CPropNetwork::EnableShareControls() {
  const bool enabled = enableCheck_->isChecked();
  folderEdit_->setEnabled(enabled);
  browseButton_->setEnabled(enabled);
  clipDetectCheck_->setEnabled(enabled);
}

void CPropNetwork::OnBrowse() {
  const std::optional<std::wstring> picked = platform::ui::CurrentServices().files->PickFolder(
      platform::ui::HandleOf(this), L"Please specify a network shared data folder", folderEdit_->text().toStdWString());
  // No value means that no folder was picked, and the text stays as it was.
  if (picked) folderEdit_->setText(QString::fromStdWString(*picked));
}
