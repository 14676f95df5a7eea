// The still image overlay dialog on readers that keep their overlay lists:
// what its fields make of typed text, the live preview on every file the
// range covers, OK as one undoable step, Cancel leaving every reader as it
// was, and paths the overlay cannot use.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <iterator>

#include "JovFilePlayer/dialogs/overlay/CDlgStillImageOverlay.h"
#include "JovFilePlayer/dialogs/overlay/CUpDown.h"
#include "JovFilePlayer/dialogs/overlay/OverlayFields.h"
#include "JovFilePlayer/dialogs/overlay/OverlayPreview.h"
#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "JovFilePlayer/services/marks/CCommandSetOverlay.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "OverlayReader.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBox.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/ScriptedPickers.h"
#include "support/TemporaryFolder.h"

using namespace std::chrono_literals;
using platform::ComPtr;

namespace {

// Returning a wstring makes the assertions compare characters, not addresses. The conversion reads
// up to the first null, so the record's path must be terminated.
std::wstring PathOf(const RovaImageOverlayParam& param) { return param.filePath; }

// The path must be shorter than the record's array: wstring::copy writes no terminator, and the
// string ends properly only because the record was zeroed first.
RovaImageOverlayParam Overlay(const std::wstring& path, INT x, INT y, INT fit, INT enable) {
  RovaImageOverlayParam param{};
  path.copy(param.filePath, path.size());
  param.x = x;
  param.y = y;
  param.fit = fit;
  param.enable = enable;
  return param;
}

// When GetParam fails, the expectation records it and the caller gets a zeroed record instead of a
// null dereference. That record is static because the function returns a reference, which has to
// outlive the call.
const RovaImageOverlayParam& ParamOf(const OverlayReader::Entry& entry) {
  const RovaImageOverlayParam* param = nullptr;
  EXPECT_EQ(entry.image->GetParam(&param), S_OK);
  static const RovaImageOverlayParam none{};
  return param ? *param : none;
}

class OverlayDialogTest : public testing::Test {
 protected:
  // Each test starts with one range, frames 50 to 150, added through the manager and fetched into
  // range_. The command for it goes through the same manager the undo test uses, which is why that
  // test compares undo counts with a starting value and not with zero. The scale override of 1
  // keeps window sizes independent of the screen.
  void SetUp() override {
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
    services_->messageBoxes = &boxes_;
    services_->files = &pickers_;
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get()), S_OK);
    player_->tracks.resize(1);
    model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), L"clip_0000abcd", player_.Get(), 0);
    ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, 0, 50, 150)), S_OK);
    ASSERT_EQ(model_->GetInOut(0, 0, range_), S_OK);
    // The host owns the render widget as its Qt parent. The dialog moves it under itself while
    // open and has to hand it back, since a Qt parent deletes the children it still has when it is
    // destroyed.
    render_ = new QWidget(&previewHost_);
    render_->setObjectName(QStringLiteral("render"));
    picture_ = Folder() + L"/still.png";
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdWString(picture_)));
  }

  std::wstring Folder() const { return platform::WideFromPath(folder_.Path()); }

  // File A lies on frames 0-100 of the timeline, file B on 100-300.
  std::vector<OverlayFileRecord> Files() const {
    // The range 50 to 150 crosses the border at 100, so both files are covered, each in part.
    return {{0, 100, ComPtr<IRovaFileReader>(fileA_.Get())}, {100, 300, ComPtr<IRovaFileReader>(fileB_.Get())}};
  }
  std::unique_ptr<CDlgStillImageOverlay> MakeDialog() {
    return std::make_unique<CDlgStillImageOverlay>(log_.Get(), settings_.Get(), render_, player_.Get(), Files(), range_,
                                                   nullptr);
  }
  // The script runs while DoModal is waiting, so it has to end by clicking a button that closes
  // the dialog. A failed ASSERT inside a script leaves only the lambda, not the test, and the code
  // after Run still executes.
  int Run(CDlgStillImageOverlay& dialog, const std::function<void(CDlgStillImageOverlay&)>& script) {
    ScriptedModalRunner runner(5s, [&](QDialog&) { script(dialog); });
    services_->modal = &runner;
    return dialog.DoModal();
  }
  // setText replaces the whole text but does not count as a finished entry; the Return key is what
  // makes the dialog apply the field to the preview.
  static void Enter(QLineEdit& edit, const QString& text) {
    edit.setText(text);
    QTest::keyClick(&edit, Qt::Key_Return);
  }

  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  ScriptedPickers pickers_;
  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  // The initialiser reads folder_, so folder_ must stay declared above this member.
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  ComPtr<OverlayReader> fileA_{new OverlayReader()};
  ComPtr<OverlayReader> fileB_{new OverlayReader()};
  INOUT_MANAGER_PTR model_;
  // Shared with the dialog, which writes the accepted overlay straight into this object; the tests
  // look here for the result of OK and Cancel.
  IN_OUT_W_IMAGE_INFO_PTR range_;
  QWidget previewHost_;
  QWidget* render_ = nullptr;
  std::wstring picture_;
};

