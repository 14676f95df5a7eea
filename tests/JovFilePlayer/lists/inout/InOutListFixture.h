#pragma once
// An opened content for the in/out list: a scripted three-track timeline
// player at 30000/1001 with one file per track, the real player settings,
// an in/out model, thumbnail files as the seek bar writes them, and a
// recorder standing as the main window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovPlayerSetting.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/TemporaryFolder.h"

using Frames = std::vector<std::pair<INT, INT>>;

class InOutListFixture : public ::testing::Test {
 public:
  InOutListFixture();
  ~InOutListFixture() override;

  // The model over the player as it stands now (its track count and rate).
  void MakeModel();
  // One range added through a command, as the seek bar adds it.
  IN_OUT_W_IMAGE_INFO_PTR AddRange(INT track, INT in, INT out);
  Frames ListOrder(INT track = 0);
  // A picture file where the seek bar writes the thumbnail of the frame.
  void WriteThumbnail(INT track, INT frame, QColor colour = Qt::red);
  // The messages of that number that reached the main window so far.
  std::vector<RecordedMessage> MainMessages(UINT message);
  std::size_t UndoCount() const { return model_->commandManager->GetUndoCount(); }

  TemporaryFolder folder_;
  ScopedServices services_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  std::vector<RecordedMessage> mainMessages_;
  std::unique_ptr<MessageRecorder> mainWindow_;
  INOUT_MANAGER_PTR model_;
};
