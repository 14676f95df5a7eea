#pragma once
// A timeline window over the test player (one track with a stereo movie
// over its 3000 frames) with the real player settings, shortcuts, in/out
// model, marker manager and file manager, on the fake clock, at 96 DPI. The main window and the preview pane are
// recorders of what the window posts them; message boxes and modal dialogs are scripted.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "FakeTimelineClock.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "TimelineTestPlayer.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

class TimelineWndFixture : public ::testing::Test {
 protected:
  TimelineWndFixture();
  ~TimelineWndFixture() override;

  // Makes the window with the product as the test set it, width wide.
  void Make(int width = 1400);
  // Binds the player's content: movie mode 1, still-only 0.
  void Bind(BOOL movieMode = TRUE, INT recording = 0, INT offset = 0);
  void Unbind();
  // The wParams the main window received of that message, after the queue ran.
  std::vector<WPARAM> Posted(UINT message);
  std::vector<RecordedMessage> PostedTo(const std::vector<RecordedMessage>& log, UINT message);
  QWidget* Control(UINT id) const;
  // The ids of the shown tool controls from left to right (348 for a separator).
  std::vector<UINT> ShownRow() const;
  void AddRange(INT track, INT in, INT out);
  // A stereo movie for a track's file.
  static platform::ComPtr<IRovaFileReader> Movie();
  void Command(UINT id) { window_->OnCommand(id); }

  TemporaryFolder folder_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  ScriptedModalRunner modal_{std::chrono::seconds(10)};
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  std::shared_ptr<FakeTimelineClock> clock_ = std::make_shared<FakeTimelineClock>();
  platform::ComPtr<TimelineTestPlayer> player_ = TimelineTestPlayer::Create();
  std::vector<RecordedMessage> mainMessages_;
  std::vector<RecordedMessage> previewMessages_;
  std::unique_ptr<MessageRecorder> mainWindow_;
  std::unique_ptr<MessageRecorder> preview_;
  std::shared_ptr<CInOutManager> model_;
  platform::ComPtr<IJovMarkerManager> markers_;
  std::shared_ptr<CTimeLineFileManager> files_;
  std::unique_ptr<CTimeLineWnd> window_;

  static constexpr const wchar_t* kContentKey = L"case 3_0a1b2c3d";
};