TEST(OverlayFields, PositionTextsReadAsTheDialogReadsThem) {
  // Leading blanks and a sign are accepted and reading stops at the first other character, so
  // "-35abc" gives -35. The limits of 10000 either way are inclusive, and a number beyond them
  // becomes 0 without touching the other field: "20000" and "5" give 0 and 5. An X without any
  // number is different, as Y is then not used either: "abc" and "9" give 0 and 0. A number too
  // long for an integer counts as out of range, not as missing, so its Y of 1 survives.
  const struct {
    const wchar_t* x;
    const wchar_t* y;
    INT wantX;
    INT wantY;
  } cases[] = {
      {L"20000", L"5", 0, 5},      {L"-35abc", L"7", -35, 7},
      {L"  +12", L" -3x", 12, -3}, {L"10000", L"-10000", 10000, -10000},
      {L"10001", L"-10001", 0, 0}, {L"abc", L"9", 0, 0},
      {L"", L"9", 0, 0},           {L"4", L"", 4, 0},
      {L"4", L"-", 4, 0},          {L"99999999999999999999", L"1", 0, 1},
  };
  for (const auto& c : cases) {
    const OverlayPosition position = PositionFromTexts(c.x, c.y);
    EXPECT_EQ(position.x, c.wantX) << "X \"" << QString::fromWCharArray(c.x).toStdString() << "\"";
    EXPECT_EQ(position.y, c.wantY) << "Y \"" << QString::fromWCharArray(c.y).toStdString() << "\"";
  }
}

TEST(OverlayFields, OnlyARegularFileThatFitsTheRecordAndDecodesIsUsable) {
  TemporaryFolder folder;
  const std::wstring base = platform::WideFromPath(folder.Path());
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdWString(base + L"/good.png")));
  QFile fake(QString::fromStdWString(base + L"/fake.png"));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("not a picture");
  fake.close();
  // Exactly 1023 characters: with a base of 20, the slash and 1002 letters fill it up. This length
  // still passes the length check and fails only because no such file exists. One more letter
  // gives TooLong, although that file is missing too, so length is judged before existence.
  const std::wstring longest = base + L"/" + std::wstring(1023 - base.size() - 1, L'a');

  const struct {
    std::wstring path;
    // The path check does not look at the content, so fake.png is Usable here and only the attempt
    // to load it fails. Callers need both answers.
    OverlayPathCheck check;
    bool loads;
  } cases[] = {
      {L"", OverlayPathCheck::Empty, false},
      {base + L"/good.png", OverlayPathCheck::Usable, true},
      {base + L"/fake.png", OverlayPathCheck::Usable, false},
      {base + L"/missing.png", OverlayPathCheck::NotAFile, false},
      {base, OverlayPathCheck::NotAFile, false},
      {longest, OverlayPathCheck::NotAFile, false},
      {longest + L"b", OverlayPathCheck::TooLong, false},
  };
  for (const auto& c : cases) {
    // Cuts the path to 80 characters, as the longest cases would otherwise flood the failure
    // message.
    const std::string shown = QString::fromStdWString(c.path).left(80).toStdString();
    EXPECT_EQ(CheckOverlayPath(c.path), c.check) << shown;
    EXPECT_EQ(LoadsAsOverlayImage(c.path), c.loads) << shown;
  }
}

TEST(OverlayPreview, AParameterTheOverlayObjectRefusesLeavesNoOverlayOnTheReader) {
  ComPtr<OverlayReader> reader{new OverlayReader()};
  COverlayPreview preview({{0, 100, ComPtr<IRovaFileReader>(reader.Get())}});
  preview.Apply(Overlay(L"/stills/first.png", 1, 2, 0, 1), 10, 20);
  ASSERT_EQ(reader->Entries().size(), 1u);
  EXPECT_EQ(PathOf(ParamOf(reader->Entries()[0])), L"/stills/first.png");

  RovaImageOverlayParam unterminated = Overlay(L"", 0, 0, 0, 1);
  // Every element is filled, leaving no terminator, which makes the overlay object refuse the
  // record. The entry from the first Apply must go even though nothing can take its place.
  std::fill(std::begin(unterminated.filePath), std::end(unterminated.filePath), L'a');
  preview.Apply(unterminated, 10, 20);
  EXPECT_TRUE(reader->Entries().empty()) << "the earlier still is not shown for a parameter that was refused";
}

