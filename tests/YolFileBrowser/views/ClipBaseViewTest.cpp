// The clip view base through a minimal view: tile sizes, the shared clip
// commands with the clip cache they write, the built menus and the drag
// image.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <functional>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "YolFileBrowser/views/CClipBaseView.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/WaitFor.h"

using platform::ComPtr;
using platform::QueryAs;
using namespace std::chrono_literals;

namespace {

// The smallest concrete view. Its overrides do nothing or return zero, so whatever the tests
// observe comes from CClipBaseView working on the shared document.
class TestView final : public QWidget, public CClipBaseView {
 public:
  HWND GetWnd() override { return platform::ui::HandleOf(this); }
  QWidget* GetView() override { return this; }
  void RefreshClips() override {}
  void SetClipDoc(std::shared_ptr<ClipList>, BOOL) override {}
  void UpdateLayout() override {}
  HRESULT UpdateClipStatus(IYolClipInfo*) override { return S_OK; }
  void ResetClipItems() override {}
  INT GetThumbnailKind() override { return 0; }
  // Writes the base's scale directly, so that tile sizes do not depend on the screen the tests run
  // on.
  void SetScale(float x, float y) {
    scaleX_ = x;
    scaleY_ = y;
  }
};

// A view that draws its clips on a viewport, as the tile and list views do.
class ScrolledTestView final : public QAbstractScrollArea, public CClipBaseView {
 public:
  HWND GetWnd() override { return platform::ui::HandleOf(this); }
  // The base receives the scroll area, but clips are drawn on its viewport, a child widget. A
  // repaint therefore has to be asked of the viewport.
  QWidget* GetView() override { return this; }
  void RefreshClips() override {}
  void SetClipDoc(std::shared_ptr<ClipList>, BOOL) override {}
  void UpdateLayout() override {}
  HRESULT UpdateClipStatus(IYolClipInfo*) override { return S_OK; }
  void ResetClipItems() override {}
  INT GetThumbnailKind() override { return 0; }
};

// Gathers what a widget is asked to paint.
class PaintedRegion final : public QObject {
 public:
  // The widget has to outlive this constructor only; Qt drops the filter by itself when either
  // object is destroyed.
  explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Regions are added up, because a repaint may arrive as several paint events. The cast relies
    // on Qt delivering a QPaintEvent for this event type.
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    // False lets the event go on to the widget, which still paints as usual.
    return false;
  }
};

// Joins a view to a document, with the services it calls replaced by recording ones. A command
// reads the selection from doc_, changes those clips and writes to the cache that their owner,
// store_, names. That cache is owner_, so owner_->calls shows what was written and owner_->result
// decides whether the write succeeds.
class ClipBaseViewTest : public SettingsFixture {
 protected:
  ClipBaseViewTest() {
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    doc_ = std::make_shared<CClipDoc>(log_.Get(), product_.Get(), settings_, nullptr, holidays_.Path());
    // Without this the clips' owner would have no cache to give, and no write would be recorded.
    store_->clipCache = ComPtr<IYolClipCacheControl>(owner_.Get());
    view_.Initialize(product_.Get(), doc_, settings_, nullptr, log_.Get(), nullptr);
    // Questions are answered from the script in boxes_ instead of opening a window that nobody
    // closes.
    services_->messageBoxes = &boxes_;
  }

  // A bare clip lacks the additional information interface, which is how the tests reach the paths
  // for clips that cannot take labels or comments.
  ComPtr<IYolClipInfo> Clip(LONG checkSum, DWORD caps = 0, DWORD type = 0, bool bare = false) {
    ClipDoubleSpec spec;
    spec.checkSum = checkSum;
    spec.caps = caps;
    spec.record.title = L"clip " + std::to_wstring(checkSum);
    spec.record.clipType = type;
    spec.record.bare = bare;
    spec.owner = static_cast<IYolCatalogInfoManager*>(store_.Get());
    return MakeClipDouble(spec);
  }
  // Replaces list and selection together, since the selection consists of indexes into that list.
  // The view is not told.
  void Show(std::vector<ComPtr<IYolClipInfo>> clips, std::set<INT> selected) {
    doc_->clips = std::make_shared<ClipList>(std::move(clips));
    doc_->selection = std::move(selected);
  }
  // Every clip shown has to offer the additional information: the query result is used without a
  // check, so this is not for bare clips.
  std::vector<DWORD> Labels() {
    std::vector<DWORD> labels;
    for (const auto& clip : *doc_->clips) labels.push_back(QueryAs<IYolClipAdditionalInfo>(clip.Get())->GetLabel());
    return labels;
  }

