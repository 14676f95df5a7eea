// The two mask preset dialogs offscreen over a scripted timeline of two
// tracks, whose readers keep the masks they are given: the preset list and
// its rules, the live preview of the selected preset, the editor's tracks
// and their rectangles, the questions, Return, and the preview, mode and
// layout given back on close.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <map>

#include "JovFilePlayer/dialogs/input/CDlgNameInput.h"
#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "JovFilePlayer/dialogs/mask/CDlgMaskEdit.h"
#include "JovFilePlayer/dialogs/mask/CDlgMaskPreset.h"
#include "MaskRecordingReader.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

using namespace std::chrono_literals;
using Level = RecordingLogWriter::Level;

namespace {

// What the player is set to before a dialog opens and must be set to again afterwards. Both values
// have to differ from what the dialogs set, or a missing restore would go unnoticed.
constexpr INT kPlayerMode = 0x1 | 0x4;
constexpr INT kPlayerLayout = 5;

// Carries the four edges of a rectangle with a memberwise comparison, so whole lists can be
// compared in one check.
struct Edges {
  LONG left, top, right, bottom;
  friend bool operator==(const Edges&, const Edges&) = default;
};

// Copies the edges as they are, without putting them in order: a rectangle stored with left 300
// and right 100 stays that way.
std::vector<Edges> EdgesOf(const std::vector<RECT>& rects) {
  std::vector<Edges> edges;
  for (const RECT& r : rects) edges.push_back({r.left, r.top, r.right, r.bottom});
  return edges;
}

// The readers keep a position and a size, which are turned into edges here: x 100 with width 200
// gives left 100 and right 300.
std::vector<Edges> PlacedOn(const MaskRecordingReader& reader) {
  std::vector<Edges> edges;
  for (const MASK_INFO& m : reader.masks) edges.push_back({m.x, m.y, m.x + m.width, m.y + m.height});
  return edges;
}

// The first list goes to track 0 and the second to track 1; a list left out means no masks on that
// track.
MASK_PRESET_PTR Preset(const wchar_t* name, std::vector<RECT> track0 = {}, std::vector<RECT> track1 = {}) {
  auto preset = std::make_shared<MASK_PREST>();
  preset->name = name;
  preset->masks[0] = std::move(track0);
  preset->masks[1] = std::move(track1);
  return preset;
}

// More than one round, so that work queued while events are handled is also done before a test
// looks at the result.
void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Holds the player window, the timeline and the services that both dialogs work on. A test fills
// the manager or makes a preset, then calls RunPresetDialog or RunEditor, which register a script
// under the dialog's id and call DoModal. The one runner looks up the script of each dialog that
// opens, so a name dialog or an editor opened from within another dialog is played the same way.
// What the dialogs borrow, the preview widget and the player's mode and layout, is compared with
// its start state after they close.
class MaskDialogs : public testing::Test {
 protected:
  void SetUp() override {
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    EXPECT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get()), S_OK);
    // Stops the set-up here when there are no settings, since the dialogs are built on this
    // pointer.
    ASSERT_TRUE(settings_);

    // The preview stands between two other panes of the player's window.
    auto* panes = new QVBoxLayout(&host_);
    panes->addWidget(new QLabel(QStringLiteral("above")));
    // Index 1 and stretch 3 are what PreviewIsBack looks for, so a change here has to be made
    // there too.
    panes->addWidget(preview_, 3);
    panes->addWidget(new QLabel(QStringLiteral("below")));
    host_.resize(640, 480);
    host_.show();

    const auto file = [](INT start, INT end, const platform::ComPtr<MaskRecordingReader>& reader) {
      return FakeTimeLinePlayer::File{start, end, 0, platform::ComPtr<IRovaFileReader>(reader.Get())};
    };
    player_->tracks.resize(2);
    player_->tracks[0].files = {file(0, 100, readers_[0])};
    // Track 1 also has a file from 100 to 200 with a reader of another kind, so the dialogs meet a
    // track made of more than one file. The tests look only at the masks of the first two readers.
    player_->tracks[1].files = {file(0, 100, readers_[1]), file(100, 200, controlless_)};
    ASSERT_EQ(CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
    player_->videoInfo->SetSize(RovaMakePair(640U, 480U));
    ASSERT_EQ(player_->videoInfo->SetDisplayAspectRatio(RovaMakePair(4U, 3U)), S_OK);
    // 960 by 720 pixels, 1.5 times the 640x480 output. It does not start at 0, so a mix-up of
    // window and preview coordinates would show in the geometry.
    player_->previewRect = RECT{100, 100, 1060, 820};
    player_->mode = kPlayerMode;
    player_->layout = kPlayerLayout;
  }

