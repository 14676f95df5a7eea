// The channel map dialog run as the timeline runs it, through the modal
// runner, on readers of the real reader engine over files ffmpeg made (ten
// channels of WAVE, stereo MP4, video alone) and on a reader whose map
// calls fail.

#include "JovFilePlayer/dialogs/audio/CDlgAudioChannelMap.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "RovaReader.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBox.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogWriter::Level;

// A reader that has nothing but a path and a channel map whose calls can be
// made to fail.
class MapOnlyReader final : public platform::ComObject<IRovaFileReader, IRovaFileReaderAudioChannelMap> {
 public:
  // Mode on, two channels, output 1 fed by the first and output 2 by the second: the lowest bit
  // stands for the first source channel.
  AUDIO_CHANNEL_MAP map{1, 2, {0x01, 0x02}};
  bool failGet = false;
  bool failSet = false;
  // Counts only while failGet is set, because the condition in GetChannelMap stops at a false
  // failGet.
  int getCalls = 0;

  // Fails before storing, so after a refused call the map still holds the old routing for the test
  // to check.
  HRESULT SetChannelMap(const AUDIO_CHANNEL_MAP* value) noexcept override {
    if (failSet) return E_FAIL;
    map = *value;
    return S_OK;
  }
  // With failGet the first call sees 0 and succeeds, the second sees 1 and fails. The caller's
  // structure is written only on success.
  HRESULT GetChannelMap(AUDIO_CHANNEL_MAP* value) noexcept override {
    // The dialog's start reads it once; later reads fail when asked to.
    if (failGet && getCalls++ > 0) return E_FAIL;
    *value = map;
    return S_OK;
  }
  HRESULT Reset() noexcept override { return E_NOTIMPL; }
  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  // Hands out a string literal, so the pointer stays valid without anyone owning it. The dialog is
  // expected to show just the last part of the path.
  HRESULT GetPath(const wchar_t** path) noexcept override {
    *path = L"/records/2024/Endoscopy 1.m2t";
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioInfo(IRovaAudioInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }
};

// A test makes a reader with Open, passes it to Run with a script that works the dialog, and then
// reads the stored map back with MapOf. The map is therefore checked on the reader itself and not
// on what the dialog shows. Readers are locals of the tests, so they are released before the
// fixture removes the folder with their files.
class CDlgAudioChannelMapTest : public ::testing::Test {
 protected:
  // A file made by ffmpeg, opened through the reader engine.
  ComPtr<IRovaFileReader> Open(const std::string& name, const std::vector<std::string>& input,
                               const std::vector<std::string>& output) {
    const std::string path = folder_.File(name).string();
    // Keeps ffmpeg from waiting for input and limits its output to errors, which the check below
    // prints if the run fails.
    std::vector<std::string> arguments{"ffmpeg", "-nostdin", "-v", "error"};
    arguments.insert(arguments.end(), input.begin(), input.end());
    arguments.insert(arguments.end(), output.begin(), output.end());
    // The output path comes last because ffmpeg applies options to the file that follows them.
    arguments.push_back(path);
    const ProgramResult made = RunProgram(arguments);
    // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    EXPECT_EQ(reader->Open(platform::WideFromPath(path).c_str(), 0, nullptr, nullptr), S_OK);
    return reader;
  }
  // Ten channels, each a constant level: channel k at k hundredths of full scale.
  ComPtr<IRovaFileReader> OpenTenChannels() {
    // One expression per channel, parted by a bar as aevalsrc wants it: 0.010000 for channel 1 up
    // to 0.100000 for channel 10. Constant levels make the result of a mix easy to predict.
    std::string levels;
    for (int channel = 1; channel <= 10; ++channel)
      levels += (channel > 1 ? "|" : "") + std::to_string(channel / 100.0);
    // One second at 48000 samples per second, stored as 16-bit PCM so that the levels come back
    // without the losses of a compressed format.
    return Open("ten channels.wav", {"-f", "lavfi", "-i", "aevalsrc=exprs=" + levels + ":s=48000:d=1"},
                {"-c:a", "pcm_s16le"});
  }
  // The cast holds because the dialog made here is the only one run. The script has to close it by
  // a button, and the value returned is the one DoModal gives for that.
  int Run(IRovaFileReader* source, const std::function<void(CDlgAudioChannelMap&)>& script) {
    ScriptedModalRunner runner(std::chrono::seconds(5),
                               [&](QDialog& dialog) { script(static_cast<CDlgAudioChannelMap&>(dialog)); });
    services_->modal = &runner;
    CDlgAudioChannelMap dialog(nullptr, source, log_.Get());
    return dialog.DoModal();
  }
  // Looks the control up by its id as object name. The result is null when the id or the type does
  // not match.
  template <typename Control>
  static Control* Find(QDialog& dialog, int id) {
    return dialog.findChild<Control*>(QString::number(id));
  }
  // Rows count from 0, so row 0 is source channel 1.
  static QCheckBox* Output1(QDialog& dialog, int row) {
    return Find<QCheckBox>(dialog, CDlgAudioChannelMap::kOutput1Ids[static_cast<size_t>(row)]);
  }
  static QCheckBox* Output2(QDialog& dialog, int row) {
    return Find<QCheckBox>(dialog, CDlgAudioChannelMap::kOutput2Ids[static_cast<size_t>(row)]);
  }
  // Counts the rows by their labels and checks on the way that both boxes of a row are shown or
  // hidden with it. It needs the dialog on screen, since isVisible is false under a hidden parent.
  static int VisibleRows(QDialog& dialog) {
    int rows = 0;
    for (int row = 0; row < 8; ++row) {
      const bool shown = Find<QLabel>(dialog, CDlgAudioChannelMap::kLabelIds[static_cast<size_t>(row)])->isVisible();
      EXPECT_EQ(Output1(dialog, row)->isVisible(), shown);
      EXPECT_EQ(Output2(dialog, row)->isVisible(), shown);
      rows += shown ? 1 : 0;
    }
    return rows;
  }
  // Only for a reader that offers the channel map interface; one over a file without sound does
  // not, and the query result is used here unchecked.
  static AUDIO_CHANNEL_MAP MapOf(IRovaFileReader* reader) {
    AUDIO_CHANNEL_MAP map{};
    EXPECT_EQ(platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader)->GetChannelMap(&map), S_OK);
    return map;
  }