  TemporaryFolder holidays_;
  std::shared_ptr<CBrowserSetting> settings_;
  std::shared_ptr<CClipDoc> doc_;
  ComPtr<RecordingClipOwner> owner_ = RecordingClipOwner::Create();
  ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  TestView view_;
};

}  // namespace

TEST_F(ClipBaseViewTest, TileSizeFollowsScaleAndAClampedPercentage) {
  // The sizes follow from a full tile of 400 by 225. Half of it is 200 by 112.5, cut to 112; at
  // scale 1.5 it is 300 by 168.75, cut to 168. A percentage of 0 gives the size of 25 percent, and
  // 400 gives that of 100.
  const struct {
    float scale;
    INT percent;
    LONG width, height;
  } cases[] = {{1.0f, 50, 200, 112}, {1.5f, 50, 300, 168}, {1.0f, 0, 100, 56}, {1.0f, 400, 400, 225}};
  for (const auto& c : cases) {
    settings_->SetThumbnailSizePercentage(c.percent);
    view_.SetScale(c.scale, c.scale);
    const SIZE size = view_.GetTileSize();
    EXPECT_EQ(size.cx, c.width) << c.percent;
    EXPECT_EQ(size.cy, c.height) << c.percent;
  }
}

TEST_F(ClipBaseViewTest, LabelsToggleOverAMixedSelectionAndReachTheCache) {
  Show({Clip(1), Clip(2), Clip(3)}, {0, 1, 2});
  // The second clip already has the label and another bit besides, which makes the selection
  // mixed.
  QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[1].Get())->SetLabel(0x20000000 | 0x1);
  // Not all selected clips have the label, so the first command sets it on all of them. The second
  // finds it everywhere and clears it. Bit 0x1 is left alone both times.
  view_.OnClipLabel(0x20000000);
  EXPECT_EQ(Labels(), (std::vector<DWORD>{0x20000000, 0x20000001, 0x20000000}));
  view_.OnClipLabel(0x20000000);
  EXPECT_EQ(Labels(), (std::vector<DWORD>{0, 1, 0}));
  // Two commands over three clips make two cache calls: a command writes its whole selection at
  // once.
  ASSERT_EQ(owner_->calls.size(), 2u);
  EXPECT_EQ(owner_->calls[0].operation, "label");
  EXPECT_TRUE(owner_->calls[0].set);
  EXPECT_FALSE(owner_->calls[1].set);

  // A refused cache write puts the words back.
  owner_->result = E_FAIL;
  // The label is new to all three clips, so the command tries to set it. With the write refused,
  // the earlier values have to come back.
  view_.OnClipLabel(0x80000000);
  EXPECT_EQ(Labels(), (std::vector<DWORD>{0, 1, 0}));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"clip label update failed"), 1);

  // A clip without its additional information stops the command before anything changes.
  owner_->result = S_OK;
  Show({Clip(1), Clip(2, 0, 0, true)}, {0, 1});
  // The calls made so far are counted first, so that the comparison below sees only what the
  // favourite command adds.
  const size_t calls = owner_->calls.size();
  // The first clip could take the mark, but the second cannot. The first must stay unmarked too,
  // which means the selection is checked before anything is written.
  view_.OnClipFavorite();
  EXPECT_EQ(QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[0].Get())->GetSpecialLabel(), 0u);
  EXPECT_EQ(owner_->calls.size(), calls);
}