  // Runs the preset dialog with the script once it shows; the script ends it.
  int RunPresetDialog(const std::function<void(CDlgMaskPreset&)>& script) {
    CDlgMaskPreset dialog(settings_.Get(), log_.Get(), manager_, preview_, player_.Get(), names_);
    // The script refers to this call's locals, so it is good only while DoModal below runs; the
    // next run replaces the entry.
    scripts_[CDlgMaskPreset::kDialogId] = [&](QDialog&) {
      // Lets the layout and the first selection settle before the script measures anything.
      Pump();
      script(dialog);
    };
    return dialog.DoModal();
  }
  int RunEditor(const MASK_PRESET_PTR& preset, const std::function<void(CDlgMaskEdit&)>& script) {
    // The editor gets the preset itself and no manager, so its result is read from that preset.
    CDlgMaskEdit dialog(preset, settings_.Get(), log_.Get(), preview_, player_.Get(), names_);
    scripts_[CDlgMaskEdit::kDialogId] = [&](QDialog&) {
      Pump();
      script(dialog);
    };
    return dialog.DoModal();
  }
  // The name dialog takes name, or is cancelled without one.
  void AnswerName(std::optional<QString> name, QString* shown = nullptr) {
    // Must be called before the click that opens the name dialog, because that click returns only
    // when the dialog is closed. The name is captured by value, but shown is a plain pointer and
    // has to live until then.
    scripts_[CDlgNameInput::kDialogId] = [name, shown](QDialog& dialog) {
      auto& input = static_cast<CDlgNameInput&>(dialog);
      if (shown) *shown = input.Edit().text();
      if (!name) return input.reject();
      input.Edit().setText(*name);
      DialogButtonOf(input, IDOK)->click();
    };
  }
  // Plain pointers, so a comparison checks that the very same presets are there in the same order,
  // not just equal ones.
  std::vector<MASK_PREST*> Listed() const {
    std::vector<MASK_PREST*> listed;
    for (const MASK_PRESET_PTR& preset : manager_->Presets()) listed.push_back(preset.get());
    return listed;
  }
  bool PreviewIsBack() const {
    // The parent alone is not enough: a widget put back at the end of the layout, hidden or
    // without its stretch would change the player's window.
    return preview_->parentWidget() == &host_ && host_.layout()->indexOf(preview_) == 1 && preview_->isVisible() &&
           static_cast<QVBoxLayout*>(host_.layout())->stretch(1) == 3;
  }

  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  std::map<int, std::function<void(QDialog&)>> scripts_;
  // Dialogs are told apart by their object name, which is their numeric id. One without an entry
  // in the map gets no script.
  ScriptedModalRunner runner_{10s, [this](QDialog& dialog) {
                                const auto script = scripts_.find(dialog.objectName().toInt());
                                if (script != scripts_.end()) script->second(dialog);
                              }};
  // Declared before product_, which is created from this folder's path.
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<IJovPlayerSetting> settings_;
  QWidget host_;
  // A child of host_, which deletes it at the end. While a dialog shows it, it is that dialog's
  // child, and a QWidget deletes its children, so it has to be handed back before the dialog is
  // destroyed.
  QWidget* preview_ = new QWidget(&host_);
  platform::ComPtr<MaskRecordingReader> readers_[2] = {MaskRecordingReader::Create(1920, 1080),
                                                       MaskRecordingReader::Create(1920, 1080)};
  platform::ComPtr<MaskRecordingReader> controlless_ = MaskRecordingReader::Create(1920, 1080, false);
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  // One name for two tracks, so that the second track has none.
  ChannelNameList names_ = std::make_shared<const std::vector<std::wstring>>(std::vector<std::wstring>{L"Cam A"});
  // Built from log_ and product_, so it has to stay below them.
  std::shared_ptr<CMaskPresetManager> manager_ =
      std::make_shared<CMaskPresetManager>(log_.Get(), product_.Get(), std::wstring());
};

}  // namespace