  ScopedServices services_;
  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(CDlgAudioChannelMapTest, AStereoMovieShowsTwoRowsWithItsRouting) {
  // The sine source has one channel; the option -ac 2 makes the stereo track that the two rows
  // stand for.
  ComPtr<IRovaFileReader> reader = Open("stereo.mp4",
                                        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi",
                                         "-i", "sine=frequency=440:sample_rate=48000:duration=1"},
                                        {"-ac", "2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"});
  const int result = Run(reader.Get(), [&](CDlgAudioChannelMap& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Audio channel mapping"));
    EXPECT_EQ(Find<QLabel>(dialog, CDlgAudioChannelMap::kFileNameId)->text(), QStringLiteral("stereo.mp4"));
    EXPECT_EQ(VisibleRows(dialog), 2);
    // The label of the second row, which shows that the numbering starts at CH1.
    EXPECT_EQ(Find<QLabel>(dialog, 1085)->text(), QStringLiteral("CH2"));
    EXPECT_TRUE(Output1(dialog, 0)->isChecked()) << "the identity map";
    EXPECT_TRUE(Output2(dialog, 1)->isChecked());
    EXPECT_FALSE(Output1(dialog, 0)->isEnabled()) << "mapping is off";
    EXPECT_EQ(CutControls(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog);
    Find<QPushButton>(dialog, IDCANCEL)->click();
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(CDlgAudioChannelMapTest, TenChannelsShowEightRowsAndOkLeavesTheNinthAndTenthUnrouted) {
  ComPtr<IRovaFileReader> reader = OpenTenChannels();
  const int result = Run(reader.Get(), [&](CDlgAudioChannelMap& dialog) {
    EXPECT_EQ(VisibleRows(dialog), 8);
    // The map starts switched off, so this click turns it on and opens the boxes for the routing
    // below.
    Find<QCheckBox>(dialog, CDlgAudioChannelMap::kEnableId)->click();
    EXPECT_TRUE(Output1(dialog, 7)->isEnabled());
    // Output 1 takes all eight rows; output 2 only the second channel.
    for (int row = 0; row < 8; ++row) {
      // Every box is set explicitly, so the result does not depend on the routing the dialog
      // started with.
      Output1(dialog, row)->setChecked(true);
      Output2(dialog, row)->setChecked(row == 1);
    }
    EXPECT_EQ(CutControls(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog);
    Find<QPushButton>(dialog, IDOK)->click();
  });
  EXPECT_EQ(result, IDOK);
  const AUDIO_CHANNEL_MAP map = MapOf(reader.Get());
  EXPECT_EQ(map.mode, 1);
  // Eight checked rows fill bits 0 to 7, giving 0xFF, and row 1 alone gives 0x02. One byte per
  // output has no room for channels 9 and 10.
  EXPECT_EQ(map.sourceBits[0], 0xFF);
  EXPECT_EQ(map.sourceBits[1], 0x02);

  // The sound read back: output 1 is the mean of channels 1 to 8 only
  // (4.5 hundredths; with 9 and 10 it would be 5.5), output 2 is channel 2.
  std::vector<std::int16_t> samples(10 * 100);
  INT delivered = 0;
  // Reads 100 sample frames of ten interleaved channels from position 1000, which needs the 1000
  // values the buffer has.
  ASSERT_TRUE(SUCCEEDED(reader->GetAudioBuffer(1000, reinterpret_cast<BYTE*>(samples.data()), 100, &delivered, 0)));
  ASSERT_EQ(delivered, 100);
  // Turns hundredths of full scale into a 16-bit sample value: 4.5 becomes 1474.56. The tolerance
  // of 3 below leaves room for rounding.
  const auto level = [](double hundredths) { return hundredths * 32768.0 / 100.0; };
  // Frame 50, in the middle of the block: index 500 is the first output, 501 the second.
  EXPECT_NEAR(samples[50 * 10 + 0], level(4.5), 3.0);
  EXPECT_NEAR(samples[50 * 10 + 1], level(2), 3.0);
  // The ninth channel still carries its own level of 9 hundredths, so it was neither replaced nor
  // silenced by the mapping.
  EXPECT_NEAR(samples[50 * 10 + 8], level(9), 3.0) << "channels past the eighth are not mixed";
}

TEST_F(CDlgAudioChannelMapTest, UncheckingEnableKeepsTheBoxesAndStoresModeZeroWithTheirRouting) {
  ComPtr<IRovaFileReader> reader = OpenTenChannels();
  AUDIO_CHANNEL_MAP on = MapOf(reader.Get());
  // Switched on before the dialog opens, so that the click in the script turns it off.
  on.mode = 1;
  // 0x05 is bits 0 and 2, which check rows 0 and 2 of output 1; 0x0A is bits 1 and 3, rows 1 and 3
  // of output 2.
  on.sourceBits[0] = 0x05;
  on.sourceBits[1] = 0x0A;
  ASSERT_EQ(platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get())->SetChannelMap(&on), S_OK);
  const int result = Run(reader.Get(), [&](CDlgAudioChannelMap& dialog) {
    Find<QCheckBox>(dialog, CDlgAudioChannelMap::kEnableId)->click();
    EXPECT_EQ(VisibleRows(dialog), 8);
    EXPECT_TRUE(Output1(dialog, 2)->isChecked());
    // Switching off locks the box but leaves its check mark, and that mark is what OK writes back.
    EXPECT_FALSE(Output1(dialog, 2)->isEnabled());
    EXPECT_TRUE(Output2(dialog, 3)->isChecked());
    EXPECT_EQ(CutControls(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog);
    Find<QPushButton>(dialog, IDOK)->click();
  });
  EXPECT_EQ(result, IDOK);
  const AUDIO_CHANNEL_MAP map = MapOf(reader.Get());
  EXPECT_EQ(map.mode, 0);
  EXPECT_EQ(map.sourceBits[0], 0x05);
  EXPECT_EQ(map.sourceBits[1], 0x0A);
  // The dialog has boxes for two outputs only, and the remaining ones come out without any source.
  for (int output = 2; output < 8; ++output) EXPECT_EQ(map.sourceBits[output], 0);
}

TEST_F(CDlgAudioChannelMapTest, CancelWritesNothing) {
  ComPtr<IRovaFileReader> reader = OpenTenChannels();
  const AUDIO_CHANNEL_MAP before = MapOf(reader.Get());
  Run(reader.Get(), [&](CDlgAudioChannelMap& dialog) {
    Find<QCheckBox>(dialog, CDlgAudioChannelMap::kEnableId)->click();
    // Changes a box as well as the mode, so that Cancel has something to discard in both.
    Output2(dialog, 5)->setChecked(true);
    Find<QPushButton>(dialog, IDCANCEL)->click();
  });
  const AUDIO_CHANNEL_MAP after = MapOf(reader.Get());
  // Compares the whole structure, so a changed mode or channel count would be noticed as well as
  // changed routing.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(CDlgAudioChannelMapTest, AMovieWithoutSoundHasNoMapAndGetsTheEmptyForm) {
  ComPtr<IRovaFileReader> reader =
      Open("picture only.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1"}, {"-c:v", "mpeg4"});
  // The precondition of the test: the engine offers no map interface when the file has no audio
  // stream.
  ASSERT_FALSE(platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get()));
  const int result = Run(reader.Get(), [&](CDlgAudioChannelMap& dialog) {
    EXPECT_EQ(Find<QLabel>(dialog, CDlgAudioChannelMap::kFileNameId)->text(), QStringLiteral("picture only.mp4"));
    EXPECT_EQ(VisibleRows(dialog), 0);
    EXPECT_FALSE(Find<QCheckBox>(dialog, CDlgAudioChannelMap::kEnableId)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, CDlgAudioChannelMap::kEnableId)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, IDOK)->isEnabled());
    EXPECT_EQ(CutControls(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog);
    // Goes through the base class because the disabled OK button would not react to a click.
    static_cast<QDialog&>(dialog).accept();  // even forced, OK writes nothing without a map
    // The dialog has to refuse the accept and stay open, which is why the script still needs
    // Cancel to end the run.
    EXPECT_TRUE(dialog.isVisible());
    Find<QPushButton>(dialog, IDCANCEL)->click();
  });
  EXPECT_EQ(result, IDCANCEL);
}

// The first pass lets the read at OK fail, the second the write. In both the read at the start
// succeeds, so the dialog opens with usable boxes.
TEST_F(CDlgAudioChannelMapTest, AMapCallThatFailsAtOkLeavesTheOldRoutingAndIsLogged) {
  for (const bool failGet : {true, false}) {
    auto reader = ComPtr<MapOnlyReader>(new MapOnlyReader());
    reader->failGet = failGet;
    reader->failSet = !failGet;
    const int result = Run(reader.Get(), [&](CDlgAudioChannelMap& dialog) {
      EXPECT_EQ(Find<QLabel>(dialog, CDlgAudioChannelMap::kFileNameId)->text(), QStringLiteral("Endoscopy 1.m2t"));
      // Together with the starting routing these boxes would give 0x03 for both outputs, so a map
      // that was written after all would differ from the values checked below.
      Output1(dialog, 1)->setChecked(true);
      Output2(dialog, 0)->setChecked(true);
      Find<QPushButton>(dialog, IDOK)->click();
    });
    // OK was clicked, but since nothing could be stored the caller gets the result of a cancelled
    // dialog.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(reader->map.sourceBits[0], 0x01);
    EXPECT_EQ(reader->map.sourceBits[1], 0x02);
    // The log is shared by both passes, yet each looks for a different message, so the count is 1
    // each time.
    EXPECT_EQ(log_->Count(Level::Error, failGet ? L"GetChannelMap() failed" : L"SetChannelMap() failed"), 1);
  }
}

}  // namespace
