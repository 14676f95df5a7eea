/*
 * Turns a proposed preset name into one the user has confirmed and the store does not yet hold.
 * The constructor fills the edit with the first free proposal, and accept checks the text again,
 * since it may have been retyped. PresetExists serves both steps, so proposal and check agree on
 * what counts as taken.
 */
#include "YolFileBrowser/dialogs/CDlgInputSmartCatalog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "YolCatalogInfo.h"
#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Format.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

constexpr std::size_t kNameLimit = 100;

// A null store counts as holding nothing, so every name is then free. A call that succeeds but
// yields no preset also means free.
bool PresetExists(IYolCatalogInfoManager* store, const std::wstring& name) {
  platform::ComPtr<IYolCatalogInfo> preset;
  return store && SUCCEEDED(store->GetCatalogInfo(name.c_str(), preset.ReleaseAndGetAddressOf())) && preset;
}

// The base is cut anew for every number so that the suffix and the number
// are never the part that falls off.
std::wstring Proposal(const std::wstring& basedOn, const std::wstring& suffix) {
  // A suffix of 14 characters leaves 86 for the base, and adding "(1)" leaves 83. The comparison
  // keeps the unsigned subtraction from wrapping when the suffix alone exceeds the limit.
  const std::size_t room = suffix.size() < kNameLimit ? kNameLimit - suffix.size() : 0;
  return basedOn.substr(0, room) + suffix;
}

}  // namespace

std::wstring SuggestSearchPresetName(IYolCatalogInfoManager* store, const std::wstring& basedOn) {
  const std::wstring suffix = BrowserDialogString(kDialogStringSearchPresetSuffix);
  std::wstring name = Proposal(basedOn, suffix);
  // The plain name is tried first, and numbers start at 1 only when it is taken.
  for (int number = 1; PresetExists(store, name); ++number)
    name = Proposal(basedOn, suffix + platform::FormatWide(L"(%d)", number));
  return name;
}

CDlgInputSmartCatalog::CDlgInputSmartCatalog(IJovLogWriter* log, IYolCatalogInfoManager* store,
                                             const std::wstring& basedOn)
    : log_(log), store_(store), edit_(new QLineEdit(this)), okButton_(new QPushButton(QStringLiteral("OK"), this)) {
  setObjectName(QStringLiteral("480"));
  setWindowTitle(QStringLiteral("Settings of preset name for search"));
  edit_->setObjectName(QStringLiteral("1146"));
  edit_->setMaxLength(static_cast<int>(kNameLimit));
  edit_->setText(QString::fromStdWString(SuggestSearchPresetName(store_.Get(), basedOn)));
  okButton_->setObjectName(QString::number(IDOK));
  okButton_->setDefault(true);
  // The text was set before textChanged is connected, so the button's first state must be set by
  // hand.
  okButton_->setEnabled(!edit_->text().isEmpty());
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(IDCANCEL));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  setMinimumWidth(420);
  adjustSize();

  connect(edit_, &QLineEdit::textChanged, this, [this] { okButton_->setEnabled(!edit_->text().isEmpty()); });
  connect(okButton_, &QPushButton::clicked, this, &CDlgInputSmartCatalog::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgInputSmartCatalog::reject);
}

int CDlgInputSmartCatalog::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgInputSmartCatalog::accept() {
  const std::wstring name = edit_->text().toStdWString();
  if (name.empty()) return;
  if (PresetExists(store_.Get(), name)) {
    const std::wstring text = BrowserDialogString(kDialogStringPresetExists);
    log_.Info(L"%s", text.c_str());
    ShowCenteredMessageBox(platform::ui::HandleOf(this), text, BrowserDialogString(kDialogStringConfirm),
                           MB_OK | MB_ICONERROR);
    return;
  }
  // Set only on success, so the name stays empty after Cancel.
  name_ = name;
  QDialog::accept();
}
