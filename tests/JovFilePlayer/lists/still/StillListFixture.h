#pragma once
// An opened content for the still list: the real player settings and
// marker manager over a temporary still folder, still files written as
// pictures, and a recorder standing as the main window.

#include <gtest/gtest.h>

#include <QColor>
#include <memory>
#include <string>
#include <vector>

#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

class StillListFixture : public ::testing::Test {
 public:
  StillListFixture();
  ~StillListFixture() override;

  // A picture file of the size at the path below the temporary folder.
  std::wstring WritePicture(const std::string& name, QColor colour = Qt::red, int width = 320, int height = 240);
  // A user marker at the frame with a still in the still folder.
  JOV_UI_STATE_MARKER_INFO_PTR AddUserMarker(INT track, INT frame, bool withFile = true);
  JOV_UI_STATE_MARKER_INFO_PTR Marker(INT index);
  std::vector<RecordedMessage> MainMessages(UINT message);

  TemporaryFolder folder_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovMarkerManager> markers_;
  std::vector<RecordedMessage> mainMessages_;
  std::unique_ptr<MessageRecorder> mainWindow_;
};
