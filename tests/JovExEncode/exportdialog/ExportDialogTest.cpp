/*
 * Shows the export dialog over scripted timelines and checks which channel boxes it offers, when
 * its export button is enabled and which channels a click hands on. A test adjusts the product
 * features and the presets first and then calls Open, because the dialog is already built and
 * shown when Open returns. Open replaces the hardware, renderer and preset lookups with lambdas,
 * so results don't depend on the machine. Clicks go to widgets found by numeric object names, and
 * the startExport callback stores the channel lists that the assertions compare.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <string>
#include <vector>

#include "JovExEncode/exportdialog/CDlgExport.h"
#include "JovExEncode/exportdialog/ChannelLengthText.h"
#include "JovExEncode/presetobject/CEncoderSetting.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "TeskEncodeParam.h"
#include "TestTimeline.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

constexpr INT kFramesPerSecond = 30;

// Builds a preset in memory. The path is just text made from the name, with no file written here.
// The table decides the kind: the tests pass 0 for an ordinary preset and kSmartRendererTable for
// the one limited to a single channel.
platform::ComPtr<ITeskDBEncoderSetting> Preset(const wchar_t* name, INT table) {
  CEncoderSetting::Fields fields;
  fields.table = table;
  fields.name = name;
  fields.path = std::wstring(L"/presets/") + name + L".xml";
  fields.videoCode = RovaVideo_Mpeg;
  fields.video = PresetRecord::CopyOf(TeskVideoEncodeParam{});
  _TeskEncodeVideoFormatInfo format;
  format.width = 1920;
  format.height = 1080;
  fields.videoFormat = format;
  fields.containerCode = RovaContainer_MpegTs;
  fields.container = PresetRecord::CopyOf(TeskMptsContainerParam{});
  fields.fileExt = L"m2t";
  platform::ComPtr<ITeskDBEncoderSetting> preset;
  EXPECT_EQ(CEncoderSetting::CreateInstance(std::move(fields), preset.ReleaseAndGetAddressOf()), S_OK);
  return preset;
}

// Timeline positions are frames, so Seconds(3725) covers frames 0 to 111750.
TimelineFile Seconds(INT seconds) {
  return {0, seconds * kFramesPerSecond, ScriptedFileReader::Create(L"/media/track.mp4")};
}

class ExportDialog : public testing::Test {
 protected:
  void SetUp() override {
    // Both variables point into the temporary folder before a dialog exists, so lookups through
    // them stay out of the user's own files.
    environment_.Set("VYRA_DATA_FOLDER", folder_.Path().string());
    environment_.Set("HOME", folder_.Path().string());
    SetExEncodeLanguage(false);
    product_->playerFeatures = {6};
    presets_ = {Preset(L"MPEG-2", 0)};
  }
  // The language is set outside the fixture object, so it has to be put back or it would carry
  // over into later tests.
  void TearDown() override { ResetExEncodeLanguage(); }

  // Makes one channel per track. Names may be fewer than the tracks or empty, and such a channel
  // is then labelled by its number. The callbacks capture the fixture, so the returned dialog must
  // not outlive the test.
  std::unique_ptr<CDlgExport> Open(std::vector<std::vector<TimelineFile>> tracks,
                                   std::vector<std::wstring> names = {}) {
    player_ = MakeTimeline(tracks, kFramesPerSecond);
    ExportDialogParams params;
    params.page.product = platform::ComPtr<IJovProductPlayerSetting>(product_.Get());
    params.page.log = platform::ComPtr<IJovLogWriter>(writer_.Get());
    params.page.player = platform::ComPtr<IRovaTimeLineFilePlayer>(player_.Get());
    params.page.title = L"clip";
    // One list per track, holding a range open at both ends, so a box shows the length of the
    // whole track.
    params.page.inOuts = ChannelInOutLists(tracks.size(), InOutList{{-1, -1}});
    params.environment.enumeratePresets = [this](IJovProductPlayerSetting*, IJovLogWriter*) { return presets_; };
    params.environment.probeHardware = [] { return HardwareEncoders{}; };
    params.environment.detectSmartRenderer = [](IJovLogWriter*) { return std::wstring(L"/opt/renderer/renderer"); };
    params.environment.findContentInstaller = [](IJovLogWriter*) { return false; };
    params.channelNames = std::move(names);
    // Records the request and reports success without running a job.
    params.startExport = [this](CDlgExportMain&, const std::vector<INT>& channels) {
      exports_.push_back(channels);
      return S_OK;
    };
    auto dialog = std::make_unique<CDlgExport>(std::move(params));
    dialog->show();
    // Handles the events queued by show() before a test looks at the widgets.
    QCoreApplication::processEvents();
    return dialog;
  }

  // Boxes are named 6035 plus the zero-based channel, so channel 3 is "6038".
  static QCheckBox& Box(CDlgExport& dialog, int channel) {
    auto* box = dialog.findChild<QCheckBox*>(QString::number(6035 + channel));
    EXPECT_TRUE(box) << channel;
    return *box;
  }
  static QPushButton& Button(CDlgExport& dialog, int id) {
    auto* button = dialog.findChild<QPushButton*>(QString::number(id));
    EXPECT_TRUE(button) << id;
    return *button;
  }

  // Members are initialised in this order, and product_ needs the path of folder_, so the folder
  // has to come first.
  TemporaryFolder folder_;
  ScopedEnvironment environment_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<FakeTimeLinePlayer> player_;
  PresetList presets_;
  // One entry per started export, with zero-based channel numbers.
  std::vector<std::vector<INT>> exports_;
};

TEST_F(ExportDialog, ALengthShowsInWholeHoursMinutesAndSeconds) {
  // Fractions of a second are dropped, so 59999 ms gives 59 sec and 400 ms gives 0 sec. Leading
  // units that are zero are left out, but units after a shown one stay: 3600000 ms still names 0
  // min and 0 sec. The two leading spaces separate the text from the channel name it follows.
  const struct {
    INT ms;
    const wchar_t* text;
  } cases[] = {{3725000, L"  (1 hr 2 min 5 sec)"}, {3600000, L"  (1 hr 0 min 0 sec)"}, {59999, L"  (59 sec)"},
               {60000, L"  (1 min 0 sec)"},        {3599000, L"  (59 min 59 sec)"},    {400, L"  (0 sec)"}};
  for (const auto& c : cases) EXPECT_EQ(ChannelLengthText(c.ms), c.text) << c.ms;
}

TEST_F(ExportDialog, EachTrackGetsABoxWithItsLengthAndATrackWithoutLengthCannotBeChecked) {
  auto dialog = Open({{Seconds(3725)}, {Seconds(59)}, {}, {Seconds(60)}}, {L"", L"Endoscope"});
  const struct {
    const char* label;
    bool enabled;
  } expected[] = {{"Channel 1  (1 hr 2 min 5 sec)", true},
                  {"Endoscope  (59 sec)", true},
                  {"Channel 3", false},
                  {"Channel 4  (1 min 0 sec)", true}};
  for (int channel = 0; channel < 4; ++channel) {
    QCheckBox& box = Box(*dialog, channel);
    EXPECT_EQ(box.text().toStdString(), expected[channel].label);
    EXPECT_EQ(box.isEnabled(), expected[channel].enabled) << channel;
    EXPECT_TRUE(box.isVisible()) << channel;
    EXPECT_FALSE(box.isChecked()) << "with several tracks nothing starts checked";
  }
  EXPECT_FALSE(Button(*dialog, IDOK).isEnabled()) << "nothing checked";
  // Indexes 1 and 3 are the second and fourth boxes. The export must report the same zero-based
  // numbers, not the numbers in the labels.
  Box(*dialog, 1).click();
  Box(*dialog, 3).click();
  EXPECT_TRUE(Button(*dialog, IDOK).isEnabled());
  SaveScreenshot(*dialog, "channels");

  Button(*dialog, IDOK).click();
  Button(*dialog, IDOK).click();
  EXPECT_EQ(exports_, (std::vector<std::vector<INT>>{{1, 3}, {1, 3}})) << "the dialog stays open for more exports";
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Info, L"OnBnClickedButtonExport()"), 2);

  Button(*dialog, IDCANCEL).click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(writer_->Mentions(L"encode dialog close"));
}

TEST_F(ExportDialog, OneTrackStartsCheckedAndTheSingleChannelEditionHidesItsBox) {
  for (const bool multiChannel : {true, false}) {
    // Without feature 6 the box is hidden, yet it must still be checked, or the user would have no
    // way to enable the export.
    product_->playerFeatures = multiChannel ? std::set<INT>{6} : std::set<INT>{};
    auto dialog = Open({{Seconds(10)}});
    EXPECT_TRUE(Box(*dialog, 0).isChecked());
    EXPECT_EQ(Box(*dialog, 0).isVisible(), multiChannel);
    // The box of an unused channel exists but stays hidden, so finding it is not enough to tell
    // that a track is there.
    EXPECT_FALSE(Box(*dialog, 1).isVisible());
    EXPECT_TRUE(Button(*dialog, IDOK).isEnabled());
  }
}

TEST_F(ExportDialog, WithoutAPresetNothingCanBeExported) {
  // The channel is still checked, which leaves the empty preset list as the reason for the
  // disabled button.
  presets_.clear();
  auto dialog = Open({{Seconds(10)}});
  EXPECT_TRUE(Box(*dialog, 0).isChecked());
  EXPECT_FALSE(Button(*dialog, IDOK).isEnabled());
}

TEST_F(ExportDialog, ThePresetForOneChannelKeepsOnlyOneBoxChecked) {
  product_->playerFeatures = {6, 32};
  presets_ = {Preset(L"Smart", kSmartRendererTable)};
  auto dialog = Open({{Seconds(10)}, {Seconds(20)}, {Seconds(30)}});
  // With this preset already selected the last click wins: checking box 2 clears box 0, and later
  // box 1 clears box 2.
  Box(*dialog, 0).click();
  Box(*dialog, 2).click();
  EXPECT_FALSE(Box(*dialog, 0).isChecked());
  EXPECT_TRUE(Box(*dialog, 2).isChecked());
  Button(*dialog, IDOK).click();
  EXPECT_EQ(exports_, (std::vector<std::vector<INT>>{{2}}));
  Box(*dialog, 1).click();
  EXPECT_EQ(std::vector<bool>({Box(*dialog, 0).isChecked(), Box(*dialog, 1).isChecked(), Box(*dialog, 2).isChecked()}),
            (std::vector<bool>{false, true, false}));
}

TEST_F(ExportDialog, ChoosingThePresetForOneChannelKeepsOnlyTheFirstCheckedBox) {
  product_->playerFeatures = {6, 32};
  presets_ = {Preset(L"MPEG-2", 0), Preset(L"Smart", kSmartRendererTable)};
  auto dialog = Open({{Seconds(10)}, {Seconds(20)}, {Seconds(30)}});
  // The ordinary preset comes first in the list, so two boxes can be checked before the switch.
  Box(*dialog, 1).click();
  Box(*dialog, 2).click();
  auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("6001"));
  ASSERT_TRUE(combo);
  // Index 1 is the second entry of presets_, the smart renderer preset.
  combo->setCurrentIndex(1);
  // Handling one queued event can queue another, so several rounds run before the boxes are read.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // Here the lowest checked channel wins, not the last click: of boxes 1 and 2, box 1 stays.
  EXPECT_EQ(std::vector<bool>({Box(*dialog, 0).isChecked(), Box(*dialog, 1).isChecked(), Box(*dialog, 2).isChecked()}),
            (std::vector<bool>{false, true, false}));
  Button(*dialog, IDOK).click();
  EXPECT_EQ(exports_, (std::vector<std::vector<INT>>{{1}}));
}

}  // namespace