TEST_F(MaskDialogs, ThePresetDialogShowsTheSelectedPresetOnAllTracksAndGivesEverythingBack) {
  // The rectangle on track 1 is stored with its edges swapped, left 300 and right 100. The second
  // preset has no rectangles and a name with characters outside Latin-1.
  manager_->Presets() = {Preset(L"Gesichter", {{10, 20, 110, 70}}, {{300, 200, 100, 50}}), Preset(L"顔 😀")};
  QRect closedAt;
  const int result = RunPresetDialog([&](CDlgMaskPreset& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mask preset settings"));
    EXPECT_EQ(dialog.minimumSize(), QSize(600, 400));
    ASSERT_EQ(dialog.List().count(), 2);
    EXPECT_EQ(dialog.List().item(1)->text(), QString::fromStdWString(L"顔 😀"));
    EXPECT_EQ(dialog.List().currentRow(), 0);
    EXPECT_EQ(preview_->parentWidget(), &dialog.PreviewArea());
    EXPECT_EQ(preview_->geometry(), dialog.PreviewArea().rect());
    EXPECT_EQ(player_->layout, CDlgMaskPreset::kAllTracksLayout);
    // The flag is added to the player's own bits, which must survive while the dialog is open.
    EXPECT_EQ(player_->mode, kPlayerMode | CDlgMaskPreset::kMaskModeFlag);
    EXPECT_EQ(PlacedOn(*readers_[0]), (std::vector<Edges>{{10, 20, 110, 70}}));
    // The edges 300, 200, 100, 50 are sorted to 100, 50, 300, 200; otherwise the width would be
    // -200 and the height -150.
    EXPECT_EQ(PlacedOn(*readers_[1]), (std::vector<Edges>{{100, 50, 300, 200}})) << "put in order when applied";
    EXPECT_EQ(EdgesOf(manager_->Presets()[0]->masks[1]), (std::vector<Edges>{{300, 200, 100, 50}}))
        << "the preset keeps what was stored";
    for (int id : {CDlgMaskPreset::kRenameId, CDlgMaskPreset::kDeleteId, CDlgMaskPreset::kEditId})
      EXPECT_TRUE(dialog.Button(id).isEnabled());
    EXPECT_EQ(CutControls(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog);

    // Selecting a preset without rectangles has to remove the masks of the one before from both
    // tracks.
    dialog.List().setCurrentRow(1);
    Pump();
    EXPECT_TRUE(readers_[0]->masks.empty());
    EXPECT_TRUE(readers_[1]->masks.empty());

    // Each control keeps its distances to the edges it is anchored to.
    const auto gaps = [&dialog] {
      const QRect edit = dialog.Button(CDlgMaskPreset::kEditId).geometry();
      const QRect add = dialog.Button(CDlgMaskPreset::kAddId).geometry();
      const QRect list = dialog.List().geometry();
      const QRect area = dialog.PreviewArea().geometry();
      return std::vector<int>{dialog.height() - edit.bottom(),
                              edit.top() - add.top(),
                              add.top() - list.bottom(),
                              list.top(),
                              area.left(),
                              area.top(),
                              dialog.width() - area.right(),
                              dialog.height() - area.bottom()};
    };
    // After growing by 100 by 60, a control tied to the wrong edge would show up as a distance
    // changed by that much.
    const std::vector<int> before = gaps();
    const QSize grown = dialog.size() + QSize(100, 60);
    dialog.resize(grown);
    Pump();
    EXPECT_EQ(gaps(), before);
    EXPECT_EQ(preview_->geometry(), dialog.PreviewArea().rect()) << "the preview fills its area";

    // Both keys are tried, on the list and on the dialog, since QDialog passes Return and Enter on
    // to a default button.
    QTest::keyClick(&dialog.List(), Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter);
    Pump();
    EXPECT_TRUE(dialog.isVisible()) << "Return never closes the dialog";
    // Taken just before closing, to be compared with the window rectangle the settings hold
    // afterwards.
    closedAt = dialog.geometry();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(boxes_.Requests().empty()) << "closing asks nothing";
  EXPECT_EQ(player_->mode, kPlayerMode);
  EXPECT_EQ(player_->layout, kPlayerLayout);
  EXPECT_TRUE(PreviewIsBack());
  const RECT stored = settings_->GetMaskPresetWindowRect();
  // RECT has an exclusive right and bottom edge, while QRect counts its last pixel as inside, so
  // the QRect is built from width and height.
  EXPECT_EQ(QRect(stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top), closedAt);
}

TEST_F(MaskDialogs, DeletingAsksFirstAndKeepsTheSelectionInPlace) {
  // After a delete the selection stays on its row and so moves to the next preset; only when the
  // last row went does it step back by one. With three presets and row 1 deleted, row 1 then holds
  // c.
  const struct {
    const char* name;
    int presets;
    int row;
    int answer;
    std::vector<int> left;  // the presets kept, by their first position
    int selected;
  } cases[] = {
      {"the last of three", 3, 2, IDYES, {0, 1}, 1},
      {"the middle one", 3, 1, IDYES, {0, 2}, 1},
      {"the only one", 1, 0, IDYES, {}, -1},
      {"answered No", 3, 1, IDNO, {0, 1, 2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wchar_t* names[] = {L"a", L"b", L"c"};
    MaskPresetList presets;
    // Preset i has its one rectangle at i, so the mask on the reader tells which preset is shown:
    // c gives 2, 2, 12, 12.
    for (int i = 0; i < c.presets; ++i) presets.push_back(Preset(names[i], {{i, i, i + 10, i + 10}}));
    // The local list keeps the deleted presets alive, so the pointers compared below stay valid.
    manager_->Presets() = presets;
    // Assigned in place: the services keep pointing at the same object, while its requests start
    // again from none.
    boxes_ = ScriptedMessageBoxes();
    boxes_.Answer(c.answer);
    RunPresetDialog([&](CDlgMaskPreset& dialog) {
      dialog.List().setCurrentRow(c.row);
      Pump();
      dialog.Button(CDlgMaskPreset::kDeleteId).click();
      Pump();
      // A fatal check, because the next line reads the first request.
      ASSERT_EQ(boxes_.Requests().size(), 1u);
      const platform::ui::MessageBoxRequest& asked = boxes_.Requests()[0];
      EXPECT_EQ(asked.text, std::wstring(L"Delete \"") + names[c.row] + L"\". Do you want to continue?");
      EXPECT_EQ(asked.caption, L"Confirm");
      // The second button is the default one, so a hasty Return answers No.
      EXPECT_EQ(asked.style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
      EXPECT_TRUE(asked.centred);

      std::vector<MASK_PREST*> expected;
      for (int kept : c.left) expected.push_back(presets[static_cast<std::size_t>(kept)].get());
      EXPECT_EQ(Listed(), expected);
      ASSERT_EQ(dialog.List().count(), static_cast<int>(c.left.size()));
      for (std::size_t i = 0; i < c.left.size(); ++i)
        EXPECT_EQ(dialog.List().item(static_cast<int>(i))->text(), QString::fromWCharArray(names[c.left[i]]));
      const bool selection = c.selected >= 0;
      // Being current and being selected are two things in Qt, and both are needed here. An empty
      // list has no current item, which counts as no selection.
      EXPECT_EQ(dialog.List().currentItem() && dialog.List().currentItem()->isSelected(), selection);
      if (selection) {
        EXPECT_EQ(dialog.List().currentRow(), c.selected);
      }
      for (int id : {CDlgMaskPreset::kRenameId, CDlgMaskPreset::kDeleteId, CDlgMaskPreset::kEditId})
        EXPECT_EQ(dialog.Button(id).isEnabled(), selection);
      // The preset now selected is on the preview; none clears every mask.
      const std::vector<Edges> shown =
          selection ? EdgesOf(presets[static_cast<std::size_t>(c.left[static_cast<std::size_t>(c.selected)])]->masks[0])
                    : std::vector<Edges>{};
      // For the middle of three this is the rectangle of c, as the preview has to follow the
      // selection without a click by the user.
      EXPECT_EQ(PlacedOn(*readers_[0]), shown);
      dialog.reject();
    });
    EXPECT_EQ(log_->Count(Level::Info, c.answer == IDYES ? L"do delete" : L"delete aborted"), 1);
    // A new writer for the next case, whose dialog is given it, so that each count of 1 stands for
    // a single delete.
    log_ = RecordingLogWriter::Create();
  }
}

TEST_F(MaskDialogs, RenameChangesTheSharedPresetAndCancellingTheNameChangesNothing) {
  manager_->Presets() = {Preset(L"one"), Preset(L"two")};
  // Holds the same object as the manager, so a rename that put a changed copy in its place would
  // be noticed.
  const MASK_PRESET_PTR second = manager_->Presets()[1];
  RunPresetDialog([&](CDlgMaskPreset& dialog) {
    dialog.List().setCurrentRow(1);
    Pump();
    QString offered;
    // The current name is what the name dialog starts with; offered catches it before it is
    // replaced.
    AnswerName(QString::fromStdWString(L"zwei ✓"), &offered);
    dialog.Button(CDlgMaskPreset::kRenameId).click();
    EXPECT_EQ(offered, QStringLiteral("two"));
    EXPECT_EQ(second->name, L"zwei ✓");
    EXPECT_EQ(dialog.List().item(1)->text(), QString::fromStdWString(L"zwei ✓"));
    EXPECT_EQ(dialog.List().currentRow(), 1);

    // Replaces the answer given before, so the next name dialog is cancelled.
    AnswerName(std::nullopt);
    dialog.Button(CDlgMaskPreset::kRenameId).click();
    EXPECT_EQ(second->name, L"zwei ✓");
    dialog.reject();
  });
  EXPECT_EQ(manager_->Presets().size(), 2u);
}

// Three rounds of Add: with a name, with an empty name and with the name dialog cancelled. The
// first two add a preset and open the editor, the last does neither.
TEST_F(MaskDialogs, AddOpensTheEditorForTheNewPresetAtOnce) {
  manager_->Presets() = {Preset(L"old", {{1, 2, 3, 4}})};
  int editorRuns = 0;
  RunPresetDialog([&](CDlgMaskPreset& dialog) {
    QString offered;
    AnswerName(QStringLiteral("Neu"), &offered);
    // Registered before the click on Add, as the name dialog and then the editor run within it.
    // The title starts with the preset's name, so for the empty name only the rest is left.
    scripts_[CDlgMaskEdit::kDialogId] = [&](QDialog& editor) {
      ++editorRuns;
      EXPECT_EQ(editor.windowTitle(),
                editorRuns == 1 ? QStringLiteral("Neu - Edit Mask Presets") : QStringLiteral(" - Edit Mask Presets"));
      // The answer has to be ready before reject, which asks whether to discard the changes.
      boxes_.Answer(IDYES);
      editor.reject();
    };
    dialog.Button(CDlgMaskPreset::kAddId).click();
    Pump();
    EXPECT_EQ(offered, QStringLiteral("New mask preset"));
    EXPECT_EQ(editorRuns, 1);
    ASSERT_EQ(manager_->Presets().size(), 2u);
    const MASK_PREST& added = *manager_->Presets()[1];
    // Cancelling the editor discards only rectangles: the preset was added before it opened and
    // stays in the list.
    EXPECT_EQ(added, (MASK_PREST{L"Neu", {}})) << "cancelled editing leaves no rectangles";
    EXPECT_EQ(dialog.List().currentRow(), 1);
    EXPECT_EQ(dialog.List().item(1)->text(), QStringLiteral("Neu"));
    // The editor shows one track at a time, so the layout has to be set back when the preset
    // dialog takes over again.
    EXPECT_EQ(player_->layout, CDlgMaskPreset::kAllTracksLayout) << "all tracks again after editing";
    EXPECT_EQ(preview_->parentWidget(), &dialog.PreviewArea());

    // An empty string is an answer, unlike nullopt below, which cancels.
    AnswerName(QString());
    dialog.Button(CDlgMaskPreset::kAddId).click();
    Pump();
    ASSERT_EQ(manager_->Presets().size(), 3u) << "an empty name is kept empty";
    EXPECT_TRUE(manager_->Presets()[2]->name.empty());
    EXPECT_EQ(editorRuns, 2);

    AnswerName(std::nullopt);
    dialog.Button(CDlgMaskPreset::kAddId).click();
    Pump();
    EXPECT_EQ(manager_->Presets().size(), 3u);
    EXPECT_EQ(editorRuns, 2);
    dialog.reject();
  });
  EXPECT_TRUE(PreviewIsBack());
}

TEST_F(MaskDialogs, TheEditorCarriesEachTracksRectanglesAndStoresThemOnExit) {
  // Edges the overlay's conversion alone would move by a pixel or two.
  const MASK_PRESET_PTR preset = Preset(L"Flur", {{100, 200, 500, 600}});
  QRect closedAt;
  const int result = RunEditor(preset, [&](CDlgMaskEdit& editor) {
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Flur - Edit Mask Presets"));
    EXPECT_EQ(player_->mode & CDlgMaskPreset::kMaskModeFlag, 0) << "masks are not shown while edited";
    EXPECT_EQ(preview_->parentWidget(), &editor.PreviewArea());
    ASSERT_NE(editor.Overlay(), nullptr);
    // A fatal check, since the script goes on to switch between the two tracks.
    ASSERT_EQ(editor.TrackCombo().count(), 2);
    EXPECT_EQ(editor.TrackCombo().itemText(0), QStringLiteral("Cam A"));
    EXPECT_EQ(editor.TrackCombo().itemText(1), QString()) << "a track without a channel name";
    EXPECT_EQ(editor.ShownTrack(), 0);
    // The layout number is the base value plus the track's index, so track 1 gives one more.
    EXPECT_EQ(player_->layout, CDlgMaskEdit::kSingleTrackLayout);
    EXPECT_EQ(editor.Overlay()->Model()->GetObjects().size(), 1u);

    // 1920x1080 square pixels in the 640x480 output, drawn 960x720.
    const auto geometry = editor.GeometryOf(1);
    ASSERT_TRUE(geometry);
    // 1920x1080 scaled to a width of 960 is 540 high. In a height of 720 this leaves 90 above and
    // below, so the picture runs from 90 to 630.
    EXPECT_EQ((Edges{geometry->area.left, geometry->area.top, geometry->area.right, geometry->area.bottom}),
              (Edges{0, 90, 960, 630}));
    // The whole preview, counted from its own corner: the offset of 100, 100 in the player's
    // rectangle is gone.
    EXPECT_EQ((Edges{geometry->draw.left, geometry->draw.top, geometry->draw.right, geometry->draw.bottom}),
              (Edges{0, 0, 960, 720}));
    EXPECT_EQ(geometry->video, (SIZE{1920, 1080}));

    editor.TrackCombo().setCurrentIndex(1);
    Pump();
    EXPECT_EQ(player_->layout, CDlgMaskEdit::kSingleTrackLayout + 1);
    EXPECT_TRUE(editor.Overlay()->Model()->GetObjects().empty());
    // A rectangle drawn on track 1.
    editor.Overlay()->Model()->SetMaskRects({{960, 540, 1920, 1080}}, geometry->draw, geometry->area, geometry->video);
    // Leaving a track has to take its rectangles from the overlay before those of the other track
    // are loaded, or the new one would be lost.
    editor.TrackCombo().setCurrentIndex(0);
    Pump();
    EXPECT_EQ(editor.Overlay()->Model()->GetObjects().size(), 1u);
    editor.TrackCombo().setCurrentIndex(1);
    Pump();
    EXPECT_EQ(editor.Overlay()->Model()->GetObjects().size(), 1u) << "still there after a switch";
    EXPECT_EQ(preset->masks[1].size(), 0u) << "the preset changes only on exit";
    EXPECT_EQ(CutControls(editor), std::vector<std::string>{});
    SaveScreenshot(editor);

    EXPECT_EQ(editor.minimumSize(), QSize(600, 400));
    const auto gaps = [&editor] {
      const QRect area = editor.PreviewArea().geometry();
      const QRect combo = editor.TrackCombo().geometry();
      const QRect exit = editor.ExitButton().geometry();
      return std::vector<int>{area.left(),
                              area.top(),
                              editor.width() - area.right(),
                              editor.height() - area.bottom(),
                              combo.left(),
                              editor.height() - combo.bottom(),
                              editor.width() - exit.right(),
                              editor.height() - exit.bottom()};
    };
    // The combo box is measured from the left and bottom edges, the Exit button from the right and
    // bottom ones, and the preview area from all four.
    const std::vector<int> before = gaps();
    editor.resize(editor.size() + QSize(80, 50));
    Pump();
    EXPECT_EQ(gaps(), before);
    EXPECT_EQ(preview_->geometry(), editor.PreviewArea().rect());

    QTest::keyClick(&editor.TrackCombo(), Qt::Key_Return);
    // Even with the key sent to the Exit button itself, Return does not press it; leaving needs
    // the click below.
    QTest::keyClick(&editor.ExitButton(), Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_Enter);
    Pump();
    EXPECT_TRUE(editor.isVisible()) << "Return never closes the editor";
    closedAt = editor.geometry();
    // Exit stores without a question, whereas Escape asks first.
    editor.ExitButton().click();
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(EdgesOf(preset->masks[0]), (std::vector<Edges>{{100, 200, 500, 600}})) << "untouched, kept as stored";
  // Drawn on the overlay, so it has been converted to the overlay and back and still has its exact
  // edges.
  EXPECT_EQ(EdgesOf(preset->masks[1]), (std::vector<Edges>{{960, 540, 1920, 1080}}));
  EXPECT_TRUE(boxes_.Requests().empty());
  EXPECT_TRUE(PreviewIsBack());
  const RECT stored = settings_->GetMaskEditWindowRect();
  EXPECT_EQ(QRect(stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top), closedAt);
}

// The first Escape is answered with No and changes nothing; the second is answered with Yes and
// closes the editor without storing.
TEST_F(MaskDialogs, EscapeInTheEditorAsksAndNoKeepsEditing) {
  const MASK_PRESET_PTR preset = Preset(L"Flur", {{100, 200, 500, 600}});
  // A copy of the contents, not of the pointer, as the editor works on the preset itself.
  const MASK_PREST before = *preset;
  const int result = RunEditor(preset, [&](CDlgMaskEdit& editor) {
    const auto geometry = editor.GeometryOf(0);
    ASSERT_TRUE(geometry);
    // Removes the rectangle from the overlay, so that there is a change which must not reach the
    // preset.
    editor.Overlay()->Model()->SetMaskRects({}, geometry->draw, geometry->area, geometry->video);
    boxes_.Answer(IDNO);
    QTest::keyClick(&editor, Qt::Key_Escape);
    Pump();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(log_->Count(Level::Info, L"cancel aborted"), 1);
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].text, L"Changes to the preset will be discarded. Do you want to continue?");
    EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
    EXPECT_EQ(boxes_.Requests()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_TRUE(boxes_.Requests()[0].centred);
    // After No the editor has to be fully usable, so the preview must not have been handed back
    // before the question was answered.
    EXPECT_EQ(preview_->parentWidget(), &editor.PreviewArea());
    boxes_.Answer(IDYES);
    QTest::keyClick(&editor, Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(log_->Count(Level::Info, L"do cancel"), 1);
  EXPECT_EQ(*preset, before) << "the preset keeps its old rectangles";
  EXPECT_TRUE(PreviewIsBack());
}

TEST_F(MaskDialogs, WithoutAPictureAreaTheEditorKeepsTheRectanglesAsStored) {
  const MASK_PRESET_PTR preset = Preset(L"Flur", {{180, 270, 540, 630}}, {{90, 90, 180, 180}});
  const MASK_PREST before = *preset;
  const RECT shown = *player_->previewRect;
  // Left equals right and top equals bottom, so there is no area to scale into and GeometryOf
  // gives no value.
  player_->previewRect = RECT{100, 100, 100, 100};
  const int result = RunEditor(preset, [&](CDlgMaskEdit& editor) {
    EXPECT_FALSE(editor.GeometryOf(0));
    ASSERT_NE(editor.Overlay(), nullptr);
    EXPECT_TRUE(editor.Overlay()->Model()->GetObjects().empty()) << "nothing converted through an empty area";
    // The preview gets its size while track 0 is shown: the overlay never
    // held track 0's rectangles, so they are not taken from it.
    player_->previewRect = shown;
    // Switching away normally takes the shown track's rectangles from the overlay. Here it is
    // empty for track 0, and taking that over would wipe the stored rectangle.
    editor.TrackCombo().setCurrentIndex(1);
    Pump();
    EXPECT_EQ(editor.Overlay()->Model()->GetObjects().size(), 1u);
    editor.ExitButton().click();
  });
  EXPECT_EQ(result, IDOK);
  // Track 0 was never on the overlay and track 1 was shown but not changed; both have to come back
  // with their stored edges.
  EXPECT_EQ(*preset, before);
}