TEST_F(OverlayDialogTest, ARangeWithoutOverlayOpensWithDefaultsAndPreviewsOnEveryCoveredFile) {
  auto dialog = MakeDialog();
  const int result = Run(*dialog, [&](CDlgStillImageOverlay& shown) {
    EXPECT_EQ(shown.objectName(), QStringLiteral("517"));
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Still image overlay settings"));
    EXPECT_TRUE(shown.Automatic().isChecked());
    EXPECT_EQ(shown.XEdit().text(), QStringLiteral("0"));
    EXPECT_EQ(shown.YEdit().text(), QStringLiteral("0"));
    EXPECT_FALSE(shown.XEdit().isEnabled()) << "positions only with arbitrary designation";
    EXPECT_TRUE(shown.Enable().isChecked());
    // The render widget now sits inside the dialog; the check after Run shows it back under its
    // host.
    EXPECT_EQ(render_->parentWidget(), shown.findChild<QWidget*>(QStringLiteral("1023")));

    shown.PathEdit().setText(QString::fromStdWString(picture_));
    shown.Arbitrary().click();
    EXPECT_TRUE(shown.XEdit().isEnabled());
    Enter(shown.XEdit(), QStringLiteral("30"));
    // Each reader has one entry of the dialog's, with the span relative to its file.
    ASSERT_EQ(fileA_->Entries().size(), 1U);
    ASSERT_EQ(fileB_->Entries().size(), 1U);
    // Spans are the range minus the file's start. File A starts at 0, so 50 to 150 becomes 50 to
    // 150 and is cut at the file's end, 100. File B starts at 100, which gives -50 to 50; the
    // negative start is kept and not raised to 0.
    EXPECT_EQ(fileA_->Entries()[0].start, 50);
    EXPECT_EQ(fileA_->Entries()[0].end, 100);
    EXPECT_EQ(fileB_->Entries()[0].start, -50);
    EXPECT_EQ(fileB_->Entries()[0].end, 50);
    EXPECT_NE(fileA_->Entries()[0].id, fileB_->Entries()[0].id);
    for (const auto* reader : {fileA_.Get(), fileB_.Get()}) {
      const RovaImageOverlayParam& param = ParamOf(reader->Entries()[0]);
      EXPECT_EQ(PathOf(param), picture_);
      // A fit of 0 goes with the arbitrary position, the choice under which the X and Y fields
      // count.
      EXPECT_EQ(param.fit, 0);
      EXPECT_EQ(param.x, 30);
    }
    EXPECT_EQ(CutControls(shown), std::vector<std::string>{});
    SaveScreenshot(shown);
    shown.resize(900, 700);
    shown.PathEdit().clear();
    QTest::keyClick(&shown.PathEdit(), Qt::Key_Return);
    // With the path cleared the reader still has an entry, but one with an empty path. The range
    // itself is not given such a record: OK leaves its overlay null.
    EXPECT_EQ(PathOf(ParamOf(fileA_->Entries()[0])), L"");
    shown.Button(IDOK).click();
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(range_->overlay, nullptr) << "an empty path leaves the range without overlay";
  EXPECT_EQ(dialog->PreviousOverlay(), nullptr);
  EXPECT_EQ(render_->parentWidget(), &previewHost_) << "the render widget goes back";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"overlay image dialog ok"), 1);

  // Read after the dialog has closed, so this is the size it saved, the 900 by 700 set in the
  // script. The second dialog gets the same settings object and must open at that size.
  const RECT stored = settings_->GetOverlaySettingWindowRect();
  EXPECT_EQ(stored.right - stored.left, 900);
  EXPECT_EQ(stored.bottom - stored.top, 700);
  auto again = MakeDialog();
  Run(*again, [&](CDlgStillImageOverlay& shown) {
    EXPECT_EQ(shown.size(), QSize(900, 700)) << "reopens at its last size";
    shown.Button(IDCANCEL).click();
  });
}

