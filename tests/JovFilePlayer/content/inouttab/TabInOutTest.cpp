// The in/out tab as a window, offscreen: the exporter combo (movie
// exporters that are available, their icons, the last one used kept across
// contents), the enabled states, the preset combo and its message to the
// content window, the total line, the layout and a screenshot.

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include <cwchar>
#include <filesystem>

#include "InOutTabFixture.h"
#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/lists/inout/InOutListColumns.h"
#include "platform/com/Guid.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

using TabInOutTest = InOutTabFixture;

TEST_F(TabInOutTest, TheComboOffersAvailableMovieExportersAndKeepsTheChoice) {
  ASSERT_EQ(settings_->SetLastMovieExporter(platform::MakeGuid(kRecorderId)), S_OK);
  Open();
  // The plug-in hands out Recorder, Plain, Hidden, Faceless and Stills, so the combo sorts by
  // name. Hidden is missing because it reports itself unavailable, and Stills because it is of
  // another kind. Faceless stays, since its description says movie; its lack of the interface only
  // shows on export.
  EXPECT_EQ(ComboTexts(), (QStringList{"Faceless", "Plain", "Recorder"}));
  EXPECT_EQ(tab_->ExporterCombo()->currentText(), "Recorder");
  // Index 2 is "Recorder", which supplies an icon; "Plain" at index 1 has no icon interface.
  EXPECT_FALSE(tab_->ExporterCombo()->itemIcon(2).isNull());
  EXPECT_TRUE(tab_->ExporterCombo()->itemIcon(1).isNull());

  Choose("Plain");
  // The stored exporter is still "Recorder" here, so binding again has to prefer the choice in the
  // combo to the stored one.
  Bind();
  EXPECT_EQ(tab_->ExporterCombo()->currentText(), "Plain") << "reopening keeps the selected exporter";

  ASSERT_EQ(settings_->SetLastMovieExporter(GUID{}), S_OK);
  // The identifier belongs to a real exporter that the combo leaves out, and the stored one was
  // cleared just before, so neither can be selected.
  tab_->FillExporterCombo(platform::MakeGuid(kHiddenId));
  EXPECT_EQ(tab_->ExporterCombo()->currentIndex(), 0) << "an identifier not offered selects the first";
}

