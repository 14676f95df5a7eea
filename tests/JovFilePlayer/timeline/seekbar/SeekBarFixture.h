#pragma once
// An opened content for the seek bar: a picture-making timeline player at
// 30000/1001 with files on its tracks (PCM movies on disk for the
// waveform), the real settings, in/out model, marker manager and file
// manager, a bar at 96 DPI inside a parent that records what the bar posts
// it, and a recorder standing as the main window.

#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <memory>
#include <vector>

#include "FramePlayer.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "TrackFileReader.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/TemporaryFolder.h"

class SeekBarFixture : public ::testing::Test {
 public:
  using Frames = std::vector<std::pair<INT, INT>>;
  struct Notice {
    INT code;
    INT value;
  };

  SeekBarFixture();
  ~SeekBarFixture() override;

  // A movie of seconds of audio placed on the track over [start, end); its
  // video has the file's frames unless it has none.
  platform::ComPtr<TrackFileReader> AddFile(INT track, INT start, INT end, double seconds = 1.0, bool video = true);
  // Binds the content as the player stands now to a bar shown at the width
  // and the height it asks for.
  void Open(int width = 1000);
  void Close();

  void AddRange(INT track, INT in, INT out);
  Frames Ranges(INT track);
  std::size_t UndoCount() const { return model_->commandManager->GetUndoCount(); }
  // The wParams of the messages of that number that reached the main window
  // (or the parent), after the queue was run.
  std::vector<WPARAM> MainMessages(UINT message);
  std::vector<RecordedMessage> ParentMessages(UINT message);
  // Runs the queue until every file's waveform was drawn from its display cache.
  void WaitForWaveforms();
  QPoint At(INT frame, INT y) const { return QPoint(bar_->PixelOf(frame), y); }

  TemporaryFolder folder_;
  ScopedServices services_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<FramePlayer> player_ = FramePlayer::Create();
  std::map<std::wstring, std::vector<std::uint8_t>> pcms_;
  std::vector<RecordedMessage> mainMessages_;
  std::vector<RecordedMessage> parentMessages_;
  std::unique_ptr<MessageRecorder> mainWindow_;
  std::unique_ptr<MessageRecorder> parent_;
  CMarkedSeekBar* bar_ = nullptr;
  INOUT_MANAGER_PTR model_;
  platform::ComPtr<IJovMarkerManager> markers_;
  std::shared_ptr<CTimeLineFileManager> files_;
  std::vector<Notice> notices_;

  static constexpr const wchar_t* kContentKey = L"山田 clip_0a1b2c3d";
};