TEST_F(OverlayDialogTest, TheFoundOverlayFillsTheFieldsAndOkIsOneUndoStep) {
  const auto previous = std::make_shared<RovaImageOverlayParam>(Overlay(picture_, 12, -7, 0, 0));
  range_->overlay = previous;
  ComPtr<IRovaImageOverlay> shown;
  ASSERT_EQ(CreateRovaImageOverlay(shown.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(shown->SetParam(previous.get()), S_OK);
  fileA_->AddOverlay(200, 300, shown.Get(), 7);  // after the range: not this range's
  // The span 40 to 160 is not equal to the range 50 to 150 but overlaps it, and that is enough for
  // this entry to be taken as the range's overlay.
  fileA_->AddOverlay(40, 160, shown.Get(), 9);
  const std::size_t undoBefore = model_->commandManager->GetUndoCount();

  auto dialog = MakeDialog();
  const int result = Run(*dialog, [&](CDlgStillImageOverlay& dlg) {
    EXPECT_EQ(dlg.PathEdit().text(), QString::fromStdWString(picture_));
    EXPECT_TRUE(dlg.Arbitrary().isChecked());
    EXPECT_EQ(dlg.XEdit().text(), QStringLiteral("12"));
    EXPECT_EQ(dlg.YEdit().text(), QStringLiteral("-7"));
    EXPECT_FALSE(dlg.Enable().isChecked());
    // The found entry gave way to the dialog's own; the other one stays.
    ASSERT_EQ(fileA_->Entries().size(), 2U);
    EXPECT_EQ(fileA_->Entries()[0].id, 7U);

    Enter(dlg.XEdit(), QStringLiteral("20000"));
    // Index 1 on file A, because entry 7 stays in front of the dialog's own. File B had no
    // entries, so there the dialog's own is at index 0. The typed 20000 is beyond the limit and is
    // applied as 0.
    EXPECT_EQ(ParamOf(fileA_->Entries()[1]).x, 0);
    Enter(dlg.XEdit(), QStringLiteral("-35abc"));
    EXPECT_EQ(ParamOf(fileA_->Entries()[1]).x, -35);
    // A plain number is entered before the spin click, so the step from -35 to -34 does not depend
    // on letters left in the field.
    Enter(dlg.XEdit(), QStringLiteral("-35"));
    dlg.XSpin().Up().click();
    EXPECT_EQ(dlg.XEdit().text(), QStringLiteral("-34"));
    EXPECT_EQ(ParamOf(fileB_->Entries()[0]).x, -34) << "a spin click applies the preview";
    dlg.Enable().click();
    EXPECT_EQ(ParamOf(fileB_->Entries()[0]).enable, 1);
    dlg.Button(IDOK).click();
  });
  ASSERT_EQ(result, IDOK);
  ASSERT_NE(range_->overlay, nullptr);
  EXPECT_EQ(range_->overlay->x, -34);
  EXPECT_EQ(range_->overlay->y, -7);
  EXPECT_EQ(range_->overlay->enable, 1);
  // This compares pointers: the dialog hands back the very object the range had before, not an
  // equal copy.
  EXPECT_EQ(dialog->PreviousOverlay(), previous);

  // The frame records the change.
  auto command = std::make_shared<CCommandSetOverlay>(model_, 0, range_, dialog->PreviousOverlay());
  // The dialog has already changed range_ by now, so the command cannot find the old overlay there
  // and is given it from PreviousOverlay(). Without that, Undo would have nothing to go back to.
  ASSERT_EQ(model_->Execute(command), S_OK);
  EXPECT_EQ(model_->commandManager->GetUndoCount(), undoBefore + 1);
  IN_OUT_W_IMAGE_INFO_PTR now;
  ASSERT_EQ(model_->GetInOut(0, 0, now), S_OK);
  EXPECT_EQ(now->overlay->x, -34);
  ASSERT_EQ(model_->commandManager->Undo(), S_OK);
  ASSERT_EQ(model_->GetInOut(0, 0, now), S_OK);
  EXPECT_EQ(now->overlay, previous) << "one undo brings the old overlay back";
}

TEST_F(OverlayDialogTest, CancelLeavesTheRangeAndEveryReaderAsTheyWere) {
  const auto previous = std::make_shared<RovaImageOverlayParam>(Overlay(picture_, 0, 0, 1, 1));
  range_->overlay = previous;
  ComPtr<IRovaImageOverlay> image;
  ASSERT_EQ(CreateRovaImageOverlay(image.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(image->SetParam(previous.get()), S_OK);
  // Both entries carry the spans the range has in each file, and distinct ids, so that the checks
  // after Cancel can tell an old entry from one the preview added.
  fileA_->AddOverlay(50, 100, image.Get(), 21);
  fileB_->AddOverlay(-50, 50, image.Get(), 22);

  auto dialog = MakeDialog();
  const int result = Run(*dialog, [&](CDlgStillImageOverlay& dlg) {
    // The answer is queued before the click because the question comes up inside it.
    boxes_.Answer(IDYES);
    dlg.Button(CDlgStillImageOverlay::kClearId).click();
    EXPECT_TRUE(dlg.PathEdit().text().isEmpty());
    // File B keeps entry 22 while the dialog is open, so it has two entries for the range. The
    // entry found on file A gives way instead, as the test above shows, and Cancel has to put it
    // back.
    EXPECT_EQ(fileB_->Entries().size(), 2U) << "the preview adds its own entry beside the old one";
    // QDialog rejects on Escape by default, so the dialog has to stop the key itself.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible()) << "Escape does not close";
    dlg.Button(IDCANCEL).click();
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(range_->overlay, previous);
  // One entry per reader means the preview's own is gone. The same id, start and image object mean
  // the old entry was restored or left alone, not replaced by a copy.
  for (const auto& [reader, id, start] : {std::tuple{fileA_.Get(), 21U, 50}, std::tuple{fileB_.Get(), 22U, -50}}) {
    ASSERT_EQ(reader->Entries().size(), 1U);
    EXPECT_EQ(reader->Entries()[0].id, id);
    EXPECT_EQ(reader->Entries()[0].start, start);
    EXPECT_EQ(reader->Entries()[0].image.Get(), image.Get());
  }
  EXPECT_EQ(render_->parentWidget(), &previewHost_);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"clear overlay image"), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"overlay image dialog cancelled"), 1);
}

TEST_F(OverlayDialogTest, PathsTheOverlayCannotUseAreReportedAndNeverStored) {
  QFile fake(QString::fromStdWString(Folder() + L"/fake.png"));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("not a picture");
  fake.close();
  // The 1100 letters alone exceed the 1023 characters that fit, whatever the length of the
  // folder's path.
  const QString tooLong = QString::fromStdWString(Folder() + L"/" + std::wstring(1100, L'x') + L".png");

  auto dialog = MakeDialog();
  const int result = Run(*dialog, [&](CDlgStillImageOverlay& dlg) {
    // Each of the four refused steps below, two entries and two clicks on OK, raises its own
    // message box and needs its own answer queued first.
    boxes_.Answer(IDOK);
    Enter(dlg.PathEdit(), QString::fromStdWString(Folder() + L"/fake.png"));
    ASSERT_EQ(boxes_.Requests().size(), 1U);
    EXPECT_EQ(boxes_.Requests()[0].text, L"Unsupported still image file");
    EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
    EXPECT_EQ(PathOf(ParamOf(fileA_->Entries()[0])), L"") << "an undecodable file shows nothing";
    boxes_.Answer(IDOK);
    // OK checks the path again and does not rely on the earlier complaint, so a bad path cannot
    // slip through by ignoring the first message.
    dlg.Button(IDOK).click();
    EXPECT_TRUE(dlg.isVisible()) << "OK refuses the file";

    boxes_.Answer(IDOK);
    Enter(dlg.PathEdit(), tooLong);
    EXPECT_EQ(boxes_.Requests().back().text, L"The path of the still image file is too long.");
    boxes_.Answer(IDOK);
    dlg.Button(IDOK).click();
    EXPECT_TRUE(dlg.isVisible()) << "OK refuses a path that does not fit";
    EXPECT_EQ(dlg.PathEdit().text(), tooLong) << "the text stays for the user to mend";

    pickers_.AnswerPath(picture_);
    // Browsing fills the field and applies the preview at once, with no Return key. It also
    // replaces the text that was too long, after which OK accepts the dialog.
    dlg.Button(CDlgStillImageOverlay::kBrowseId).click();
    EXPECT_EQ(dlg.PathEdit().text(), QString::fromStdWString(picture_));
    EXPECT_EQ(PathOf(ParamOf(fileA_->Entries()[0])), picture_);
    dlg.Button(IDOK).click();
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_NE(range_->overlay, nullptr);
  // Only the last, usable path reached the range; neither refused one was stored.
  EXPECT_EQ(PathOf(*range_->overlay), picture_);
  ASSERT_EQ(pickers_.Requests().size(), 1U);
  EXPECT_EQ(pickers_.Requests()[0].kind, "open");
  EXPECT_TRUE(log_->Mentions(L"failed to load overlay image"));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"select file"), 1);
}

}  // namespace