TEST_F(TabInOutTest, ExportNeedsTheRoleExportersAndALength) {
  struct Case {
    const char* name;
    INT role;
    INT frames;
    bool withExporters;
    bool enabled;
  };
  // The first case meets all three conditions, and each of the others takes one away.
  const Case cases[] = {
      {"all there", 1, 10000, true, true},
      {"role forbids", 0, 10000, true, false},
      {"empty timeline", 1, 0, true, false},
      {"no exporters", 1, 10000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tab is made anew for each case, so that Open reads the changed role, length and
    // exporters from the start.
    delete tab_;
    tab_ = nullptr;
    role_->first = c.role;
    player_->totalFrames = c.frames;
    // The exporters are not put back afterwards, so this case has to stay last.
    if (!c.withExporters) exporters_.clear();
    Open();
    EXPECT_EQ(tab_->ExportButton()->isEnabled(), c.enabled);
    EXPECT_EQ(tab_->ExporterCombo()->isEnabled(), c.enabled);
    // Without exporters the button disappears; a missing role or an empty timeline only disables
    // it.
    EXPECT_EQ(tab_->ExportButton()->isVisible(), c.withExporters);
    EXPECT_TRUE(tab_->List()->isEnabled());
  }
  // Binding without a model disables the list and the preset combo, yet the frame rate passed
  // along is still taken over.
  tab_->SetContent(L"", nullptr, nullptr, nullptr, nullptr, 30000, 1001, 0, nullptr, {});
  EXPECT_FALSE(tab_->List()->isEnabled());
  EXPECT_FALSE(tab_->PresetCombo()->isEnabled());
  EXPECT_EQ(tab_->TimeCodeParam().frameRateNum, 30000);
  EXPECT_EQ(tab_->TimeCodeParam().timeCodeOrigin, 0);
}

TEST_F(TabInOutTest, PresetsAreKeptInStepWithTheOtherTab) {
  ASSERT_EQ(settings_->SetUseMultiEditingPreset(1), S_OK);
  product_->playerFeatures.insert(13);
  Open();
  ASSERT_TRUE(tab_->PresetCombo()->isVisible());
  ASSERT_EQ(tab_->PresetCombo()->count(), 6);
  EXPECT_EQ(tab_->PresetCombo()->itemText(5), "Preset 6");

  // Emitting the signal directly stands for a choice by the user. Qt does not emit it for
  // setCurrentIndex, so changing the index from code would not take this path.
  tab_->PresetCombo()->activated(3);
  EXPECT_EQ(model_->GetCurrentPreset(), 3);
  // The message is posted, not sent, so it arrives only once events are processed.
  QCoreApplication::processEvents();
  std::vector<RecordedMessage> posted;
  for (const RecordedMessage& message : parentMessages_)
    if (message.message == WM_TRACK_PRESET_CHANGED) posted.push_back(message);
  ASSERT_EQ(posted.size(), 1U);
  // The message carries the sending tab's handle in wParam and the preset's index in lParam.
  EXPECT_EQ(posted[0].wParam, reinterpret_cast<WPARAM>(platform::ui::HandleOf(tab_)));
  EXPECT_EQ(posted[0].lParam, 3);

  parentMessages_.clear();
  // This plays the other tab's message. Combo and model have to follow it without posting again,
  // or two tabs could keep answering each other.
  platform::ui::SendMessage(platform::ui::HandleOf(tab_), WM_TRACK_PRESET_CHANGED, 0, 5);
  QCoreApplication::processEvents();
  EXPECT_EQ(tab_->PresetCombo()->currentIndex(), 5);
  EXPECT_EQ(model_->GetCurrentPreset(), 5);
  EXPECT_TRUE(parentMessages_.empty()) << "a preset chosen by the other tab is not posted again";
}

TEST_F(TabInOutTest, ARefreshAfterTheSettingsChangedGoesBackToTheFirstPresetAndTheSelectedTrack) {
  struct Case {
    INT multiplePresets;
    INT presetAfter;
  };
  // Without multiple presets the refresh has to return from preset 3 to preset 0; with them it
  // keeps preset 3.
  for (const Case c : {Case{0, 0}, Case{1, 3}}) {
    SCOPED_TRACE(c.multiplePresets);
    delete tab_;
    tab_ = nullptr;
    parentMessages_.clear();
    ASSERT_EQ(settings_->SetUseMultiEditingPreset(c.multiplePresets), S_OK);
    product_->playerFeatures.insert(13);
    player_->firstSelectedTrack = 0;
    MakeModel();
    AddRange(2, 100, 400);
    Open();
    // Setting the index from code does not raise the combo's activated signal, so the model is
    // switched separately.
    tab_->PresetCombo()->setCurrentIndex(3);
    model_->SelectPreset(3);
    // These two ranges go into preset 3, while 100 to 400 was added before the switch and lies in
    // preset 0. The row count at the end therefore shows which preset is listed: one row or two.
    AddRange(2, 0, 3600);
    AddRange(2, 4000, 4100);
    // The player's selection moves from track 0 to track 2 without a word to the tab, so only the
    // refresh can bring the list there.
    player_->firstSelectedTrack = 2;
    tab_->Refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(model_->GetCurrentPreset(), c.presetAfter);
    EXPECT_EQ(tab_->PresetCombo()->currentIndex(), c.presetAfter);
    const bool told = std::any_of(parentMessages_.begin(), parentMessages_.end(), [](const RecordedMessage& message) {
      return message.message == WM_TRACK_PRESET_CHANGED && message.lParam == 0;
    });
    // The parent is told of the return to preset 0 only when the refresh forced it.
    EXPECT_EQ(told, c.multiplePresets == 0);
    EXPECT_EQ(tab_->List()->Model()->Track(), 2);
    EXPECT_EQ(tab_->TotalLine()->text(), "Total " + QString::fromStdWString(tab_->List()->GetSummaryText()));
    EXPECT_EQ(tab_->List()->Model()->rowCount(), c.presetAfter == 0 ? 1 : 2);
  }
}

TEST_F(TabInOutTest, TheLayoutStacksTheControlsAndTheTotalLineSumsTheRanges) {
  AddRange(0, 0, 1800);
  // Two ranges of 1800 frames make 3600, which at about 30 frames per second is the two minutes
  // shown below; the gap between them does not count.
  AddRange(0, 3600, 5400);
  product_->playerFeatures.insert(13);
  ASSERT_EQ(settings_->SetUseMultiEditingPreset(1), S_OK);
  Open();
  EXPECT_EQ(tab_->TotalLine()->text(), "Total 00:02:00");
  EXPECT_EQ(tab_->TotalLine()->text(), "Total " + QString::fromStdWString(tab_->List()->GetSummaryText()));
  const QRect preset = tab_->PresetCombo()->geometry();
  const QRect list = tab_->List()->geometry();
  const QRect total = tab_->TotalLine()->geometry();
  const QRect combo = tab_->ExporterCombo()->geometry();
  const QRect button = tab_->ExportButton()->geometry();
  EXPECT_EQ(preset.top(), 8);
  // QRect::bottom() is the last row inside the rectangle, so one is added before the gap of 8
  // pixels. The same holds for right() below.
  EXPECT_EQ(list.top(), preset.bottom() + 1 + 8);
  EXPECT_EQ(total.top(), list.bottom() + 1 + 8);
  EXPECT_EQ(combo.top(), total.bottom() + 1 + 8);
  EXPECT_EQ(button.top(), combo.bottom() + 1 + 8);
  EXPECT_EQ(button.bottom() + 1, tab_->height() - 8);
  EXPECT_EQ(button.right() + 1, tab_->width() - 4);
  EXPECT_EQ(list.left(), 4);
  // The margin of 4 pixels on each side takes 8 from the width.
  EXPECT_EQ(list.width(), tab_->width() - 8);
}

TEST_F(TabInOutTest, Screenshot) {
  // The set is replaced, not extended, so features from the fixture do not alter the picture.
  product_->playerFeatures = {kFeatureImageOverlay, kFeatureThumbnailPlay, kFeatureKeepListOrder};
  ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(1), S_OK);
  ASSERT_EQ(settings_->SetUseMovieListCheckBox(1), S_OK);
  ASSERT_EQ(settings_->SetLastMovieExporter(platform::MakeGuid(kRecorderId)), S_OK);
  const std::filesystem::path overlay = folder_.File("overlay.png");
  QImage picture(160, 90, QImage::Format_ARGB32);
  picture.fill(QColor(255, 200, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(overlay.string())));
  const QColor colours[] = {Qt::darkGreen, Qt::darkBlue, Qt::darkRed, Qt::darkCyan};
  // The ranges are 0 to 1800 and 3600 to 5400. Range i takes colours 2 * i and 2 * i + 1 for its
  // in and out frames, so all four thumbnails differ. They are written before Open, so that the
  // list finds them when it loads.
  for (int i = 0; i < 2; ++i) {
    const auto range = AddRange(0, 3600 * i, 3600 * i + 1800);
    WriteThumbnail(0, range->in, colours[2 * i]);
    WriteThumbnail(0, range->out, colours[2 * i + 1]);
    // The first range shows a check mark and the second an overlay, so one picture covers both
    // columns.
    range->checked = i == 0;
    if (i == 1) {
      range->overlay = std::make_shared<RovaImageOverlayParam>();
      std::wcscpy(range->overlay->filePath, platform::WideFromPath(overlay).c_str());
    }
  }
  Open();
  parent_->resize(640, 420);
  tab_->resize(640, 420);
  tab_->UpdateTotalLine();
  // The wait keeps handling events while it polls. Taking the picture before the thread ends could
  // leave thumbnails out, and the events processed next bring in results still queued.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !tab_->List()->ThumbnailThreadRunning(); }, kWaitCapMs));
  QCoreApplication::processEvents();
  const CInOutListModel* model = tab_->List()->Model();
  // Cells are looked up through HeaderItemOf, which turns a column's identifier into its position
  // in the model.
  EXPECT_EQ(model->data(model->index(0, model->HeaderItemOf(kInOutColumnIn)), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_FALSE(model->data(model->index(1, model->HeaderItemOf(kInOutColumnOverlay)), CInOutListModel::kThumbnailRole)
                   .value<QImage>()
                   .isNull());
  EXPECT_EQ(tab_->ExporterCombo()->currentText(), "Recorder");
  EXPECT_EQ(CutControls(*parent_), std::vector<std::string>{});
  EXPECT_FALSE(SaveScreenshot(*parent_).empty());
}

}  // namespace
