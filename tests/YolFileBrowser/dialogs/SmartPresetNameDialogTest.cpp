/*
 * Tests the dialog that names a search preset, against a real store in a temporary folder. The
 * dialog proposes a name when it is built, taking a base name, a fixed suffix and, if needed, a
 * number, and looks in the store for names already taken. Presets must therefore be added before
 * the dialog whose proposal is checked. Accepting repeats the check on what the user typed and
 * refuses empty or taken names.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/dialogs/CDlgInputSmartCatalog.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBox.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

namespace {

// The result is reset first because a refusal leaves it as it was; calling accept directly also
// bypasses the OK button.
bool PressOk(QDialog& dialog) {
  dialog.setResult(QDialog::Rejected);
  dialog.accept();
  return dialog.result() == QDialog::Accepted;
}

class SmartPresetNameDialog : public testing::Test {
 protected:
  SmartPresetNameDialog() {
    services_->messageBoxes = &boxes_;
    const std::wstring root = platform::Utf8ToWide(data_.Path().string());
    const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, root + L"/local", L"Library",
                                                L"Favorites", root + L"/thumbs"};
    // EXPECT_EQ, because ASSERT_EQ cannot return from a constructor; the tests go on even if the
    // store was not created.
    EXPECT_EQ(CreateCatalogInfoManager(store_.ReleaseAndGetAddressOf(), arguments, log_.Get()), S_OK);
  }

  void AddPreset(const std::wstring& name) {
    platform::ComPtr<IYolCatalogInfo> preset;
    ASSERT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name.c_str(), kCatalogTypeUser, nullptr, store_.Get()),
              S_OK);
    ASSERT_EQ(store_->AddCatalogInfo(preset.Get()), S_OK);
  }

  std::wstring Proposed(const std::wstring& basedOn) {
    // A fresh dialog per call, so the proposal reflects the presets stored at that moment. The
    // dialog is never accepted, so asking adds nothing to the store.
    CDlgInputSmartCatalog dialog(log_.Get(), store_.Get(), basedOn);
    return dialog.findChild<QLineEdit*>("1146")->text().toStdWString();
  }

  // Declared first so that it is destroyed last, after the store whose paths lie in this folder.
  TemporaryFolder data_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IYolCatalogInfoManager> store_;
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

}  // namespace

TEST_F(SmartPresetNameDialog, ProposesTheFirstFreeNumberedName) {
  EXPECT_EQ(Proposed(L"Knee"), L"Knee search preset");
  AddPreset(L"Knee search preset");
  EXPECT_EQ(Proposed(L"Knee"), L"Knee search preset(1)");
  AddPreset(L"Knee search preset(1)");
  EXPECT_EQ(Proposed(L"Knee"), L"Knee search preset(2)");
  // Numbering belongs to the full proposed name, so the taken Knee names do not affect Hip.
  EXPECT_EQ(Proposed(L"Hip"), L"Hip search preset");
}

TEST_F(SmartPresetNameDialog, ALongNameIsCutSoThatEveryNumberedProposalFitsWhole) {
  const std::wstring longName(130, L'x');
  const std::wstring first = Proposed(longName);
  // The suffix takes 14 characters, so 86 of the base remain within the limit of 100.
  EXPECT_EQ(first, std::wstring(86, L'x') + L" search preset");
  AddPreset(first);
  const std::wstring second = Proposed(longName);
  // The number takes its room from the base, not from the end: 83 + 14 + 3 is again 100. Cutting
  // the finished text would lose the number and propose the taken name again.
  EXPECT_EQ(second, std::wstring(83, L'x') + L" search preset(1)");
  AddPreset(second);
  EXPECT_EQ(Proposed(longName), std::wstring(83, L'x') + L" search preset(2)");
  // Fills numbers 2 to 9; the plain name and number 1 are already stored. The next free number has
  // two digits, so the base shrinks to 82.
  for (int i = 2; i < 10; ++i) AddPreset(std::wstring(83, L'x') + L" search preset(" + std::to_wstring(i) + L")");
  EXPECT_EQ(Proposed(longName), std::wstring(82, L'x') + L" search preset(10)");
}

TEST_F(SmartPresetNameDialog, RefusesATakenNameAndAnEmptyOne) {
  AddPreset(L"Spine");
  CDlgInputSmartCatalog dialog(log_.Get(), store_.Get(), L"Knee");
  SaveScreenshot(dialog);
  QLineEdit* edit = dialog.findChild<QLineEdit*>("1146");
  QPushButton* ok = dialog.findChild<QPushButton*>(QString::number(IDOK));
  EXPECT_EQ(edit->maxLength(), 100);
  edit->clear();
  EXPECT_FALSE(ok->isEnabled());
  // The disabled button does not stop a direct accept, so accept itself must refuse the empty
  // name.
  EXPECT_FALSE(PressOk(dialog));

  edit->setText(QStringLiteral("Spine"));
  // A taken name leaves OK enabled; the clash is reported on accepting, not while typing.
  EXPECT_TRUE(ok->isEnabled());
  boxes_.Answer(IDOK);
  EXPECT_FALSE(PressOk(dialog));
  // Exactly one box so far also shows that the empty name was refused without a message.
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The preset you entered already exists. Please specify a different name.");
  EXPECT_EQ(boxes_.Requests()[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  // The refused text stays in place for the user to edit.
  EXPECT_EQ(edit->text(), "Spine");

  edit->setText(QStringLiteral("Spine 2"));
  EXPECT_TRUE(PressOk(dialog));
  EXPECT_EQ(dialog.GetName(), L"Spine 2");
}
