#pragma once
// What the still viewer's tests share: stills made with ffmpeg, a product
// with private data and still folders, the real player settings over them,
// a recording log, and the checks of saved stills by outside tools.

#include <QImage>
#include <filesystem>
#include <string>

#include "JovPlayerSetting.h"
#include "platform/com/ComPtr.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

// A still of width x height with ffmpeg's moving test pattern; the format
// follows the extension (".png", ".jpg", ".bmp", ".tiff"). False when ffmpeg failed.
bool MakeStill(const std::filesystem::path& path, int width, int height);

// The picture as Qt reads it, in 32-bit form; null when it does not decode.
QImage ReadPicture(const std::filesystem::path& path);

class StillViewerEnvironment {
 public:
  StillViewerEnvironment();

  std::filesystem::path Folder() const { return folder_.Path(); }
  std::filesystem::path StillFolder() const { return folder_.Path() / "StillImage"; }
  FakeProduct& Product() { return *product_.Get(); }
  IJovPlayerSetting* Settings() { return settings_.Get(); }
  RecordingLogWriter& Log() { return *log_.Get(); }

 private:
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
};