TEST_F(ClipBaseViewTest, TitlesAreNumberedOverClipsThatTakeThem) {
  Show({Clip(1), Clip(2, 0, 0, true), Clip(3), Clip(4)}, {0, 1, 2, 3});
  // One answer for the one question that a change to several clips raises.
  boxes_.Answer(IDYES);
  ScriptedModalRunner runner(10s, [](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("342")) << "the title dialog, with its limits and its width";
    // Child widgets are found by object name, which is the control's number written as text.
    dialog.findChild<QLineEdit*>(QStringLiteral("1000"))->setText(QStringLiteral("Visit"));
    dialog.accept();
  });
  services_->modal = &runner;
  view_.OnClipTitleEdit();
  std::vector<std::wstring> titles;
  for (const auto& clip : *doc_->clips) titles.emplace_back(clip->GetTitle());
  // The bare second clip keeps its title and uses up no number, so the clips after it get (1) and
  // (2) without a gap.
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Visit", L"clip 2", L"Visit(1)", L"Visit(2)"}));
  EXPECT_FALSE(log_->Mentions(L"Visit")) << "titles are patient data";
  ASSERT_EQ(boxes_.Requests().size(), 1u);

  // One clip: no question, no number.
  Show({Clip(5)}, {0});
  // The same runner answers this dialog. No second box answer is queued, and the request count
  // stays at one.
  view_.OnClipTitleEdit();
  EXPECT_STREQ((*doc_->clips)[0]->GetTitle(), L"Visit");
  EXPECT_EQ(boxes_.Requests().size(), 1u);
}

// Each edit dialog starts with the first title, or comment, of the selected
// clips that is not empty; a clip without the comment face is passed over.
TEST_F(ClipBaseViewTest, TheEditDialogsStartWithTheFirstTextThatIsNotEmpty) {
  Show({Clip(1), Clip(2, 0, 0, true), Clip(3), Clip(4)}, {0, 1, 2, 3});
  // With the first title emptied, the search goes on to the second clip. That one is bare, yet its
  // title still counts, since only the comment needs the additional information.
  ASSERT_EQ(QueryAs<IYolClipInfoSetter>((*doc_->clips)[0].Get())->SetTitle(L""), S_OK);
  ASSERT_EQ(QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[2].Get())->SetComment(L""), S_OK);
  ASSERT_EQ(QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[3].Get())->SetComment(L"Dr. B"), S_OK);
  boxes_.Answer(IDYES);
  boxes_.Answer(IDYES);
  QString title;
  QString comment;
  // One handler serves both dialogs. A dialog without the control looked for leaves that variable
  // as it was, so neither run overwrites the other's text.
  ScriptedModalRunner runner(10s, [&](QDialog& dialog) {
    if (auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("1000"))) title = line->text();
    if (auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("1166"))) comment = text->toPlainText();
    // Rejecting keeps the clips unchanged, so the comment dialog starts from the same list as the
    // title dialog.
    dialog.reject();
  });
  services_->modal = &runner;
  view_.OnClipTitleEdit();
  view_.OnClipCommentEdit();
  EXPECT_EQ(title, QStringLiteral("clip 2"));
  EXPECT_EQ(comment, QStringLiteral("Dr. B"));
}

TEST_F(ClipBaseViewTest, ATitleOrCommentTheCacheRefusedIsPutBack) {
  Show({Clip(1), Clip(2)}, {0, 1});
  // The text has a letter outside ASCII, which has to come back unchanged as well.
  ASSERT_EQ(QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[0].Get())->SetComment(L"M\u00fcller"), S_OK);
  boxes_.Answer(IDYES);
  boxes_.Answer(IDYES);
  ScriptedModalRunner runner(10s, [](QDialog& dialog) {
    if (auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("1000"))) line->setText(QStringLiteral("Visit"));
    if (auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("1166")))
      text->setPlainText(QStringLiteral("Gone"));
    dialog.accept();
  });
  services_->modal = &runner;
  // From here every cache write fails, although the dialogs themselves are accepted.
  owner_->result = E_FAIL;
  view_.OnClipTitleEdit();
  view_.OnClipCommentEdit();
  // Title and comment of each clip in turn. The second clip never had a comment and must end with
  // an empty one, not with the text typed.
  std::vector<std::wstring> shown;
  for (const auto& clip : *doc_->clips) {
    shown.emplace_back(clip->GetTitle());
    shown.emplace_back(QueryAs<IYolClipAdditionalInfo>(clip.Get())->GetComment());
  }
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"clip 1", L"M\u00fcller", L"clip 2", L""}));
  // One line per command, not one per clip: two clips were selected.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"clip title update failed"), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"clip comment update failed"), 1);
}

