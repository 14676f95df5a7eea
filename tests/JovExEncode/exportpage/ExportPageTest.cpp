#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "JovExEncode/exportpage/CDlgExportMain.h"
#include "JovExEncode/exportpage/FileNameField.h"
#include "JovExEncode/presetobject/CEncoderSetting.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "RovaFileReader.h"
#include "TeskEncodeParam.h"
#include "TestTimeline.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedPickers.h"
#include "support/TemporaryFolder.h"

namespace {

// Builds a preset through the production factory. A video code of 0 leaves out the video record
// and format, which gives a remux or audio-only preset; the audio part is filled in for each
// preset.
platform::ComPtr<ITeskDBEncoderSetting> Preset(const wchar_t* name, INT table, INT videoCode, INT container,
                                               const wchar_t* ext) {
  CEncoderSetting::Fields fields;
  fields.table = table;
  fields.name = name;
  fields.path = std::wstring(L"/presets/") + name + L".xml";
  if (videoCode) {
    fields.videoCode = videoCode;
    // The record type has to go with the code: H.264 has its own structure, the other codecs used
    // here share the general one.
    if (videoCode == RovaVideo_H264) {
      TeskAvcEncodeParam record;
      record.Bitrate = 8000000;
      fields.video = PresetRecord::CopyOf(record);
    } else {
      TeskVideoEncodeParam record;
      record.Bitrate = 8000000;
      fields.video = PresetRecord::CopyOf(record);
    }
    _TeskEncodeVideoFormatInfo format;
    format.width = 1920;
    format.height = 1080;
    fields.videoFormat = format;
  }
  fields.audioCode = RovaAudio_Aac;
  TeskAacEncodeParam audio;
  audio.Bitrate = 192000;
  fields.audio = PresetRecord::CopyOf(audio);
  fields.audioFormat = _TeskEncodeAudioFormatInfo{};
  fields.containerCode = container;
  fields.container = PresetRecord::CopyOf(TeskMptsContainerParam{});
  fields.fileExt = ext;
  platform::ComPtr<ITeskDBEncoderSetting> preset;
  EXPECT_EQ(CEncoderSetting::CreateInstance(std::move(fields), preset.ReleaseAndGetAddressOf()), S_OK);
  return preset;
}

class NoChoice final : public platform::ComObject<IJovFixedDestFolderCallback> {
 public:
  HRESULT SetLastPresetName(const wchar_t*) noexcept override { return S_OK; }
  HRESULT SelectDestFolder(HWND, const wchar_t**, const wchar_t**, const wchar_t**, const wchar_t**) noexcept override {
    return E_ABORT;
  }
};

std::vector<QString> Items(const QComboBox& combo) {
  std::vector<QString> items;
  for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i));
  return items;
}

std::vector<QString> Lines(const QListWidget& list) {
  std::vector<QString> lines;
  for (int i = 0; i < list.count(); ++i) lines.push_back(list.item(i)->text());
  return lines;
}

