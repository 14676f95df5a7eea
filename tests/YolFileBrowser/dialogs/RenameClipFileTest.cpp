/*
 * Checks the rename dialog and RenameClipFileWithImporter against importer doubles that record
 * what they are asked to do. The fixture stamps a clip double with the movie importer's id, by
 * which the importer that made the clip is found in a list. Accepting the dialog checks the name
 * first and then hands it to Rename with the check sums; a name that fails the check stays in the
 * dialog without a call. A failed Rename brings up a warning and leaves the dialog open.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ClipDoubles.h"
#include "IdleImporter.h"
#include "YolFileBrowser/dialogs/CSelectRenameFile.h"
#include "YolFileBrowser/dialogs/RenameClipFile.h"
#include "platform/com/ComObject.h"
#include "platform/ui/MessageBox.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"

namespace {

constexpr GUID kMovieImporter = platform::MakeGuid("0B0C6D52-4E7E-4B4B-9B8F-1D2E3F405162");
constexpr GUID kPackageImporter = platform::MakeGuid("A6748FA3-EA03-4543-ADA4-EB25BFE3951E");

struct RenameCall {
  std::wstring name;
  std::vector<LONG> checkSums;
  // Tells a null check sum pointer from an array of length zero, since both leave checkSums empty.
  bool nullIds;
};

// An importer; with rename it also answers the rename face, recording each
// call and refusing the names it is told exist.
class Importer : public IdleImporter<> {
 public:
  explicit Importer(const GUID& id) : id_(id) {}
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = IMPORTER_DESC{L"Importer", id_, 0, 0, L"Importer", L""};
    return S_OK;
  }

 private:
  GUID id_;
};

class RenamingImporter final : public IdleImporter<IYolImporterClipRename> {
 public:
  explicit RenamingImporter(const GUID& id) : plain_(id) {}
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override { return plain_.GetImporterDesc(desc); }

  HRESULT Rename(IYolClipInfo*, const wchar_t* newName, ULONG count, const LONG* checkSums) noexcept override {
    // Recorded before the outcome is decided, so refused names count as calls too. With a null
    // pointer count is not used.
    calls.push_back({newName, checkSums ? std::vector<LONG>(checkSums, checkSums + count) : std::vector<LONG>{},
                     checkSums == nullptr});
    return taken.count(newName) ? E_FAIL : S_OK;
  }

  std::vector<RenameCall> calls;
  std::set<std::wstring> taken;

 private:
  Importer plain_;
};

bool PressOk(QDialog& dialog) {
  // A dialog can be pressed more than once, so an Accepted left from an earlier press must be
  // cleared or a refusal would read as success.
  dialog.setResult(QDialog::Rejected);
  dialog.accept();
  return dialog.result() == QDialog::Accepted;
}

class RenameClipFile : public testing::Test {
 protected:
  RenameClipFile() {
    services_->messageBoxes = &boxes_;
    MadeByMovieImporter(clip_);
  }

  // A separate void function because ASSERT_EQ returns on failure, which a constructor does not
  // allow. A failure ends this helper but not its caller.
  static void MadeByMovieImporter(const platform::ComPtr<IYolClipInfo>& clip) {
    platform::ComPtr<IYolClosedClipInfoSetter> setter;
    ASSERT_EQ(clip.As(setter), S_OK);
    ASSERT_EQ(setter->SetImporter(L"Movie", &kMovieImporter), S_OK);
  }

  QLineEdit* NewName(QDialog& dialog) { return dialog.findChild<QLineEdit*>("1166"); }

  platform::ComPtr<IYolClipInfo> clip_ = MakeClipDouble({.record = {.path = L"/data/clips/knee-01.hdx"}});
  platform::ComPtr<RenamingImporter> renaming_{new RenamingImporter(kMovieImporter)};
  // Declared before services_ and so destroyed after it, which keeps the pointer stored there
  // valid for as long as the services exist.
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

}  // namespace

TEST_F(RenameClipFile, NamesWindowsCannotHoldAreRefusedSilently) {
  struct Case {
    const wchar_t* name;
    bool accepted;
  };
  // Device names are refused in either letter case, while com10, auxiliary and a bare lpt are near
  // misses that pass. A dot or space is refused at the end but not inside, as knee.left.v2 and
  // Knee 2 show.
  const Case cases[] = {
      {L"aux", false},   {L"Com3", false},      {L"lpt9", false}, {L"NUL", false},      {L"knee.", false},
      {L"knee ", false}, {L"", false},          {L"a:b", false},  {L"a/b", false},      {L"a\\b", false},
      {L"a|b", false},   {L"tab\there", false}, {L"com10", true}, {L"auxiliary", true}, {L"knee.left.v2", true},
      {L"lpt", true},    {L"Knee 2", true},
  };
  CSelectRenameFile dialog(clip_.Get(), renaming_.Get(), {});
  EXPECT_EQ(NewName(dialog)->text(), "knee-01") << "the file title without its extension";
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1165")->text(), "knee-01");
  EXPECT_TRUE(dialog.findChild<QLineEdit*>("1165")->isReadOnly());
  SaveScreenshot(dialog);
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
    EXPECT_EQ(IsAcceptableClipFileName(c.name), c.accepted);
    const std::size_t calls = renaming_->calls.size();
    NewName(dialog)->setText(QString::fromWCharArray(c.name));
    // Clears the selection, so that a full selection afterwards must come from the refusal.
    NewName(dialog)->deselect();
    EXPECT_EQ(PressOk(dialog), c.accepted);
    EXPECT_EQ(renaming_->calls.size(), calls + (c.accepted ? 1 : 0));
    if (!c.accepted) {
      EXPECT_EQ(NewName(dialog)->selectedText(), NewName(dialog)->text()) << "all text selected again";
    }
  }
  EXPECT_TRUE(boxes_.Requests().empty());
  EXPECT_TRUE(renaming_->calls.back().nullIds) << "no ids hand over no pointer";
}

TEST_F(RenameClipFile, ANameTheImporterFindsTakenKeepsTheDialogOpen) {
  renaming_->taken = {L"knee-02"};
  CSelectRenameFile dialog(clip_.Get(), renaming_.Get(), {11, -7});
  NewName(dialog)->setText(QStringLiteral("knee-02"));
  boxes_.Answer(IDOK);
  EXPECT_FALSE(PressOk(dialog));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"The specified file name already exists. Please specify a different file name.");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(NewName(dialog)->text(), "knee-02");

  NewName(dialog)->setText(QStringLiteral("knee-03"));
  EXPECT_TRUE(PressOk(dialog));
  ASSERT_EQ(renaming_->calls.size(), 2u);
  EXPECT_EQ(renaming_->calls[1].name, L"knee-03");
  // Index 1 is the second attempt, since the refused knee-02 was recorded as call 0. Both check
  // sums arrive in order, with the sign of -7 kept.
  EXPECT_EQ(renaming_->calls[1].checkSums, (std::vector<LONG>{11, -7}));
}

TEST_F(RenameClipFile, TheProducingImporterRenamesOrSaysItCannot) {
  ScriptedModalRunner runner(std::chrono::seconds(30), [](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("1166")->setText(QStringLiteral("hip-01"));
    dialog.accept();
  });
  services_->modal = &runner;
  platform::ComPtr<Importer> other{new Importer(kPackageImporter)};
  // Has the clip's importer id but, unlike renaming_, not the rename interface.
  platform::ComPtr<Importer> plain{new Importer(kMovieImporter)};

  // The first importer's id differs from the clip's, so it is passed over and the second is
  // matched by id, whatever its place in the list.
  EXPECT_EQ(RenameClipFileWithImporter(clip_.Get(), {other.Get(), renaming_.Get()}, {5}, nullptr), S_OK);
  ASSERT_EQ(renaming_->calls.size(), 1u);
  EXPECT_EQ(renaming_->calls[0].name, L"hip-01");
  EXPECT_EQ(renaming_->calls[0].checkSums, std::vector<LONG>{5});
  EXPECT_TRUE(boxes_.Requests().empty());

  boxes_.Answer(IDOK);
  EXPECT_EQ(RenameClipFileWithImporter(clip_.Get(), {other.Get(), plain.Get()}, {5}, nullptr), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"This clip does not support file name changes");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, static_cast<UINT>(MB_OK | MB_ICONWARNING));

  EXPECT_EQ(RenameClipFileWithImporter(clip_.Get(), {other.Get()}, {5}, nullptr), E_FAIL) << "no producer listed";
  // Still the one call from the first rename: neither failed attempt reached renaming_.
  EXPECT_EQ(renaming_->calls.size(), 1u);

  // Without a path there is no file to rename. The producer is listed this time, so the failure
  // comes from the clip and not from the search.
  platform::ComPtr<IYolClipInfo> unnamed = MakeClipDouble({});
  MadeByMovieImporter(unnamed);
  EXPECT_EQ(RenameClipFileWithImporter(unnamed.Get(), {renaming_.Get()}, {}, nullptr), E_FAIL)
      << "a clip without a file closes the dialog at once";
  EXPECT_EQ(renaming_->calls.size(), 1u);
}