TEST_F(ClipBaseViewTest, EveryChangeOfTheClipsDrawsTheWholeViewportAgain) {
  ScrolledTestView scrolled;
  scrolled.Initialize(product_.Get(), doc_, settings_, nullptr, log_.Get(), nullptr);
  scrolled.resize(400, 300);
  scrolled.show();
  // A window that is not yet on screen gets no paint events, so the waits below would run out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrolled));
  // Fills whatever text controls the dialog has, so the title and the comment command can share
  // it.
  ScriptedModalRunner runner(10s, [](QDialog& dialog) {
    for (auto* line : dialog.findChildren<QLineEdit*>()) line->setText(QStringLiteral("Second visit"));
    for (auto* text : dialog.findChildren<QPlainTextEdit*>()) text->setPlainText(QStringLiteral("Healing well"));
    dialog.accept();
  });
  services_->modal = &runner;
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"title", [&] { scrolled.OnClipTitleEdit(); }},       {"comment", [&] { scrolled.OnClipCommentEdit(); }},
      {"label", [&] { scrolled.OnClipLabel(0x20000000); }}, {"no label", [&] { scrolled.OnClipLabelNone(); }},
      {"favourite", [&] { scrolled.OnClipFavorite(); }},    {"select all", [&] { scrolled.OnEditSelectAll(); }},
  };
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    // A new clip for each command, so that every one of them has something to change: "no label",
    // for instance, does not depend on what "label" did before.
    Show({Clip(1)}, {0});
    // Lets repaints still pending from the previous command arrive before the recorder is
    // installed, so they are not taken for this command's.
    QTest::qWait(20);
    PaintedRegion region(scrolled.viewport());
    command();
    EXPECT_TRUE(QTest::qWaitFor([&] { return region.painted.contains(scrolled.viewport()->rect()); }, kWaitCapMs))
        << "drawn: " << region.painted.boundingRect().width() << "x" << region.painted.boundingRect().height();
  }
}

TEST_F(ClipBaseViewTest, SelectAllAndCommandStates) {
  Show({}, {});
  view_.OnEditSelectAll();
  // On an empty list the focus stays at index 0 and does not become -1, the last index of nothing.
  EXPECT_EQ(doc_->focusIndex, 0);
  platform::ui::CommandState state{};
  // The braces turn the command constants into one type, without which the list could not be
  // formed.
  for (UINT id : {UINT{kCmdLabel1}, UINT{kCmdFavorite}, UINT{kCmdTitle}, UINT{kCmdComment}, UINT{kCmd3D}}) {
    // The return value says that the view knows the command; whether it can be used now is in
    // state.enabled.
    ASSERT_TRUE(view_.QueryCommand(id, state));
    EXPECT_FALSE(state.enabled) << id;
  }
  EXPECT_FALSE(view_.BuildEmptyAreaMenu()[0].enabled);

  Show({Clip(1, 0, kClipType3D), Clip(2, 0, kClipType3D), Clip(3)}, {});
  view_.OnEditSelectAll();
  EXPECT_EQ(doc_->selection.size(), 3u);
  // The focus goes to the last clip: three clips, index 2.
  EXPECT_EQ(doc_->focusIndex, 2);
  std::wstring text;
  ASSERT_TRUE(view_.QueryCommand(kCmd3D, state, &text));
  EXPECT_FALSE(state.enabled) << "a mixed selection";
  doc_->selection = {0, 1};
  // Both selected clips are 3D, so the command is usable and its text offers to turn the setting
  // off.
  ASSERT_TRUE(view_.QueryCommand(kCmd3D, state, &text));
  EXPECT_TRUE(state.enabled);
  EXPECT_EQ(text, L"Disable 3D content settings");
  // Running the command does what its text offered and clears the 3D bit in the clip type.
  view_.OnClip3D();
  EXPECT_EQ((*doc_->clips)[0]->GetClipType() & kClipType3D, 0u);
}

