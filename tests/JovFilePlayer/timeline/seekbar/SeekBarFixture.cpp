/*
 * Puts a marked seek bar on a scripted player, with real sound files in a temporary folder, and
 * records what the bar sends out. A test adds its files first and then calls Open, which builds
 * the range model, the markers and the file manager over the same player and gives them to the
 * bar. Ranges are then added and read through the model, while notices and window messages collect
 * in lists. Close takes the bar down again, at the latest in the destructor.
 */
#include "SeekBarFixture.h"

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../waveform/WaveformTestMedia.h"
#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "support/WaitFor.h"

namespace {

// The context is the fixture's notice list, as passed in Open; the third number is dropped.
void RecordNotice(INT code, INT value, INT, void* context) {
  static_cast<std::vector<SeekBarFixture::Notice>*>(context)->push_back({code, value});
}

}  // namespace

SeekBarFixture::SeekBarFixture()
    : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))),
      mainWindow_(std::make_unique<MessageRecorder>(mainMessages_)),
      parent_(std::make_unique<MessageRecorder>(parentMessages_)) {
  // A fixed scale of 1 keeps pixel sizes independent of the screen the tests run on.
  services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
  product_->thumbnailFolder = platform::WideFromPath(folder_.File("Thumbnails"));
  product_->stillImageFolder = platform::WideFromPath(folder_.File("Still Müller"));
  EXPECT_EQ(
      CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), [] { return MonitorList{}; }),
      S_OK);
  EXPECT_EQ(settings_->SetWaveformFileDestType(1), S_OK);
  // User markers show on the bar, not only the clip's own.
  EXPECT_EQ(settings_->SetChapterMarkOriginalOnly(0), S_OK);
  platform::ui::SetMainWindow(mainWindow_->Handle());
  player_->totalFrames = 3000;
}

// The bar goes while the objects it uses still exist, and the main window is unset before its
// recorder is destroyed with the members.
SeekBarFixture::~SeekBarFixture() {
  Close();
  platform::ui::SetMainWindow(nullptr);
}

// The name is made from track and start, so a second file with the same pair would overwrite the
// first. The sound's length comes from seconds and need not match the frame range. Without video
// the reader is given 0 frames.
platform::ComPtr<TrackFileReader> SeekBarFixture::AddFile(INT track, INT start, INT end, double seconds, bool video) {
  const std::wstring path =
      platform::WideFromPath(folder_.File("movie " + std::to_string(track) + "_" + std::to_string(start) + ".wav"));
  auto pcm = MakeTonePcm16(TrackFileReader::kRate, 2, seconds);
  WriteBytes(platform::PathFromWide(path), pcm);
  // Written a while ago: not a recording unless a test holds it open for writing.
  std::filesystem::last_write_time(platform::PathFromWide(path),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  pcms_[path] = pcm;
  platform::ComPtr<TrackFileReader> reader(new TrackFileReader(path, pcm, video ? end - start : 0));
  // Tracks below the one asked for are created too, and stay empty until they get files.
  if (player_->tracks.size() <= static_cast<std::size_t>(track))
    player_->tracks.resize(static_cast<std::size_t>(track) + 1);
  player_->tracks[static_cast<std::size_t>(track)].files.push_back(
      {start, end, platform::ComPtr<IRovaFileReader>(reader.Get())});
  return reader;
}

void SeekBarFixture::Open(int width) {
  for (std::size_t track = 0; track < player_->tracks.size(); ++track) player_->tracks[track].tag = 10 + track;
  model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), kContentKey, player_.Get(), 0);
  ASSERT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(),
                                product_->stillImageFolder, kContentKey, player_.Get(), 0),
            S_OK);
  files_ = std::make_shared<CTimeLineFileManager>(
      log_.Get(), product_.Get(), settings_.Get(), kContentKey, player_.Get(), std::vector<std::wstring>{},
      [this](IRovaFileReader** out) {
        *out = platform::ComPtr<IRovaFileReader>(new OpeningReader(pcms_)).Detach();
        return S_OK;
      });
  EXPECT_TRUE(SUCCEEDED(files_->Refresh(nullptr)));
  bar_ = new CMarkedSeekBar(product_.Get(), settings_.Get(), log_.Get(), parent_.get());
  bar_->SetNotifyCallback(RecordNotice, &notices_);
  parent_->resize(width, 400);
  bar_->resize(width, 100);
  parent_->show();
  bar_->show();
  ASSERT_EQ(bar_->SetContent(player_.Get(), model_, markers_.Get(), files_, 0, nullptr), S_OK);
  // The required height is asked for once the content is set; the 100 above just serves until
  // then.
  bar_->resize(width, bar_->GetRequiredHeight());
}

// Does nothing without a bar, so a test may close early and the destructor can call it again.
// Deleting the bar also takes it off its Qt parent, which would otherwise delete it later.
void SeekBarFixture::Close() {
  if (!bar_) return;
  EXPECT_TRUE(SUCCEEDED(bar_->ClearContent()));
  delete bar_;
  bar_ = nullptr;
  files_.reset();
}

// Runs a command on the model, past the bar.
void SeekBarFixture::AddRange(INT track, INT in, INT out) {
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, track, in, out)), S_OK);
}

SeekBarFixture::Frames SeekBarFixture::Ranges(INT track) {
  Frames frames;
  for (INT i = 0; i < model_->GetInOutCount(track); ++i) {
    IN_OUT_W_IMAGE_INFO_PTR range;
    EXPECT_TRUE(SUCCEEDED(model_->GetInOutInTimeOrder(track, i, range)));
    frames.emplace_back(range->in, range->out);
  }
  return frames;
}

// Events are processed first so that posted messages have arrived. The list is not emptied, so a
// later call finds the earlier messages again.
std::vector<WPARAM> SeekBarFixture::MainMessages(UINT message) {
  QCoreApplication::processEvents();
  std::vector<WPARAM> found;
  for (const RecordedMessage& recorded : mainMessages_)
    if (recorded.message == message) found.push_back(recorded.wParam);
  return found;
}

std::vector<RecordedMessage> SeekBarFixture::ParentMessages(UINT message) {
  QCoreApplication::processEvents();
  std::vector<RecordedMessage> found;
  for (const RecordedMessage& recorded : parentMessages_)
    if (recorded.message == message) found.push_back(recorded);
  return found;
}

void SeekBarFixture::WaitForWaveforms() {
  const auto drawn = [this] {
    bar_->repaint();
    QCoreApplication::processEvents();
    // Each file has to have a finished reader and points in its first band; a track without files
    // does not hold up the wait.
    bool complete = true;
    for (INT track = 0; track < files_->GetTrackCount(); ++track) {
      const auto list = files_->GetTrackFiles(track);
      for (INT index = 0; list && index < static_cast<INT>(list->size()); ++index) {
        std::shared_ptr<CWaveformReader> reader;
        std::shared_ptr<CWaveformDisplayCache> display;
        std::vector<WAVEFORM_BAND_POINTS> bands;
        if (files_->GetWaveformCache(track, index, reader, display) == S_OK && display && reader->IsComplete())
          display->GetData(bands);
        complete = complete && !bands.empty() && !bands.front().maxSide.empty();
      }
    }
    return complete;
  };
  // If the wait fails, this leaves just the helper, and the last repaint, which draws the finished
  // waveforms, is skipped.
  ASSERT_TRUE(WaitFor(drawn));
  bar_->repaint();
}