class ExportPage : public testing::Test {
 protected:
  void SetUp() override {
    environment_.Set("VYRA_DATA_FOLDER", folder_.Path().string());
    environment_.Set("HOME", folder_.Path().string());
    services_->files = &pickers_;
    SetExEncodeLanguage(false);
    product_->playerFeatures = {30, 32};
    EXPECT_EQ(settings_->SetDestFolder(L"/srv/exports"), S_OK);
    EXPECT_EQ(settings_->SetText(settings_->GetGeneral(), "lastEncodePreset", L"HEVC NVENC"), S_OK);
    environment.enumeratePresets = [this](IJovProductPlayerSetting*, IJovLogWriter*) { return presets; };
    environment.probeHardware = [] {
      HardwareEncoders hardware;
      hardware.nvencHevc = hardware.qsvHevc = true;
      return hardware;
    };
    environment.detectSmartRenderer = [](IJovLogWriter*) { return std::wstring(L"/opt/renderer/renderer"); };
    environment.findContentInstaller = [](IJovLogWriter*) { return true; };
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  std::unique_ptr<CDlgExportMain> Open(platform::ComPtr<IJovFixedDestFolderCallback> fixed = nullptr) {
    ExportPageParams params;
    params.owner = owner_.Handle();
    params.product = platform::ComPtr<IJovProductPlayerSetting>(product_.Get());
    params.log = platform::ComPtr<IJovLogWriter>(writer_.Get());
    params.settings = settings_;
    params.player = platform::ComPtr<IRovaTimeLineFilePlayer>(player_.Get());
    // The colon and the asterisk are there to be dropped: the file name field must show "Ward 3
    // theatre" plus the preset's extension.
    params.title = L"Ward 3: theatre*";
    params.inOuts = {{{-1, -1}}};
    // Any object will do as the content parser here, so the log writer is passed to give the page
    // a pointer that is not null.
    params.contentParser = platform::ComPtr<IUnknown>(writer_.Get());
    params.installerArguments = std::make_shared<CONTENT_INSTALLER_ARG_INFO>();
    params.fixedDestinations = std::move(fixed);
    auto page = std::make_unique<CDlgExportMain>(std::move(params), nullptr, environment);
    // Channel 0 is checked before the page is initialised, so the first description is already
    // made for one channel.
    page->SetCheckedChannels({0});
    page->OnInitDialog();
    page->resize(520, 420);
    return page;
  }
  // Finds a control by its object name, which is its number as text, and by its class: the right
  // number with another widget class finds nothing.
  template <typename Control>
  static Control& Child(CDlgExportMain& page, const char* id) {
    auto* control = page.findChild<Control*>(id);
    EXPECT_TRUE(control) << id;
    return *control;
  }

  // Declared first because the product and the settings are built from its path, and so also
  // destroyed last, after everything that uses the folder.
  TemporaryFolder folder_;
  ScopedEnvironment environment_;
  ScriptedPickers pickers_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  std::shared_ptr<CExSetting> settings_ =
      CreateExSetting(writer_.Get(), platform::WideFromPath(folder_.File("JovExEncode.xml")));
  platform::ComPtr<FakeTimeLinePlayer> player_ = MakeTimeline({{{0, 1800, ScriptedFileReader::Create(L"/a.mp4")}}});
  // One preset for each case: an MP4 encode, an HEVC encode to a transport stream, a remux without
  // video and the smart renderer. The timeline's only file is an MP4, which rules out the remux.
  PresetList presets = {Preset(L"HD", 0, RovaVideo_H264, RovaContainer_Mp4, L"mp4"),
                        Preset(L"HEVC NVENC", 0, RovaVideo_Hevc, RovaContainer_MpegTs, L"ts"),
                        Preset(L"TS remux", 10, 0, RovaContainer_MpegTs, L"ts"),
                        Preset(L"Smart", kSmartRendererTable, RovaVideo_Mpeg, RovaContainer_MpegTs, L"m2t")};
  ExportPageEnvironment environment;
  std::vector<RecordedMessage> messages_;
  // Takes messages_ on construction and must therefore be declared after it.
  MessageRecorder owner_{messages_};

  // The owner is told of every change of the selected preset.
  size_t PresetChangesTold() {
    // Lets messages still waiting in the event queue arrive before they are counted. The count is
    // a running total since the fixture was made, not the number since the last call.
    QCoreApplication::processEvents();
    return static_cast<size_t>(std::count_if(messages_.begin(), messages_.end(), [](const RecordedMessage& told) {
      return told.message == WM_EXPORT_PRESET_CHANGED;
    }));
  }
};

TEST_F(ExportPage, ThePageOffersThePresetsDescribesTheSelectedOneAndNamesTheFile) {
  auto page = Open();
  auto& combo = Child<QComboBox>(*page, "6001");
  EXPECT_EQ(Items(combo), (std::vector<QString>{"HD", "HEVC NVENC", "Smart"})) << "no remux over an MP4 file";
  EXPECT_EQ(combo.currentText(), "HEVC NVENC");
  const auto lines = Lines(Child<QListWidget>(*page, "6010"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[Video]");
  EXPECT_EQ(lines[1], "Video format : HEVC");
  EXPECT_EQ(lines[3], "Encoder : NVIDIA NVENC");
  // Searched for in the whole list, because only the first lines are checked by position.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Estimated file size : 76.2MB"), lines.end());
  EXPECT_EQ(Child<QLineEdit>(*page, "6005").text(), "Ward 3 theatre.ts");
  EXPECT_EQ(Child<QLineEdit>(*page, "6003").text(), "/srv/exports");
  EXPECT_TRUE(Child<QPushButton>(*page, "6004").isEnabled());
  auto& postActions = Child<QComboBox>(*page, "6027");
  EXPECT_EQ(Items(postActions), (std::vector<QString>{"Do nothing", "Open file location", "Register with SORVAND"}));
  EXPECT_TRUE(postActions.isEnabled());
  SaveScreenshot(*page, "preset");
  // Opening the page selects a preset, and that already counts as one change.
  EXPECT_EQ(PresetChangesTold(), 1u);

  // Registration is chosen first so that the switch to the smart renderer has something to undo:
  // the box must fall back to entry 0 and be disabled.
  postActions.setCurrentIndex(2);
  // Entry 2 is the smart renderer, since the remux preset was left out of the box and does not
  // take up a position.
  combo.setCurrentIndex(2);
  EXPECT_EQ(PresetChangesTold(), 2u);
  EXPECT_EQ(page->IsSmartRenderer(), 1);
  EXPECT_EQ(postActions.currentIndex(), 0);
  EXPECT_FALSE(postActions.isEnabled());
  EXPECT_EQ(Lines(Child<QListWidget>(*page, "6010")).back(), "* You can only encode one channel with this preset");
  EXPECT_EQ(Child<QLineEdit>(*page, "6005").text(), "Ward 3 theatre.m2t");

  // Back on the MP4 preset the post actions are enabled again, but registration is gone, so two
  // entries remain.
  combo.setCurrentIndex(0);
  EXPECT_EQ(page->IsSmartRenderer(), 0);
  EXPECT_TRUE(postActions.isEnabled());
  EXPECT_EQ(Items(postActions).size(), 2u) << "registration needs a transport stream";

  pickers_.AnswerPath(L"/srv/picked");
  page->OnRef();
  ASSERT_EQ(pickers_.Requests().size(), 1u);
  // The picker opens at the folder shown in the field, and its answer then replaces that text.
  EXPECT_EQ(pickers_.Requests()[0].start, L"/srv/exports");
  EXPECT_EQ(Child<QLineEdit>(*page, "6003").text(), "/srv/picked");
  postActions.setCurrentIndex(1);
  // Nothing is checked in the settings before this call; afterwards they hold the preset by name,
  // the post action by id and the picked folder.
  page->SaveDialogSettings();
  EXPECT_EQ(settings_->GetLastEncodePreset(), L"HD");
  EXPECT_EQ(settings_->GetInt(settings_->GetGeneral(), kExLastPostActionId), 1);
  EXPECT_EQ(settings_->GetDestFolder(), L"/srv/picked");
}

TEST_F(ExportPage, WithoutPresetsThePageSaysSoAndAFixedDestinationReplacesTheFolder) {
  // Must come before Open(), which asks for the presets while it sets up the page.
  presets.clear();
  auto empty = Open();
  EXPECT_FALSE(Child<QComboBox>(*empty, "6001").isEnabled());
  EXPECT_EQ(Lines(Child<QListWidget>(*empty, "6010")), (std::vector<QString>{"No encoding presets available"}));
  EXPECT_FALSE(empty->SelectedPreset());
  SaveScreenshot(*empty, "no-preset");

  // With table 0 and no video code this preset is still offered, but it has no pictures to paint
  // on, hence the note about annotations at the end of its description.
  presets = {Preset(L"Audio", 0, 0, RovaContainer_MpegTs, L"ts")};
  auto fixed = Open(platform::ComPtr<IJovFixedDestFolderCallback>(new NoChoice()));
  // Qt reports a child as not visible while its window is hidden, so without this call the check
  // that field 8014 is visible would fail.
  fixed->show();
  EXPECT_FALSE(Child<QLineEdit>(*fixed, "6003").isVisible());
  EXPECT_TRUE(Child<QLineEdit>(*fixed, "8014").isVisible());
  EXPECT_EQ(Child<QLineEdit>(*fixed, "8014").text(), "The output destination is specified in the system settings");
  EXPECT_FALSE(Child<QPushButton>(*fixed, "6004").isEnabled());
  EXPECT_FALSE(Child<QComboBox>(*fixed, "6027").isEnabled());
  EXPECT_EQ(Lines(Child<QListWidget>(*fixed, "6010")).back(),
            "* Processing such as overlaying annotations is not applied with this preset");
  SaveScreenshot(*fixed, "fixed-destination");
}

TEST_F(ExportPage, WhenEveryPresetFileIsRefusedThePageSaysWhereTheyLie) {
  const std::filesystem::path presetFolder = folder_.File("EncodePreset");
  std::filesystem::create_directories(presetFolder);
  // Two different faults: this file has the expected root but breaks off, the next is well formed
  // with a foreign root. Both must be refused for the message to appear.
  std::ofstream(presetFolder / "damaged.xml") << "<?xml version=\"1.0\"?><sov5client><encodePreset>";
  std::ofstream(presetFolder / "other.xml") << "<?xml version=\"1.0\"?><other/>";
  // Puts the real enumeration in place of the fixture's list, so the page reads the two files just
  // written.
  environment.enumeratePresets = DefaultExportPageEnvironment().enumeratePresets;
  auto page = Open();
  EXPECT_EQ(Lines(Child<QListWidget>(*page, "6010")),
            (std::vector<QString>{
                "No encoding presets available",
                QString::fromStdWString(L"None of the preset files in \"" + platform::WideFromPath(presetFolder) +
                                        L"\" could be read; the log names the fault of each.")}));
}

TEST_F(ExportPage, OpeningThePageRemovesOnlyTheRenderersStaleJobFiles) {
  const std::filesystem::path jobs = folder_.File("temp") / "Plon6_TMPGEncMSR";
  std::filesystem::create_directories(jobs);
  const auto job = [&](const char* name, std::chrono::hours age) {
    // The temporary stream closes at the end of this statement. The time is set only afterwards,
    // since writing the file would set it to now again.
    std::ofstream(jobs / name) << "<TMSR4Input/>";
    std::filesystem::last_write_time(jobs / name, std::filesystem::file_time_type::clock::now() - age);
  };
  // Thirty hours is stale and one hour is not. Both names carry old time stamps, so the age has to
  // come from the last write time and not from the name.
  job("JovExTMPGEncMSR-20240101-101010.xml", std::chrono::hours(30));
  job("JovExTMPGEncMSR-20240102-101010.xml", std::chrono::hours(1));
  // Set before Open(), because the clean-up happens while the page opens and looks below this
  // folder.
  product_->tempFolder = platform::WideFromPath(folder_.File("temp"));
  auto page = Open();
  EXPECT_FALSE(std::filesystem::exists(jobs / "JovExTMPGEncMSR-20240101-101010.xml"));
  EXPECT_TRUE(std::filesystem::exists(jobs / "JovExTMPGEncMSR-20240102-101010.xml"));
  // Destroys the page, to show that closing it removes no job file.
  page.reset();
  EXPECT_TRUE(std::filesystem::exists(jobs / "JovExTMPGEncMSR-20240102-101010.xml"))
      << "the renderer may still read it after the page closed";
}

TEST(ExportFileName, TheTitleLosesWildcardsAndSeparatorsAndTheFieldTakesThePresetsExtension) {
  // The characters are removed and not replaced, so the parts close up. A title with nothing left,
  // as in the next line, becomes "Untitled".
  EXPECT_EQ(ExportFileTitle(L"a/b\\c:d*e?f"), L"abcdef");
  EXPECT_EQ(ExportFileTitle(L"*?"), L"Untitled");
  // An existing extension is replaced and a missing one added, with or without a dot in the
  // preset's extension. The title is used only when the field is empty.
  EXPECT_EQ(FileNameWithExtension(L"clip.mp4", L"t", L"ts"), L"clip.ts");
  EXPECT_EQ(FileNameWithExtension(L"clip", L"t", L".m2ts"), L"clip.m2ts");
  EXPECT_EQ(FileNameWithExtension(L"", L"title", L"mp4"), L"title.mp4");
}

}  // namespace