TEST_F(ClipBaseViewTest, TheClipMenuFollowsPermissionsSettingsAndFeatures) {
  product_->browserFeatures.insert(11);
  Show({Clip(1, 0x10), Clip(2)}, {0, 1});
  // Only the second clip is a favourite, and that is enough for the menu entry to be ticked.
  QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[1].Get())->SetSpecialLabel(kFavoriteBit);
  settings_->SetDeleteButtonEnable(0);
  view_.SetClipDetection(0);
  auto menu = view_.BuildClipMenu();
  ASSERT_TRUE(menu);
  // With the delete button switched off the entry is left out altogether, not merely greyed.
  EXPECT_EQ(FindMenuItem(*menu, kCmdDeleteClip), nullptr);
  EXPECT_EQ(FindMenuItem(*menu, kCmdConvertClip), nullptr);
  EXPECT_TRUE(FindMenuItem(*menu, kCmdFavorite)->checked);
  EXPECT_FALSE(FindMenuItem(*menu, kCmdFavorite)->enabled) << "one clip forbids labels";
  EXPECT_FALSE(FindMenuItem(*menu, kCmdLabel1)->enabled);
  EXPECT_FALSE(FindMenuItem(*menu, kCmdRename)->enabled);
  EXPECT_FALSE(FindMenuItem(*menu, kCmdRedoAnalysis)->enabled);
  ASSERT_NE(FindMenuItem(*menu, kCmd3D), nullptr);

  // Clearing the features takes the 3D entry out of the next menu, which the lookup below expects.
  product_->browserFeatures.clear();
  view_.SetClipDetection(1);
  Show({Clip(3)}, {0});
  // FindMenuItem returns pointers into the menu, so entries have to be looked up again after this
  // assignment.
  menu = view_.BuildClipMenu();
  EXPECT_EQ(FindMenuItem(*menu, kCmd3D), nullptr);
  // Label commands are numbered in a row: offset 2 is the third label and takes its text from
  // title index 2.
  const ClipMenuItem* label = FindMenuItem(*menu, kCmdLabel1 + 2);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->enabled);
  EXPECT_TRUE(label->swatch.has_value());
  EXPECT_EQ(label->text, settings_->GetLabelTitle(2));

  Show({Clip(4, 0, 0, true)}, {0});
  EXPECT_FALSE(view_.BuildClipMenu().has_value()) << "a clip without additional information shows no menu";
}

TEST_F(ClipBaseViewTest, TheDragImageStacksFiveTilesWithACountBadge) {
  std::vector<ComPtr<IYolClipInfo>> clips;
  for (LONG i = 1; i <= 8; ++i) clips.push_back(Clip(i));
  // More clips than the five tiles that are drawn, so the limit shows in the image size.
  Show(clips, {0, 1, 2, 3, 4, 5, 6, 7});
  view_.SetScale(1.0f, 1.0f);
  const QImage image = view_.CreateDragImage();
  const SIZE tile = view_.GetTileSize();
  // Each tile is shifted by 10 pixels against the next, so five tiles need four shifts more than
  // one tile. A tile of 200 by 112 would give 240 by 152.
  EXPECT_EQ(image.size(), QSize(4 * 10 + tile.cx, 4 * 10 + tile.cy));
  EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0) << "outside every tile";
  // The badge sits on the front tile, at the bottom left: its grey body at the tile's centre.
  const QPoint centre(tile.cx / 2, 40 + tile.cy / 2);
  // Sampled 12 pixels left of the tile's centre. For a 200 by 112 tile the centre is (100, 96),
  // because the front tile starts 40 pixels down.
  const QRgb body = image.pixel(centre.x() - 12, centre.y());
  EXPECT_NEAR(qRed(body), 0x6E, 8);
  // SaveScreenshot takes a widget, so the image is put on a label of the same size.
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(image));
  shown.resize(image.size());
  SaveScreenshot(shown);
}
