#pragma once
// An in/out model over a scripted two-track timeline player at 30000/1001,
// a product whose thumbnail folder is a temporary folder of the test, and a
// message recorder standing as the main window.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

// The ranges of a track in list or time order, as (in, out) pairs.
using Frames = std::vector<std::pair<INT, INT>>;

class InOutFixture : public ::testing::Test {
 public:
  InOutFixture();
  ~InOutFixture() override;

  // A model over the product and the player as they stand now.
  INOUT_MANAGER_PTR MakeModel();
  void KeepUserOrder(bool on);

  Frames ListOrder(INT track = 0);
  Frames TimeOrder(INT track = 0);
  // The objects of the list order, for checks of identity.
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ListObjects(INT track = 0);

  // Writes a thumbnail file of the track's frame, as the seek bar does.
  std::filesystem::path WriteThumbnail(INT track, INT frame);
  bool ThumbnailExists(INT track, INT frame);

  // The WM_INOUT_CHANGED messages that reached the main window so far (wParam each), and forgets them.
  std::vector<WPARAM> TakeInOutMessages();

  TemporaryFolder folder_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<FakeTimeLinePlayer> player_;
  platform::ComPtr<RecordingLogWriter> log_;
  std::vector<RecordedMessage> messages_;
  std::unique_ptr<MessageRecorder> mainWindow_;
  INOUT_MANAGER_PTR model_;
};
